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
    const qint64 year = match.captured(1).toLongLong(&yearOk);
    if (!match.hasMatch() || month < 1 || month > 12 || !yearOk)
        return {queried};

    const int yearWidth = match.captured(1).size();
    const int monthWidth = match.captured(2).size();
    const qint64 last = year * 12 + (month - 1);
    QStringList result;
    for (qint64 index = last - (Count - 1); index <= last; ++index) {
        if (index < 0)
            continue;
        result << QStringLiteral("%1/%2")
                      .arg(index / 12, yearWidth, 10, QLatin1Char('0'))
                      .arg(index % 12 + 1, monthWidth, 10, QLatin1Char('0'));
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
