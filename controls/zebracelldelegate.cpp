/*
 * Draws the grid's cells and prepares their editors, asking the grid for its stripe and focus
 * state at each paint and keeping no copy. With striping on, a cell is drawn by hand in layers:
 * background, elided text, then the focus rectangle. While an editor is open, the key that leaves
 * the grid is caught here and passed back to it.
 */
#include "zebracelldelegate.h"

#include "zebdbgrid.h"

#include <QKeyEvent>
#include <QPainter>

ZebraCellDelegate::ZebraCellDelegate(Tzebdbgrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

void ZebraCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_grid->zebra()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The column's colours, unless the row is a striped one.
    QColor background = option.palette.color(QPalette::Base);
    QColor text = option.palette.color(QPalette::Text);
    const QVariant columnBackground = index.data(Qt::BackgroundRole);
    // A model that gives no colour returns an invalid variant, which converts to nothing, and a
    // default QBrush has the style NoBrush but the colour black; both leave the palette's colour
    // in place.
    if (columnBackground.canConvert<QBrush>() && columnBackground.value<QBrush>().style() != Qt::NoBrush)
        background = columnBackground.value<QBrush>().color();
    const QVariant columnText = index.data(Qt::ForegroundRole);
    if (columnText.canConvert<QBrush>() && columnText.value<QBrush>().style() != Qt::NoBrush)
        text = columnText.value<QBrush>().color();
    // Tested last, so that a stripe wins over the column's own colours.
    if (m_grid->isStripedScreenRow(index.row())) {
        background = m_grid->zebraColor();
        text = m_grid->zebraFontColor();
    }

    painter->save();
    painter->fillRect(option.rect, background);

    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment align = alignment.isValid() ? Qt::Alignment(alignment.toInt())
                                                    : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Eliding uses this same inset width: a cell 80 pixels wide leaves 76 for the text.
    const QRect textRect = option.rect.adjusted(2, 0, -2, 0);
    painter->setFont(option.font);
    painter->setPen(text);
    const QString shown = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        textRect.width());
    painter->drawText(textRect, int(align), shown);

    if (index == m_grid->currentIndex() && m_grid->showsFocusRect()) {
        painter->setPen(QPen(text, 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel past the rectangle's width and height, so an 80 by 20
        // cell needs 79 by 19 to stay inside.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QWidget *ZebraCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor)
        editor->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal).toString());
    return editor;
}

bool ZebraCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Qt's editors take Ctrl+Tab for the next cell, like Tab.
    if (event->type() == QEvent::KeyPress && Tzebdbgrid::isLeavingKey(static_cast<QKeyEvent *>(event))) {
        const auto key = static_cast<QKeyEvent *>(event);
        // Shift+Tab usually arrives as Key_Backtab, so either that key or the Shift modifier means
        // backwards.
        m_grid->leave(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        // Returning true keeps the key from the editor and from the base filter.
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
