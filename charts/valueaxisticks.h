#pragma once

#include <QtCharts/QValueAxis>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

// The value axis of a bar chart whose labels show whole amounts: ticks a
// whole number apart (1, 2 or 5 times a power of ten), so that no two
// labels read the same, over a range that holds every bar with a little
// room beyond the longest for its mark.
namespace ValueAxisTicks {

struct Ticks
{
    double low = 0;
    double high = 1;
    double step = 1;

    // Ticks from low to high, both ends included.
    int count() const;
};

// The ticks for bars from `low` to `high`; when both are 0 (an empty
// month, or no bars at all), or either is not finite, 0 to 1. The range
// is finite for any finite amounts, up to the largest double; its span
// too, which may then leave the longest bars running out of the plot.
Ticks fit(double low, double high);

// The axis's label format for these ticks: whole amounts, in digits
// unless they are beyond any ledger's amounts.
QString labelFormat(const Ticks &ticks);

// Sets `axis` to the ticks for these amounts. The ticks stay at multiples
// of the step when the chart zooms or pans.
void apply(QValueAxis *axis, const QVector<double> &amounts);

} // namespace ValueAxisTicks
