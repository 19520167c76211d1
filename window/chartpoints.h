#pragma once

#include <QtCharts/QChart>
#include <QString>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

// Points of the window's two charts: a bar chart whose first series is a
// bar series with one bar set and a category axis, and a pie chart whose
// first series is a pie series. Labels are plain text, never markup.
namespace ChartPoints {

void clear(QChart *chart);
void addBar(QChart *chart, double value, const QString &label);
void addSlice(QChart *chart, double value, const QString &label);

// The label of bar `index` as the user typed it.
QString barLabel(QChart *chart, int index);
// A point's label as the user typed it (charts show text as markup, so
// what they hold is escaped).
QString labelOf(const QObject *point);
// The signed amount of a slice; a slice's own value is never negative.
double amountOf(const QObject *point);

} // namespace ChartPoints
