#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// The monthly sum of one account class: the sum of R_AMOUNT over the rows
// of ACC_MAST whose ACC_DATE, cut to its first seven characters, equals the
// period text and whose ACC_NO starts with the class code.
namespace MonthlySum {

// The comparison itself, as the plain form reads it; Firebird has to read
// the whole table for it.
inline const char PlainSql[] =
    "SELECT SUM(R_AMOUNT) FROM ACC_MAST"
    " WHERE SUBSTRING(ACC_DATE FROM 1 FOR 7) = ?"
    " AND SUBSTRING(ACC_NO FROM 1 FOR 1) = ?";

// The same comparison behind a STARTING WITH filter, which an index on
// ACC_DATE serves. Every row that the comparison accepts starts with the
// period without its trailing blanks (Firebird pads the shorter side with
// blanks when it compares), so the filter drops none of them.
inline const char Sql[] =
    "SELECT SUM(R_AMOUNT) FROM ACC_MAST"
    " WHERE ACC_DATE STARTING WITH ?"
    " AND SUBSTRING(ACC_DATE FROM 1 FOR 7) = ?"
    " AND SUBSTRING(ACC_NO FROM 1 FOR 1) = ?";

// The values bound to Sql, in order.
QVector<QVariant> params(const QString &period, const QString &code);
QVector<QVariant> plainParams(const QString &period, const QString &code);

} // namespace MonthlySum
