#pragma once

#include <QColor>
#include <QTableView>

// A data grid that can paint every second visible row in stripe colours.
class Tzebdbgrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(bool Zebra READ zebra WRITE setZebra)
    Q_PROPERTY(QColor ZebraColor READ zebraColor WRITE setZebraColor)
    Q_PROPERTY(QColor ZebraFontColor READ zebraFontColor WRITE setZebraFontColor)
public:
    explicit Tzebdbgrid(QWidget *parent = nullptr);

    bool zebra() const { return m_zebra; }
    void setZebra(bool on);
    QColor zebraColor() const { return m_zebraColor; }
    void setZebraColor(const QColor &color);
    QColor zebraFontColor() const { return m_zebraFontColor; }
    void setZebraFontColor(const QColor &color);

    // Column titles and widths as the grid's columns hold them.
    void setColumnTitle(int column, const QString &title);
    QString columnTitle(int column) const;

private:
    bool m_zebra = false;
    QColor m_zebraColor = QColor(0, 255, 255);
    QColor m_zebraFontColor;
};
