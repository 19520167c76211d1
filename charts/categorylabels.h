#pragma once

#include <QList>
#include <QObject>
#include <QtCharts/QChart>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class ChartPointsModel;
class QGraphicsTextItem;

// The category labels of a bar chart, drawn whole under each bar. Qt 5's
// category axis gives every label the width of the axis divided by one more
// than the number of categories, and cuts "7營業外收益" to "7營業外…" in
// a chart that has room for it; Qt 6 does not. The axis keeps its ticks and
// grid, its own labels are hidden, and the chart's bottom margin grows by
// the room the labels take. A label wider than its bar's slot wraps within
// the slot instead of running into its neighbour.
class CategoryLabels : public QObject
{
    Q_OBJECT
public:
    CategoryLabels(ChartPointsModel *model, QChart *chart);

private:
    void rebuild();
    void place();

    ChartPointsModel *m_model;
    QChart *m_chart;
    QList<QGraphicsTextItem *> m_labels;
    QMargins m_baseMargins;
    int m_room = 0; // pixels added to the bottom margin
};
