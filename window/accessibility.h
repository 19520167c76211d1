#pragma once

#include <QString>

class ChartPointsModel;
class TFormVelmora;

// What a screen reader says about the window's boxes, grid and charts.
namespace Accessibility {

// Names the boxes after their labels, the grid and the charts after what
// they show, and describes the charts' points whenever they change.
void attach(TFormVelmora *form);

// The points, one a line, as "label: amount (share)"; the share is the
// part of the sum of all amounts without sign, as the pie draws it.
QString chartDescription(const ChartPointsModel *model);

} // namespace Accessibility
