#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// One class's month, account by account: the sum of R_AMOUNT per ACC_NO
// over the rows the monthly sum adds up, and that monthly sum itself.
namespace AccountBreakdown {

// The rows are those of MonthlySum::Sql, found the same way (the same
// STARTING WITH filter, the same comparisons, the same conversion check
// first, so that text the columns cannot hold matches nothing). The code
// is compared before the date: both must hold, and the cheaper test turns
// four rows in five away first. One narrow row per account, in ACC_NO
// order: its number as the column's own bytes (OCTETS of the column's
// length, `numberBytes`, so that a number the connection's character set
// cannot hold still comes, and is decoded here), and its sum as a
// NUMERIC(18,2), which travels as a 64-bit whole number of cents. Then a
// last row without a number carrying the month's sum, computed the way
// the Query computes it. With `numberBytes` 0 the number comes as text in
// the connection's character set, for Qt's driver.
//
// The rows are ordered here, not by the server: the magnitude of a sum
// (ABS) overflows for the smallest NUMERIC(18,2), which the sum itself
// holds. The client library hands rows over in batches sized by the widest
// row the statement can give, each batch one round trip: the narrower the
// row, the more accounts a batch holds.
QString sql(int numberBytes);

// The length in bytes of ACC_NO and its character set
// (RDB$CHARACTER_SET_ID), which sql() and decodeNumber() take.
inline const char NumberColumnSql[] = "SELECT F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_SET_ID FROM RDB$RELATION_FIELDS R"
                                      " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE"
                                      " WHERE R.RDB$RELATION_NAME = 'ACC_MAST' AND R.RDB$FIELD_NAME = 'ACC_NO'";

struct Account
{
    QString number;
    // The exact sum as the database gives it; empty when the account has
    // entries but no amounts.
    QString amountText;
    double amount = 0;
};

struct Result
{
    // Largest magnitude first, accounts without any amount last, ties in
    // the order of their numbers.
    QVector<Account> accounts;
    QString totalText;
    double total = 0;
};

// The values bound to Sql, in order.
QVector<QVariant> params(const QString &period, const QString &code);

// The accounts and the total from the rows of sql(), each value as text
// (a null QString for NULL), the account numbers one character per byte,
// decoded here in the column's character set `characterSetId`; bytes that
// do not decode are shown as \xFF. A `characterSetId` below 0: the
// numbers are text already.
Result fromRows(const QVector<QVector<QString>> &rows, int characterSetId);

// Text in Firebird's character set `characterSetId` (RDB$CHARACTER_SET_ID)
// from its bytes; each byte that is not part of a character of that set is
// written \xHH, so that the text stays whole and tells the bytes apart.
QString decodeNumber(const QByteArray &bytes, int characterSetId);

// Whether `a` is larger in magnitude than `b`, both exact decimal texts
// ("-12.50"); without converting them, so that no value overflows.
bool largerMagnitude(const QString &a, const QString &b);

} // namespace AccountBreakdown
