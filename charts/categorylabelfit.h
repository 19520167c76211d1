#pragma once

#include <QtCharts/QChart>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

// Keeps a chart's axis labels whole whatever the font: bar labels turn
// aslant when one is wider than its bar's share of the plot, and no label
// is cut short.
namespace CategoryLabelFit {

void attach(QChart *chart);

} // namespace CategoryLabelFit
