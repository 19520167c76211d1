#include "valueaxisticks.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Room beyond the longest bar, in parts of the range: enough for a mark and
// its arrow on a plot a few hundred pixels high.
const double MarkRoom = 0.14;
const int MostIntervals = 5;

double niceStep(double span)
{
    // Whole numbers only: the labels show no decimals. The power of ten
    // comes from the span's logarithm, not by counting up to it.
    const double power = std::fmax(1.0, std::pow(10.0, std::floor(std::log10(span / MostIntervals))));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (span / (factor * power) <= MostIntervals)
            return factor * power;
    }
    return 10 * power;
}

// For amounts near the largest a double holds, where no round range holds
// the bars: the range goes as far out as it can, with a tick at each end
// only (Qt Charts places tick i at low + i * span / (ticks - 1), which must
// stay finite). A span above the largest double would give Qt Charts an
// infinite scale, so a range that wide is cut to half the largest double
// either way, and the longest bars run out of the plot.
ValueAxisTicks::Ticks outermost(double low, double high)
{
    const double largest = std::numeric_limits<double>::max();
    ValueAxisTicks::Ticks ticks;
    ticks.low = std::fmax(low * (1 + MarkRoom), -largest);
    ticks.high = std::fmin(high * (1 + MarkRoom), largest);
    if (!std::isfinite(ticks.high - ticks.low)) {
        ticks.low = std::fmax(ticks.low, -largest / 2);
        ticks.high = std::fmin(ticks.high, largest / 2);
    }
    ticks.step = ticks.high - ticks.low;
    return ticks;
}

} // namespace

namespace ValueAxisTicks {

int Ticks::count() const
{
    // Each side divided on its own: the span itself may be beyond a double.
    return qRound(high / step - low / step) + 1;
}

Ticks fit(double low, double high)
{
    low = std::fmin(low, 0.0);
    high = std::fmax(high, 0.0);
    if (!std::isfinite(low) || !std::isfinite(high) || (low == 0 && high == 0))
        return {};
    if (!std::isfinite(high - low))
        return outermost(low, high);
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
    if (!std::isfinite((ticks.high - ticks.low) * (ticks.count() - 1)))
        return outermost(low, high);
    return ticks;
}

QString labelFormat(const Ticks &ticks)
{
    // Whole amounts as digits up to what a ledger's NUMERIC(18,2) holds;
    // beyond, 300 digits would leave no room for the plot.
    const double largest = std::fmax(std::fabs(ticks.low), std::fabs(ticks.high));
    return largest < 1e18 ? QStringLiteral("%.0f") : QStringLiteral("%.4g");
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
    axis->setTickCount(ticks.count());
    axis->setLabelFormat(labelFormat(ticks));
}

} // namespace ValueAxisTicks
