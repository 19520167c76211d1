/*
 * Draws a swatch and a text for each model point as child items of Qt's legend. When the points
 * change, rebuild() replaces all the items and then calls place(); when the legend's geometry
 * changes, place() alone lays the same items out again. place() also sets the legend's minimum
 * height, through which the chart's layout leaves room for the rows.
 */
#include "barlegend.h"

#include "amountformat.h"
#include "chartpointsmodel.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtMath>

namespace {

const qreal Gap = 4;
const qreal EntrySpacing = 12;

qreal swatchSize(const QSizeF &text)
{
    // Text 14 high gets a swatch of 10, text 11 high one of 9.
    return qMin<qreal>(text.height() - 2, 10);
}

} // namespace

BarLegend::BarLegend(ChartPointsModel *model, QChart *chart, const QColor &swatch)
    : QObject(chart)
    , m_model(model)
    , m_chart(chart)
    , m_swatch(swatch)
{
    // Qt's legend keeps its place between the title and the plot, with its
    // one marker (the series' name) hidden; the entries are drawn in it.
    for (QLegendMarker *marker : chart->legend()->markers())
        marker->setVisible(false);
    connect(model, &ChartPointsModel::pointsChanged, this, &BarLegend::rebuild);
    connect(chart->legend(), &QGraphicsWidget::geometryChanged, this, &BarLegend::place);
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
    // The swatch is never given a position, so its rect is already in legend coordinates; the
    // text's rect has to be mapped by its position first.
    for (const Entry &entry : m_entries)
        rects << m_chart->legend()->mapRectToParent(
            entry.swatch->rect().united(entry.text->mapRectToParent(entry.text->boundingRect())));
    return rects;
}

void BarLegend::rebuild()
{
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
        entry.swatch = new QGraphicsRectItem(m_chart->legend());
        entry.swatch->setBrush(m_swatch);
        entry.swatch->setPen(QPen(m_swatch.darker()));
        entry.text = new QGraphicsSimpleTextItem(m_chart->legend());
        entry.text->setFont(font);
        entry.text->setText(point.label + QLatin1Char(' ') + formatAmount(point.amount));
        m_entries << entry;
    }
    place();
}

void BarLegend::place()
{
    // The entries flow in rows as wide as the legend, which is made as
    // high as the rows.
    QLegend *legend = m_chart->legend();
    const qreal width = legend->size().width();
    QList<QPointF> positions;
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    for (const Entry &entry : m_entries) {
        const QSizeF text = entry.text->boundingRect().size();
        const qreal entryWidth = swatchSize(text) + Gap + text.width();
        // The test of x keeps an entry wider than the legend from leaving an empty row before it.
        // With a width of 100 and entries 50 wide, the second would span 62 to 112, so it starts a
        // new row.
        if (x > 0 && x + entryWidth > width) {
            x = 0;
            y += lineHeight;
        }
        lineHeight = qMax(lineHeight, text.height());
        positions << QPointF(x, y);
        x += entryWidth + EntrySpacing;
    }
    const qreal height = m_entries.isEmpty() ? 0 : y + lineHeight;
    // A new height changes the legend's geometry, which leads back here; the comparison ends that
    // loop once the height has settled.
    if (legend->minimumHeight() != height)
        legend->setMinimumHeight(height);

    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        const QSizeF text = entry.text->boundingRect().size();
        const qreal swatch = swatchSize(text);
        const QPointF at = positions.at(i);
        entry.swatch->setRect(QRectF(at + QPointF(0, (text.height() - swatch) / 2), QSizeF(swatch, swatch)));
        entry.text->setPos(at + QPointF(swatch + Gap, 0));
    }
}
