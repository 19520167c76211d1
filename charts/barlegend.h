#pragma once

#include <QList>
#include <QObject>
#include <QtCharts/QChart>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class ChartPointsModel;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

// The legend of a chart with one bar series: an entry per bar, its label
// and its amount, in rows over the plot. Qt's own legend lists bar sets,
// which here would be the one series' name; the entries take its place.
class BarLegend : public QObject
{
    Q_OBJECT
public:
    BarLegend(ChartPointsModel *model, QChart *chart, const QColor &swatch);

    // The entries' texts, in point order, and where each stands in chart
    // coordinates (swatch and text).
    QStringList entries() const;
    QList<QRectF> entryRects() const;

private:
    struct Entry
    {
        QGraphicsRectItem *swatch;
        QGraphicsSimpleTextItem *text;
    };

    void rebuild();
    void place();

    ChartPointsModel *m_model;
    QChart *m_chart;
    QColor m_swatch;
    QList<Entry> m_entries;
};
