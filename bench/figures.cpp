/*
 * Summarises a series of measurements; an empty one gives 0 as median, smallest and largest, so
 * text() can still print it.
 */
#include "figures.h"

#include <algorithm>

double Figures::median() const
{
    if (m_values.isEmpty())
        return 0;
    // Sorting a copy leaves the stored order alone.
    QVector<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    const int n = sorted.size();
    // Nine values give index 4; four give the mean of indexes 1 and 2.
    return n % 2 ? sorted.at(n / 2) : (sorted.at(n / 2 - 1) + sorted.at(n / 2)) / 2;
}

double Figures::min() const
{
    return m_values.isEmpty() ? 0 : *std::min_element(m_values.begin(), m_values.end());
}

double Figures::max() const
{
    return m_values.isEmpty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
}

QString Figures::text(int decimals) const
{
    return QStringLiteral("%1 [%2..%3] n=%4")
        .arg(median(), 0, 'f', decimals)
        .arg(min(), 0, 'f', decimals)
        .arg(max(), 0, 'f', decimals)
        .arg(count());
}
