/*
 * Turns one queried year and month into up to twelve periods, binds them to the SQL in the header,
 * and puts the rows that come back into months. periods() runs first; the same list must go to
 * params() and then to fromRows(), because a row names its period only by its position in that
 * list.
 */
#include "twelvemonths.h"

#include "monthlyquery.h"

#include <QRegularExpression>

namespace TwelveMonths {

QStringList periods(const QString &queried)
{
    // ASCII digits only: the ledger's dates are written with them.
    static const QRegularExpression yearAndMonth(QStringLiteral("^([0-9]+)/([0-9]{1,2})$"));
    const QRegularExpressionMatch match = yearAndMonth.match(queried);
    const int month = match.hasMatch() ? match.captured(2).toInt() : 0;
    bool yearOk = false;
    // A year too long for 64 bits fails here, and the queried text goes back alone.
    const qint64 year = match.captured(1).toLongLong(&yearOk);
    if (!match.hasMatch() || month < 1 || month > 12 || !yearOk)
        return {queried};

    const int yearWidth = match.captured(1).size();
    const int monthWidth = match.captured(2).size();
    // Counted back month by month from the queried one, so that no year,
    // however large, is multiplied out of range.
    qint64 y = year;
    int m = month;
    QStringList result;
    for (int i = 0; i < Count; ++i) {
        result.prepend(
            QStringLiteral("%1/%2").arg(y, yearWidth, 10, QLatin1Char('0')).arg(m, monthWidth, 10, QLatin1Char('0')));
        // "2025/01" steps back to "2024/12"; "0/3" stops at "0/1", after three periods.
        if (--m == 0) {
            if (y == 0)
                break;
            m = 12;
            --y;
        }
    }
    return result;
}

QVector<QVariant> params(const QStringList &periods, const QString &code)
{
    QVector<QVariant> values;
    for (int i = 0; i < Count; ++i)
        values << (i < periods.size() ? QVariant(periods.at(i)) : QVariant());
    values << code;
    return values;
}

QVector<Month> fromRows(const QStringList &periods, const QVector<QVector<QString>> &rows)
{
    QVector<Month> months;
    for (const QString &period : periods)
        months.append({period, QString(), 0.0, false});
    for (const QVector<QString> &row : rows) {
        // Numbers start at 1; a missing or non-numeric one reads as 0 and is skipped. Months
        // without a row keep empty text and 0.
        const int n = row.value(0).toInt();
        if (n < 1 || n > months.size())
            continue;
        Month &month = months[n - 1];
        month.amountText = row.value(1);
        month.amount = MonthlyQuery::amountFromText(month.amountText);
        month.overflowed = row.value(2).toInt() == 1;
    }
    return months;
}

} // namespace TwelveMonths
