#pragma once

#include <QString>
#include <QtCharts/QChartView>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class ChartPointsModel;

// Hovering over a bar or a slice shows its label and signed amount, and on
// the pie its share of the whole.
namespace ChartToolTips {

void attach(const ChartPointsModel *model, QChartView *barView, QChartView *pieView);
// The bars' alone, for a chart without a pie beside it.
void attachBars(const ChartPointsModel *model, QChartView *barView);

// The texts shown for point `index`, as plain text.
QString barText(const ChartPointsModel *model, int index);
QString sliceText(const ChartPointsModel *model, int index);

} // namespace ChartToolTips
