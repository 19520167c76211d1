#pragma once

#include <QString>
#include <QtCharts/QChart>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class TFormVelmora;

// What a screen reader says about the window's boxes, grid and charts.
namespace Accessibility {

// Names the boxes after their labels, the grid and the charts after what
// they show, and keeps each chart's description in step with its points.
void attach(TFormVelmora *form);

// The chart's points, one a line, as "label: amount (share)"; the share is
// the part of the sum of all amounts without sign, as the pie draws it.
QString chartDescription(const QChart *chart);

} // namespace Accessibility
