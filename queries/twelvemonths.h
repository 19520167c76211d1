#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One class's totals for the twelve periods that end with a queried one.
namespace TwelveMonths {

inline constexpr int Count = 12;

// The periods, oldest first, written the way the queried period is: a
// year of N digits keeps N digits ("0999" before "1000"), a two-digit
// month keeps two ("2024/04" .. "2025/03"), a one-digit month is written
// without a leading zero ("2024/4" .. "2024/10" .. "2025/3"), so that each
// compares with ACC_DATE as the Query's own period would. A period that is
// not a year of digits, "/" and a month 1 to 12 of one or two digits gives
// itself alone: there are no months before "2025/ 3" or "abc/03" to count
// back. Periods before year 0 are left out.
QStringList periods(const QString &queried);

// For each period in turn (P1 .. P12; NULL for none), the monthly sum of
// MonthlySum::Sql: the same filter and comparisons, the conversion check
// first for each period. One row per period given: its number, its sum as
// exact text (NULL when nothing matches), and OVERFLOWED = 1 when the sum
// is too large for its type, which leaves the other months as they are.
inline const char Sql[] = "EXECUTE BLOCK (P1 VARCHAR(64) CHARACTER SET UTF8 = ?, P2 VARCHAR(64) CHARACTER SET UTF8 = ?,"
                          " P3 VARCHAR(64) CHARACTER SET UTF8 = ?, P4 VARCHAR(64) CHARACTER SET UTF8 = ?,"
                          " P5 VARCHAR(64) CHARACTER SET UTF8 = ?, P6 VARCHAR(64) CHARACTER SET UTF8 = ?,"
                          " P7 VARCHAR(64) CHARACTER SET UTF8 = ?, P8 VARCHAR(64) CHARACTER SET UTF8 = ?,"
                          " P9 VARCHAR(64) CHARACTER SET UTF8 = ?, P10 VARCHAR(64) CHARACTER SET UTF8 = ?,"
                          " P11 VARCHAR(64) CHARACTER SET UTF8 = ?, P12 VARCHAR(64) CHARACTER SET UTF8 = ?,"
                          " CODE VARCHAR(64) CHARACTER SET UTF8 = ?)"
                          " RETURNS (N SMALLINT, AMOUNT VARCHAR(64), OVERFLOWED SMALLINT) AS"
                          " DECLARE PERIOD VARCHAR(64) CHARACTER SET UTF8;"
                          " DECLARE PREFIX VARCHAR(64) CHARACTER SET UTF8;"
                          " DECLARE DATE_VALUE TYPE OF COLUMN ACC_MAST.ACC_DATE;"
                          " DECLARE CODE_VALUE TYPE OF COLUMN ACC_MAST.ACC_NO;"
                          " DECLARE COMPARABLE SMALLINT;"
                          " BEGIN"
                          "  FOR SELECT N, PERIOD FROM ("
                          "    SELECT 1 AS N, :P1 AS PERIOD FROM RDB$DATABASE UNION ALL SELECT 2, :P2 FROM RDB$DATABASE"
                          "    UNION ALL SELECT 3, :P3 FROM RDB$DATABASE UNION ALL SELECT 4, :P4 FROM RDB$DATABASE"
                          "    UNION ALL SELECT 5, :P5 FROM RDB$DATABASE UNION ALL SELECT 6, :P6 FROM RDB$DATABASE"
                          "    UNION ALL SELECT 7, :P7 FROM RDB$DATABASE UNION ALL SELECT 8, :P8 FROM RDB$DATABASE"
                          "    UNION ALL SELECT 9, :P9 FROM RDB$DATABASE UNION ALL SELECT 10, :P10 FROM RDB$DATABASE"
                          "    UNION ALL SELECT 11, :P11 FROM RDB$DATABASE UNION ALL SELECT 12, :P12 FROM RDB$DATABASE)"
                          "   WHERE PERIOD IS NOT NULL ORDER BY N INTO :N, :PERIOD DO"
                          "  BEGIN"
                          "   PREFIX = TRIM(TRAILING FROM PERIOD);"
                          "   AMOUNT = NULL;"
                          "   OVERFLOWED = 0;"
                          "   COMPARABLE = 1;"
                          "   BEGIN"
                          "    DATE_VALUE = PERIOD;"
                          "    CODE_VALUE = CODE;"
                          "    WHEN GDSCODE arith_except, GDSCODE convert_error DO COMPARABLE = 0;"
                          "   END"
                          "   IF (COMPARABLE = 1) THEN"
                          "   BEGIN"
                          "    SELECT SUM(R_AMOUNT) FROM ACC_MAST"
                          "     WHERE ACC_DATE STARTING WITH :PREFIX"
                          "     AND SUBSTRING(ACC_NO FROM 1 FOR 1) = :CODE"
                          "     AND SUBSTRING(ACC_DATE FROM 1 FOR 7) = :PERIOD"
                          "     INTO :AMOUNT;"
                          "    WHEN GDSCODE arith_except, GDSCODE exception_integer_overflow,"
                          "     GDSCODE exception_float_overflow DO"
                          "    BEGIN"
                          "     AMOUNT = NULL;"
                          "     OVERFLOWED = 1;"
                          "    END"
                          "   END"
                          "   SUSPEND;"
                          "  END"
                          " END";

struct Month
{
    QString period;
    // Exact text; empty when nothing matches or the sum overflowed.
    QString amountText;
    double amount = 0;
    // The month's sum is too large for its type: it has no amount.
    bool overflowed = false;
};

// The values bound to Sql: twelve periods (NULL past the last) and the code.
QVector<QVariant> params(const QStringList &periods, const QString &code);

// The totals for `periods` (those bound to Sql), oldest first, from the
// rows of Sql, each value as text (a null QString for NULL).
QVector<Month> fromRows(const QStringList &periods, const QVector<QVector<QString>> &rows);

} // namespace TwelveMonths
