#include "accountbreakdown.h"

#include "monthlyquery.h"
#include "monthlysum.h"

namespace AccountBreakdown {

QVector<QVariant> params(const QString &period, const QString &code)
{
    // The same three values as the monthly sum: prefix, period, code.
    return MonthlySum::params(period, code);
}

Result fromRows(const QVector<QVector<QString>> &rows)
{
    Result result;
    for (const QVector<QString> &row : rows) {
        const QString amountText = row.value(1);
        if (row.value(2).toInt() == 1) {
            result.totalText = amountText;
            result.total = MonthlyQuery::amountFromText(amountText);
            continue;
        }
        // CHAR columns come back blank-padded; the blanks carry no meaning.
        QString number = row.value(0);
        while (number.endsWith(QLatin1Char(' ')))
            number.chop(1);
        result.accounts.append({number, amountText, MonthlyQuery::amountFromText(amountText)});
    }
    return result;
}

} // namespace AccountBreakdown
