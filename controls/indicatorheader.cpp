/*
 * Paints a narrow row header in two passes, the style's plain section first and then a small mark,
 * which the owner's callback chooses at paint time, so the owner must repaint the header when its
 * answer changes.
 */
#include "indicatorheader.h"

#include <QPainter>
#include <QPolygon>

namespace {

const int IndicatorWidth = 12;

} // namespace

IndicatorHeader::IndicatorHeader(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    // Row heights come only from code, through the default section size; the user can't drag them.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize IndicatorHeader::sizeHint() const
{
    return QSize(IndicatorWidth, QHeaderView::sizeHint().height());
}

void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The plain header section, without the row number.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.position = QStyleOptionHeader::Middle;
    option.text.clear();
    // The style may leave its own clip behind.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();

    // Calling an empty std::function throws, so a header without a callback shows no marks.
    const Mark mark = markOf ? markOf(logicalIndex) : Mark::None;
    if (mark == Mark::None)
        return;
    painter->save();
    // The I-beam is 11 pixels high, from y - 5 to y + 5, and would spill into the neighbouring
    // rows when a row is lower than that.
    painter->setClipRect(rect);
    const QColor ink = palette().color(QPalette::ButtonText);
    painter->setPen(ink);
    painter->setBrush(ink);
    const QPoint c = rect.center();
    switch (mark) {
    case Mark::Current:
        // A right-pointing triangle: around centre (5, 10) its corners are (3, 6), (7, 10) and (3,
        // 14).
        painter->drawPolygon(
            QPolygon({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)}));
        break;
    case Mark::Editing:
        painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        painter->drawLine(c.x() - 2, c.y() - 5, c.x() + 2, c.y() - 5);
        painter->drawLine(c.x() - 2, c.y() + 5, c.x() + 2, c.y() + 5);
        break;
    case Mark::Inserting:
        painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
        painter->drawLine(c.x() - 3, c.y() - 2, c.x() + 3, c.y() + 2);
        painter->drawLine(c.x() - 3, c.y() + 2, c.x() + 3, c.y() - 2);
        break;
    case Mark::None:
        break;
    }
    painter->restore();
}
