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
// four rows in five away first. Accounts come largest magnitude first
// (accounts without any amount last), then a last row with IS_TOTAL = 1
// carrying the month's sum, computed the way the Query computes it, so
// that it is the grid's amount to the cent whatever type R_AMOUNT has.
// Sums come back as exact text.
//
// The pieces both statements share come first; the statements read as
// SQL, a line of it to a line.
// clang-format off
#define VELMORA_ACCOUNTS_PARAMS \
    "EXECUTE BLOCK (PREFIX VARCHAR(64) CHARACTER SET UTF8 = ?," \
    " PERIOD VARCHAR(64) CHARACTER SET UTF8 = ?, CODE VARCHAR(64) CHARACTER SET UTF8 = ?)"
#define VELMORA_ACCOUNTS_DECLARATIONS \
    " DECLARE MONTH_SUM CURSOR FOR (SELECT SUM(R_AMOUNT) AS TOTAL FROM ACC_MAST" \
    "  WHERE ACC_DATE STARTING WITH :PREFIX" \
    "  AND SUBSTRING(ACC_NO FROM 1 FOR 1) = :CODE" \
    "  AND SUBSTRING(ACC_DATE FROM 1 FOR 7) = :PERIOD);" \
    " DECLARE DATE_VALUE TYPE OF COLUMN ACC_MAST.ACC_DATE;" \
    " DECLARE CODE_VALUE TYPE OF COLUMN ACC_MAST.ACC_NO;" \
    " DECLARE COMPARABLE SMALLINT = 1;"
#define VELMORA_ACCOUNTS_CHECK \
    "  BEGIN" \
    "   DATE_VALUE = PERIOD;" \
    "   CODE_VALUE = CODE;" \
    "   WHEN GDSCODE arith_except, GDSCODE convert_error DO COMPARABLE = 0;" \
    "  END" \
    "  IS_TOTAL = 0;"
#define VELMORA_ACCOUNTS_SELECT \
    "  IF (COMPARABLE = 1) THEN" \
    "   FOR SELECT ACC_NO, SUM(R_AMOUNT) FROM ACC_MAST" \
    "    WHERE ACC_DATE STARTING WITH :PREFIX" \
    "    AND SUBSTRING(ACC_NO FROM 1 FOR 1) = :CODE" \
    "    AND SUBSTRING(ACC_DATE FROM 1 FOR 7) = :PERIOD" \
    "    GROUP BY ACC_NO ORDER BY ABS(SUM(R_AMOUNT)) DESC NULLS LAST, ACC_NO" \
    "    INTO :ACCOUNT, :AMOUNT DO"
#define VELMORA_ACCOUNTS_TOTAL \
    "  IS_TOTAL = 1;" \
    "  IF (COMPARABLE = 1) THEN" \
    "  BEGIN" \
    "   OPEN MONTH_SUM;" \
    "   FETCH MONTH_SUM INTO :AMOUNT;" \
    "   CLOSE MONTH_SUM;" \
    "  END" \
    "  SUSPEND;" \
    " END"

inline const char Sql[] =
    VELMORA_ACCOUNTS_PARAMS
    " RETURNS (ACCOUNT TYPE OF COLUMN ACC_MAST.ACC_NO, AMOUNT VARCHAR(64), IS_TOTAL SMALLINT) AS"
    VELMORA_ACCOUNTS_DECLARATIONS
    " BEGIN"
    VELMORA_ACCOUNTS_CHECK
    VELMORA_ACCOUNTS_SELECT
    "    SUSPEND;"
    "  ACCOUNT = NULL;"
    "  AMOUNT = NULL;"
    VELMORA_ACCOUNTS_TOTAL;

// The same accounts and total, for the client library: it hands rows
// over in batches of a few hundred, each a round trip of its own, and a
// class can have thousands of accounts, but a batch always holds ten rows
// however large. So the accounts come packed, as many as fit in 32,000
// bytes to a row of ACCOUNTS, each as "<bytes>:<number><sum>;": the
// number's length in bytes, the number in UTF-8 (its own bytes if the
// column holds text that is not in its character set), then the sum's
// text, empty when there is none. OCTETS keep the bytes as they are
// whatever the connection's character set. Qt's driver would decode them
// in that character set, so it is given Sql.
inline const char PackedSql[] = VELMORA_ACCOUNTS_PARAMS
    " RETURNS (ACCOUNTS VARCHAR(32000) CHARACTER SET OCTETS, AMOUNT VARCHAR(64), IS_TOTAL SMALLINT) "
    "AS" VELMORA_ACCOUNTS_DECLARATIONS " DECLARE ACCOUNT TYPE OF COLUMN ACC_MAST.ACC_NO;"
    " DECLARE NUMBER VARCHAR(8191) CHARACTER SET UTF8;"
    " DECLARE NUMBER_BYTES VARCHAR(32000) CHARACTER SET OCTETS;"
    " DECLARE ENTRY VARCHAR(32000) CHARACTER SET OCTETS;"
    " DECLARE PACKED INTEGER = 0;"
    " BEGIN" VELMORA_ACCOUNTS_CHECK "  ACCOUNTS = '';" VELMORA_ACCOUNTS_SELECT "   BEGIN"
    "    BEGIN"
    "     NUMBER = ACCOUNT;"
    "     NUMBER_BYTES = CAST(NUMBER AS VARCHAR(32000) CHARACTER SET OCTETS);"
    "     WHEN GDSCODE malformed_string DO"
    "      NUMBER_BYTES = CAST(ACCOUNT AS VARCHAR(32000) CHARACTER SET OCTETS);"
    "    END"
    "    ENTRY = OCTET_LENGTH(NUMBER_BYTES) || ':' || NUMBER_BYTES || COALESCE(AMOUNT, '') || ';';"
    "    IF (PACKED + OCTET_LENGTH(ENTRY) > 32000) THEN"
    "    BEGIN"
    "     AMOUNT = NULL;"
    "     SUSPEND;"
    "     ACCOUNTS = '';"
    "     PACKED = 0;"
    "    END"
    "    ACCOUNTS = ACCOUNTS || ENTRY;"
    "    PACKED = PACKED + OCTET_LENGTH(ENTRY);"
    "   END"
    "  AMOUNT = NULL;"
    "  IF (PACKED > 0) THEN SUSPEND;"
    "  ACCOUNTS = NULL;" VELMORA_ACCOUNTS_TOTAL;

#undef VELMORA_ACCOUNTS_PARAMS
#undef VELMORA_ACCOUNTS_DECLARATIONS
#undef VELMORA_ACCOUNTS_CHECK
#undef VELMORA_ACCOUNTS_SELECT
#undef VELMORA_ACCOUNTS_TOTAL
// clang-format on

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
    QVector<Account> accounts;
    QString totalText;
    double total = 0;
};

// The values bound to Sql, in order.
QVector<QVariant> params(const QString &period, const QString &code);

// The accounts and the total from the rows of Sql, each value as text
// (a null QString for NULL).
Result fromRows(const QVector<QVector<QString>> &rows);
// The same from the rows of PackedSql, OCTETS one character per byte.
Result fromPackedRows(const QVector<QVector<QString>> &rows);

} // namespace AccountBreakdown
