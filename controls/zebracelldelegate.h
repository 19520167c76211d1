#pragma once

#include <QStyledItemDelegate>

class Tzebdbgrid;

// Paints the grid's data cells. With striping on, every second screen row
// takes the stripe colours and the current cell gets only a focus
// rectangle, never the highlight; with striping off cells paint as usual.
// The cell editor is named after its column and lets Ctrl+Tab leave the grid.
class ZebraCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZebraCellDelegate(Tzebdbgrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    Tzebdbgrid *m_grid;
};
