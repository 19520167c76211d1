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
    const double total = absoluteTotal();
    return total > 0 ? std::fabs(at(index).amount) / total : 0.0;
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
    if (period == m_lastQueryPeriod && !m_lastQueryPeriod.isNull())
        return;
    m_lastQueryPeriod = period;
    emit lastQueryPeriodChanged(period);
}
