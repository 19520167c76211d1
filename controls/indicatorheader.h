#pragma once

#include <QHeaderView>

#include <functional>

// The grid's indicator column: a narrow row header that marks the current
// row, with an arrow while browsing, an I-beam while the row is edited and
// a star while it is a new row.
class IndicatorHeader : public QHeaderView
{
    Q_OBJECT
public:
    enum class Mark { None, Current, Editing, Inserting };

    explicit IndicatorHeader(QWidget *parent = nullptr);

    // The mark of a row, as the owning grid decides it.
    std::function<Mark(int row)> markOf;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
