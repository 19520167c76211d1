#pragma once

#include <QList>
#include <QObject>
#include <QtCharts/QChart>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class ChartPointsModel;
class QGraphicsLineItem;
class QGraphicsPolygonItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

// A mark for every bar of the chart's first series: the point's label in a
// box, joined to the end of the bar by a 20-pixel arrow, above a bar of 0
// or more and below a negative one. The marks are items on the chart, laid
// out again whenever the chart zooms, pans, resizes or gets new points.
class BarMarks : public QObject
{
    Q_OBJECT
public:
    BarMarks(ChartPointsModel *model, QChart *chart);

    static constexpr int ArrowLength = 20;

    // The box of each mark in chart coordinates (empty for a bar out of
    // view), and where its arrow starts.
    QList<QRectF> markRects() const;
    QList<QPointF> arrowStarts() const;

private:
    struct Mark
    {
        QGraphicsRectItem *box;
        QGraphicsSimpleTextItem *text;
        QGraphicsLineItem *arrow;
        QGraphicsPolygonItem *head;
    };

    void rebuild();
    void place();

    ChartPointsModel *m_model;
    QChart *m_chart;
    QList<Mark> m_marks;
};
