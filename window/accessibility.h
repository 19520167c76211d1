#pragma once

#include <QString>

class ChartPointsModel;
class QueryStatus;
class TFormVelmora;

// What a screen reader says about the window's boxes, grid and charts.
namespace Accessibility {

// Makes Qt describe the window's charts as charts and its panels as
// groups; before the window's widgets exist, so no other description of
// them is made first.
void install();

// Names the boxes after their labels, the grid, the charts and the panels
// after what they show, and keeps each chart's description in step with
// its points. The bottom strip is the window's status bar: each finished
// Query shows its period and the time it was read, or its error, there,
// and a screen reader hears the month's totals from it.
void attach(TFormVelmora *form);
// The status bar's line.
QueryStatus *queryStatus(TFormVelmora *form);

// What a reader hears after a Query.
QString querySummary(TFormVelmora *form, const QString &error);
// Said of a month that has no entries at all.
QString noEntriesText();

// The points, one a line, as "label: amount (share)"; the share is the
// part of the sum of all amounts without sign, as the pie draws it.
QString chartDescription(const ChartPointsModel *model);

} // namespace Accessibility
