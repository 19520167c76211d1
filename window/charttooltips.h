#pragma once

#include <QString>
#include <QtCharts/QChartView>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

// Hovering over a bar or a slice shows its label and signed amount, and on
// the pie its share of the whole.
namespace ChartToolTips {

void attach(QChartView *barView, QChartView *pieView);

// The texts shown, as plain text.
QString barText(QChart *chart, int index);
QString sliceText(const QObject *slice);

} // namespace ChartToolTips
