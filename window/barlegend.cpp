/*
 * Draws a legend below a bar chart, with a swatch, label and amount for each point of the model.
 * When the points change, rebuild() replaces all the items and then calls place(); when only the
 * chart's geometry changes, place() runs alone. Both the legend object and its items are children
 * of the chart, so the chart owns them.
 */
#include "barlegend.h"

#include "chartpointsmodel.h"
#include "memorytable.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QtMath>
#include <QtCharts/QLegend>

namespace {

const qreal Gap = 4;
const qreal EntrySpacing = 12;

} // namespace

// The plain margins are read before place() first changes them. Each layout starts from these, so
// the room made for the rows does not add up from call to call.
BarLegend::BarLegend(ChartPointsModel *model, QChart *chart, const QColor &swatch)
    : QObject(chart)
    , m_model(model)
    , m_chart(chart)
    , m_swatch(swatch)
    , m_plainMargins(chart->margins())
{
    // The chart's own legend would show one marker for the bar set, not one for each point.
    chart->legend()->hide();
    connect(model, &ChartPointsModel::pointsChanged, this, &BarLegend::rebuild);
    connect(chart, &QGraphicsWidget::geometryChanged, this, &BarLegend::place);
    rebuild();
}

QStringList BarLegend::entries() const
{
    QStringList texts;
    for (const Entry &entry : m_entries)
        texts << entry.text->text();
    return texts;
}

QList<QRectF> BarLegend::entryRects() const
{
    QList<QRectF> rects;
    // A swatch never moves from the chart's origin, so its rect is already in chart coordinates;
    // the text is moved by setPos() and has to be mapped.
    for (const Entry &entry : m_entries)
        rects << entry.swatch->rect().united(entry.text->mapRectToParent(entry.text->boundingRect()));
    return rects;
}

void BarLegend::rebuild()
{
    // Deleting an item also takes it out of the chart. The list must be emptied before place(),
    // which reads each entry.
    for (const Entry &entry : m_entries) {
        delete entry.swatch;
        delete entry.text;
    }
    m_entries.clear();
    QFont font = m_chart->font();
    font.setPointSize(8);
    for (int i = 0; i < m_model->count(); ++i) {
        const ChartPoint point = m_model->at(i);
        Entry entry;
        entry.swatch = new QGraphicsRectItem(m_chart);
        entry.swatch->setBrush(m_swatch);
        entry.swatch->setPen(QPen(m_swatch.darker()));
        entry.text = new QGraphicsSimpleTextItem(m_chart);
        entry.text->setFont(font);
        entry.text->setText(point.label + QLatin1Char(' ')
                            + MemoryTable::displayText(MemoryTable::FieldType::Float, point.amount));
        m_entries << entry;
    }
    place();
}

void BarLegend::place()
{
    // The entries flow in rows as wide as the chart; the chart's bottom
    // margin grows by the rows' height, so the plot and its axis labels
    // stay clear of them.
    const qreal width = m_chart->size().width();
    QList<QPointF> positions;
    qreal x = Gap;
    qreal y = 0;
    qreal lineHeight = 0;
    for (const Entry &entry : m_entries) {
        const QSizeF text = entry.text->boundingRect().size();
        const qreal swatchSize = qMin<qreal>(text.height() - 2, 10);
        const qreal entryWidth = swatchSize + Gap + text.width();
        // The first entry of a row never wraps, so one wider than the chart still gets a row. With
        // a width of 200 and entries 90 wide, the second starts at 106 and ends at 196, which just
        // fits; the third would start at 208 and goes to the next row.
        if (x > Gap && x + entryWidth > width - Gap) {
            x = Gap;
            y += lineHeight;
        }
        lineHeight = qMax(lineHeight, text.height());
        positions << QPointF(x, y);
        x += entryWidth + EntrySpacing;
    }
    const qreal height = m_entries.isEmpty() ? 0 : y + lineHeight + Gap;
    QMargins margins = m_plainMargins;
    // Margins are whole pixels, so a height of 30.4 reserves 31 and the rows are not cut into.
    margins.setBottom(m_plainMargins.bottom() + qCeil(height));
    if (m_chart->margins() != margins)
        m_chart->setMargins(margins);

    // Centred rows would move as amounts change length; left-aligned ones
    // keep the first entry's place.
    const qreal top = m_chart->size().height() - height;
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        const QSizeF text = entry.text->boundingRect().size();
        // This must be the same size as in the first pass, or the texts would no longer fit the
        // widths the rows were broken by.
        const qreal swatchSize = qMin<qreal>(text.height() - 2, 10);
        const QPointF at = positions.at(i) + QPointF(0, top);
        entry.swatch->setRect(QRectF(at + QPointF(0, (text.height() - swatchSize) / 2), QSizeF(swatchSize, swatchSize)));
        entry.text->setPos(at + QPointF(swatchSize + Gap, 0));
    }
}
