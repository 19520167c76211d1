#pragma once

#include <QImage>
#include <QtCharts/QChartView>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

namespace ChartActions {

// The chart as it is on screen, at the screen's full resolution.
QImage image(QChartView *view);
void copyImage(QChartView *view);

} // namespace ChartActions
