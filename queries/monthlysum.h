#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// The monthly sum of one account class: the sum of R_AMOUNT over the rows
// of ACC_MAST whose ACC_DATE, cut to its first seven characters, equals the
// period text and whose ACC_NO starts with the class code. "The plain
// form" below is that comparison alone, which the tests hold as their
// oracle (tests/support/plainmonthlysum.h).
namespace MonthlySum {

// The comparison behind a STARTING WITH filter, which an index on
// ACC_DATE serves. Every row that the comparison accepts starts with the
// period without its trailing blanks (Firebird pads the shorter side with
// blanks when it compares), so the filter drops none of them.
//
// Firebird turns the typed texts into the character set of ACC_DATE and
// ACC_NO to compare them, and fails the whole statement when a character
// has no code there (Korean in a BIG_5 column, say), even on an empty
// table. Such a text matches no row, so the block first tries the
// conversion on its own and sums only when it works; any other error,
// and any error of the sum itself, still ends the statement. The cursor
// comes first so that a missing table or column is reported as such. The
// sum comes back as its exact text, as the plain form's NUMERIC would
// read (a DOUBLE PRECISION result would differ from it in the last bit).
inline const char Sql[] = "EXECUTE BLOCK (PREFIX VARCHAR(64) CHARACTER SET UTF8 = ?,"
                          " PERIOD VARCHAR(64) CHARACTER SET UTF8 = ?, CODE VARCHAR(64) CHARACTER SET UTF8 = ?)"
                          " RETURNS (AMOUNT VARCHAR(64)) AS"
                          " DECLARE MONTH_SUM CURSOR FOR (SELECT SUM(R_AMOUNT) AS TOTAL FROM ACC_MAST"
                          "  WHERE ACC_DATE STARTING WITH :PREFIX"
                          "  AND SUBSTRING(ACC_DATE FROM 1 FOR 7) = :PERIOD"
                          "  AND SUBSTRING(ACC_NO FROM 1 FOR 1) = :CODE);"
                          " DECLARE DATE_VALUE TYPE OF COLUMN ACC_MAST.ACC_DATE;"
                          " DECLARE CODE_VALUE TYPE OF COLUMN ACC_MAST.ACC_NO;"
                          " DECLARE COMPARABLE SMALLINT = 1;"
                          " BEGIN"
                          "  BEGIN"
                          "   DATE_VALUE = PERIOD;"
                          "   CODE_VALUE = CODE;"
                          "   WHEN GDSCODE arith_except, GDSCODE convert_error DO COMPARABLE = 0;"
                          "  END"
                          "  IF (COMPARABLE = 1) THEN"
                          "  BEGIN"
                          "   OPEN MONTH_SUM;"
                          "   FETCH MONTH_SUM INTO :AMOUNT;"
                          "   CLOSE MONTH_SUM;"
                          "  END"
                          "  SUSPEND;"
                          " END";

// One account class with the STARTING WITH filter, for servers without
// EXECUTE BLOCK; takes the values of params().
inline const char PrefilteredSql[] = "SELECT SUM(R_AMOUNT) FROM ACC_MAST"
                                     " WHERE ACC_DATE STARTING WITH ?"
                                     " AND SUBSTRING(ACC_DATE FROM 1 FOR 7) = ?"
                                     " AND SUBSTRING(ACC_NO FROM 1 FOR 1) = ?";

// The values bound to Sql and PrefilteredSql, in order.
QVector<QVariant> params(const QString &period, const QString &code);

// The sums of many classes in one statement and one read of the month's
// rows. Each class's code is a parameter of its own, so that the
// comparison stays Firebird's (character sets, collation, blank padding).
enum class Form {
    // An EXECUTE BLOCK that, like Sql, lets text that a column's
    // character set cannot hold match nothing: Firebird 2.5 and later.
    ExecuteBlock,
    // A plain SELECT with the STARTING WITH filter, for older servers.
    Select,
};

// The form for a server that reports `version` (isc_info_firebird_version,
// else isc_info_version): the block from Firebird 2.5 on, the SELECT for
// older Firebird, InterBase and a server that says nothing.
Form formFor(const QString &version);

// The most classes one statement sums; more rows take more statements.
constexpr int MaxCodesPerStatement = 50;

// The statement for `codes` classes; its result is one row with one
// column per class, the sum as exact text or NULL.
QString sumsSql(Form form, int codes);
QVector<QString> sumsParams(Form form, const QString &period, const QVector<QString> &codes);

} // namespace MonthlySum
