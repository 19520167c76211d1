#include "valueaxisticks.h"

#include <cmath>

namespace {

// Room beyond the longest bar, in parts of the span: enough for a mark and
// its arrow on a chart a few hundred pixels high.
const double MarkRoom = 0.15;
const int MostIntervals = 5;

double niceStep(double span)
{
    // Whole numbers only: the labels show no decimals.
    double power = 1;
    while (span / power > MostIntervals * 10)
        power *= 10;
    for (;;) {
        for (double factor : {1.0, 2.0, 5.0}) {
            if (span / (factor * power) <= MostIntervals)
                return factor * power;
        }
        power *= 10;
    }
}

} // namespace

namespace ValueAxisTicks {

Ticks fit(double low, double high)
{
    low = std::fmin(low, 0.0);
    high = std::fmax(high, 0.0);
    if (!std::isfinite(low) || !std::isfinite(high) || (low == 0 && high == 0))
        return {};
    const double span = high - low;
    if (high > 0)
        high += span * MarkRoom;
    if (low < 0)
        low -= span * MarkRoom;
    Ticks ticks;
    ticks.step = niceStep(high - low);
    ticks.low = std::floor(low / ticks.step) * ticks.step;
    ticks.high = std::ceil(high / ticks.step) * ticks.step;
    // Rounding out may add an interval each side; the step is rechosen
    // once for the rounded range so there are never too many labels.
    const double rounded = niceStep(ticks.high - ticks.low);
    if (rounded != ticks.step) {
        ticks.step = rounded;
        ticks.low = std::floor(low / ticks.step) * ticks.step;
        ticks.high = std::ceil(high / ticks.step) * ticks.step;
    }
    return ticks;
}

void apply(QValueAxis *axis, const QVector<double> &amounts)
{
    double low = 0;
    double high = 0;
    for (double amount : amounts) {
        low = std::fmin(low, amount);
        high = std::fmax(high, amount);
    }
    const Ticks ticks = fit(low, high);
    axis->setRange(ticks.low, ticks.high);
    axis->setTickCount(qRound((ticks.high - ticks.low) / ticks.step) + 1);
}

} // namespace ValueAxisTicks
