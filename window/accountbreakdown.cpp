#include "accountbreakdown.h"

#include "monthlyquery.h"
#include "monthlysum.h"
#include "sqldataset.h"

namespace AccountBreakdown {

QVector<QVariant> params(const QString &period, const QString &code)
{
    // The same three values as the monthly sum: prefix, period, code.
    return MonthlySum::params(period, code);
}

bool fetch(SqlDataSet *dataSet, const QString &period, const QString &code, Result *result, QString *error)
{
    *result = Result();
    QVector<SqlDataSet::Row> rows;
    if (!dataSet->execute(QLatin1String(Sql), params(period, code), &rows)) {
        *error = dataSet->lastError();
        return false;
    }
    for (const SqlDataSet::Row &row : rows) {
        const QString amountText = row.value(1).isNull() ? QString() : row.value(1).toString();
        if (row.value(2).toInt() == 1) {
            result->totalText = amountText;
            result->total = MonthlyQuery::amountFromText(amountText);
            continue;
        }
        // CHAR columns come back blank-padded; the blanks carry no meaning.
        QString number = row.value(0).toString();
        while (number.endsWith(QLatin1Char(' ')))
            number.chop(1);
        result->accounts.append({number, amountText, MonthlyQuery::amountFromText(amountText)});
    }
    return true;
}

} // namespace AccountBreakdown
