/*
 * Holds the points and the last query's period, and signals changes so that the charts can follow.
 */
#include "chartpointsmodel.h"

#include <cmath>

ChartPointsModel::ChartPointsModel(QObject *parent)
    : QObject(parent)
{
}

double ChartPointsModel::absoluteTotal() const
{
    double total = 0;
    for (const ChartPoint &point : m_points)
        total += std::fabs(point.amount);
    return total;
}

double ChartPointsModel::share(int index) const
{
    // In parts of the largest amount, so that amounts near the largest a
    // double holds do not add up to infinity.
    double largest = 0;
    for (const ChartPoint &point : m_points)
        largest = std::fmax(largest, std::fabs(point.amount));
    // With no points or only zeros this avoids dividing 0 by 0. Otherwise, amounts 30 and -10 add
    // up to 1.33 parts of 30, and the first one's share is 0.75.
    if (!(largest > 0) || !std::isfinite(largest))
        return 0.0;
    double total = 0;
    for (const ChartPoint &point : m_points)
        total += std::fabs(point.amount) / largest;
    return std::fabs(at(index).amount) / largest / total;
}

void ChartPointsModel::clear()
{
    m_points.clear();
    emit pointsChanged();
}

void ChartPointsModel::append(const ChartPoint &point)
{
    m_points.append(point);
    emit pointsChanged();
}

void ChartPointsModel::setLastQueryPeriod(const QString &period)
{
    // A null QString equals an empty one, so the null test lets a first empty period through to be
    // stored and signalled.
    if (period == m_lastQueryPeriod && !m_lastQueryPeriod.isNull())
        return;
    m_lastQueryPeriod = period;
    emit lastQueryPeriodChanged(period);
}
