#pragma once

#include <QStyledItemDelegate>

class Tzebdbgrid;

// Paints the grid's data cells. With striping on, every second screen row
// takes the stripe colours and the current cell gets only a focus
// rectangle, never the highlight; with striping off cells paint as usual.
class ZebraCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZebraCellDelegate(Tzebdbgrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Tzebdbgrid *m_grid;
};
