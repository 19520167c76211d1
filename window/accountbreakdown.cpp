#include "accountbreakdown.h"

#include "monthlyquery.h"
#include "monthlysum.h"
#include "visibletext.h"

#include <QHash>

namespace AccountBreakdown {

QVector<QVariant> params(const QString &period, const QString &code)
{
    // The same three values as the monthly sum: prefix, period, code.
    return MonthlySum::params(period, code);
}

namespace {

// An account as the rows give it: the number's bytes, padding and all.
struct RawAccount
{
    QByteArray number;
    QString amountText;
};

// CHAR columns come back padded with blanks (OCTETS with NUL bytes), which
// carry no meaning and are dropped. In an OCTETS column, though, trailing
// blanks make another account: "4A" and "4A  " are two. Where numbers are
// the same without their padding, each shows its own, a blank as \x20.
// Bytes that are not text are written visibly either way.
QVector<Account> accountsOf(const QVector<RawAccount> &raw)
{
    const auto padding = [](const QByteArray &number) {
        int end = number.size();
        while (end > 0 && (number.at(end - 1) == ' ' || number.at(end - 1) == '\0'))
            --end;
        return end;
    };
    QHash<QByteArray, int> stems;
    for (const RawAccount &account : raw)
        ++stems[account.number.left(padding(account.number))];

    QVector<Account> accounts;
    for (const RawAccount &account : raw) {
        const int end = padding(account.number);
        const QByteArray stem = account.number.left(end);
        QString number = VisibleText::fromUtf8(stem);
        if (stems.value(stem) > 1)
            number += VisibleText::fromUtf8(account.number.mid(end)).replace(QLatin1Char(' '), QLatin1String("\\x20"));
        accounts.append({number, account.amountText, MonthlyQuery::amountFromText(account.amountText)});
    }
    return accounts;
}

// The accounts packed in one row's bytes (see Sql). Stops at the first
// entry that is not whole.
void unpack(const QByteArray &packed, QVector<RawAccount> *accounts)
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
        const int amountAt = numberAt + length;
        const QString amountText = semicolon == amountAt
                                     ? QString()
                                     : QString::fromLatin1(packed.mid(amountAt, semicolon - amountAt));
        accounts->append({packed.mid(numberAt, length), amountText});
        at = semicolon + 1;
    }
}

} // namespace

Result fromRows(const QVector<QVector<QString>> &rows)
{
    Result result;
    QVector<RawAccount> raw;
    for (const QVector<QString> &row : rows) {
        const QString amountText = row.value(1);
        if (row.value(2).toInt() == 1) {
            result.totalText = amountText;
            result.total = MonthlyQuery::amountFromText(amountText);
            continue;
        }
        raw.append({row.value(0).toUtf8(), amountText});
    }
    result.accounts = accountsOf(raw);
    return result;
}

Result fromPackedRows(const QVector<QVector<QString>> &rows)
{
    Result result;
    QVector<RawAccount> raw;
    for (const QVector<QString> &row : rows) {
        if (row.value(2).toInt() == 1) {
            result.totalText = row.value(1);
            result.total = MonthlyQuery::amountFromText(result.totalText);
            continue;
        }
        unpack(row.value(0).toLatin1(), &raw);
    }
    result.accounts = accountsOf(raw);
    return result;
}

} // namespace AccountBreakdown
