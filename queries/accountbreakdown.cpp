#include "accountbreakdown.h"

#include "monthlyquery.h"
#include "monthlysum.h"

namespace AccountBreakdown {

QVector<QVariant> params(const QString &period, const QString &code)
{
    // The same three values as the monthly sum: prefix, period, code.
    return MonthlySum::params(period, code);
}

namespace {

// CHAR columns come back blank-padded; the blanks carry no meaning.
QString withoutPadding(QString number)
{
    while (number.endsWith(QLatin1Char(' ')))
        number.chop(1);
    return number;
}

// The accounts packed in one row's bytes (see Sql). Stops at the first
// entry that is not whole.
void unpack(const QByteArray &packed, QVector<Account> *accounts)
{
    int at = 0;
    while (at < packed.size()) {
        const int colon = packed.indexOf(':', at);
        bool ok = false;
        const int length = colon < 0 ? 0 : packed.mid(at, colon - at).toInt(&ok);
        const int numberAt = colon + 1;
        const int semicolon = ok && length >= 0 ? packed.indexOf(';', numberAt + length) : -1;
        if (semicolon < 0)
            return;
        const QString number = withoutPadding(QString::fromUtf8(packed.constData() + numberAt, length));
        const int amountAt = numberAt + length;
        const QString amountText = semicolon == amountAt
                                     ? QString()
                                     : QString::fromLatin1(packed.mid(amountAt, semicolon - amountAt));
        accounts->append({number, amountText, MonthlyQuery::amountFromText(amountText)});
        at = semicolon + 1;
    }
}

} // namespace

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
        result.accounts.append({withoutPadding(row.value(0)), amountText, MonthlyQuery::amountFromText(amountText)});
    }
    return result;
}

Result fromPackedRows(const QVector<QVector<QString>> &rows)
{
    Result result;
    for (const QVector<QString> &row : rows) {
        if (row.value(2).toInt() == 1) {
            result.totalText = row.value(1);
            result.total = MonthlyQuery::amountFromText(result.totalText);
            continue;
        }
        unpack(row.value(0).toLatin1(), &result.accounts);
    }
    return result;
}

} // namespace AccountBreakdown
