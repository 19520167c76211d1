#include "valueaxisticks.h"

#include <cfloat>
#include <cmath>

namespace {

// Room beyond the longest bar, in parts of the range: enough for a mark and
// its arrow on a plot a few hundred pixels high.
const double MarkRoom = 0.14;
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
    Ticks ticks;
    // A span beyond the largest double (bars near both ends of its range)
    // is measured in halves.
    const double span = high - low;
    ticks.step = std::isfinite(span) ? niceStep(span) : 2 * niceStep(high / 2 - low / 2);
    // Rounded out to the steps, but never past the largest double.
    ticks.low = std::fmax(std::floor(low / ticks.step) * ticks.step, -DBL_MAX);
    ticks.high = std::fmin(std::ceil(high / ticks.step) * ticks.step, DBL_MAX);
    // Room for the marks beyond the longest bars, as a part of the whole
    // range: a step more where rounding out left too little.
    const auto tooTight = [&](double room) { return room < MarkRoom * (ticks.high / 2 - ticks.low / 2) * 2; };
    for (int widened = 0; widened < 2; ++widened) {
        if (high > 0 && tooTight(ticks.high - high) && std::isfinite(ticks.high + ticks.step))
            ticks.high += ticks.step;
        else if (low < 0 && tooTight(low - ticks.low) && std::isfinite(ticks.low - ticks.step))
            ticks.low -= ticks.step;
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
    axis->setTickCount(qRound(ticks.high / ticks.step - ticks.low / ticks.step) + 1);
}

} // namespace ValueAxisTicks
