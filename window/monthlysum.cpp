/*
 * Builds the values bound to each form of the query, in the order of its placeholders.
 */
#include "monthlysum.h"

namespace MonthlySum {

QVector<QVariant> params(const QString &period, const QString &code)
{
    QString prefix = period;
    // Only trailing blanks go: "2024/5 " gives the prefix "2024/5".
    while (prefix.endsWith(QLatin1Char(' ')))
        prefix.chop(1);
    return {prefix, period, code};
}

QVector<QVariant> plainParams(const QString &period, const QString &code)
{
    return {period, code};
}

} // namespace MonthlySum
