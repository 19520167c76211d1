#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// The monthly sum written the plain way, the comparison and nothing else:
// the oracle the window's statements are checked and timed against.
// Firebird has to read the whole table for it.
namespace PlainMonthlySum {

inline const char Sql[] = "SELECT SUM(R_AMOUNT) FROM ACC_MAST"
                          " WHERE SUBSTRING(ACC_DATE FROM 1 FOR 7) = ?"
                          " AND SUBSTRING(ACC_NO FROM 1 FOR 1) = ?";

inline QVector<QVariant> params(const QString &period, const QString &code)
{
    return {period, code};
}

} // namespace PlainMonthlySum
