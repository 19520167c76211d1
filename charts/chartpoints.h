#pragma once

#include <QtCharts/QChart>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class ChartPointsModel;

// Draws the model's points in the window's two charts: a bar chart whose
// first series is a bar series with one bar set and a category axis, and a
// pie chart whose first series is a pie series (or none). Both follow the
// model.
namespace ChartPoints {

void attach(ChartPointsModel *model, QChart *barChart, QChart *pieChart);

} // namespace ChartPoints
