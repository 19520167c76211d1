/*
 * Runs the two statements behind the detail window, accounts of a class and twelve months of a
 * class, against Firebird databases built for each test. A test creates a ledger, fills it, writes
 * the connection settings and only then runs its first query, because the connection is opened on
 * demand. The helpers accounts() and twelveMonths() run each view through the client API and
 * through Qt's driver and compare the texts; firstValue() fetches independent sums to hold them
 * against. Other tests cover character sets, extreme amounts, errors, a lost server, the number of
 * round trips and that the data stays unchanged.
 */
#include "accountbreakdown.h"
#include "classdetailquery.h"
#include "datamodules.h"
#include "frndatamod.h"
#include "monthlyquery.h"
#include "monthlysum.h"
#include "privateserver.h"
#include "roundtripproxy.h"
#include "sqlconnection.h"
#include "sqldataset.h"
#include "testledger.h"
#include "twelvemonths.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Rounds to whole cents so that amounts held as doubles can be added and compared exactly.
// Truncating would not do: 0.29 * 100.0 comes out just under 29, and llround() brings it back to
// 29.
qint64 cents(double amount)
{
    return std::llround(amount * 100.0);
}

// The schema and rows that trip a comparison: dates blank-padded, cut
// short, with one-digit months; codes with blanks; NULL and negative
// amounts; entries either side of a year's end.
void fillAwkwardLedger(TestLedger *ledger, const QString &dateType, const QString &codeType, bool *ok)
{
    *ok = false;
    // QVERIFY2 returns from this helper only, not from the test that called it. ok therefore stays
    // false until the last statement, and the caller has to check it before going on.
    const QString schema = QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE %1, ACC_NO %2, R_AMOUNT NUMERIC(15,2));"
                                          "CREATE INDEX ACC_MAST_DATE ON ACC_MAST (ACC_DATE);")
                               .arg(dateType, codeType);
    QVERIFY2(ledger->create(schema), qPrintable(ledger->lastOutput()));
    // Takes the width out of the type's text: "VARCHAR(16)" gives "16)" after the bracket, then 16
    // without its last character. A type written without a width would give 0 and cut every value
    // to nothing.
    const int dateWidth = dateType.section(QLatin1Char('('), 1).chopped(1).toInt();
    const int codeWidth = codeType.section(QLatin1Char('('), 1).chopped(1).toInt();
    const QStringList dates = {"2024/03/05", "2024/03/31", "2024/03",    "2024/3",   "2024/3 ",
                               "2024/3/05",  "2024/ 3/01", "2024/03 ",   "2024/031", "2024/12/01",
                               "2024/12",    "2025/01/02", "2025/1/02",  "2025/01 ", "2024/1",
                               "2024/10/1",  "2024/4/30",  "2024/04/01", ""};
    // Each of the 19 dates is paired with each of these 11 codes, which makes 209 rows.
    const QStringList codes = {"4101", "4102", "4101 ", "4", "5", "5101", "6x", " 7", "", "41", "8"};
    QStringList inserts;
    int n = 0;
    for (const QString &date : dates) {
        for (const QString &code : codes) {
            ++n;
            // Every seventh amount is NULL and the others change sign with n: n = 1 gives -100.25
            // + 3.01 = -97.24, n = 2 gives 6.02. The growing n * 3.01 keeps the rows of one
            // account from being mere repeats.
            const QString amount = n % 7 == 0 ? QStringLiteral("NULL")
                                              : QString::number((n % 5 - 2) * 100.25 + n * 3.01, 'f', 2);
            // Cut to the column's width, since Firebird refuses longer text: in a CHAR(7) column
            // "2024/03/05" goes in as "2024/03", and in a CHAR(1) column "4101" goes in as "4".
            inserts << QStringLiteral("INSERT INTO ACC_MAST VALUES ('%1', '%2', %3);")
                           .arg(date.left(dateWidth), code.left(codeWidth), amount);
        }
    }
    // An account whose only entry has no amount, and a NULL date.
    inserts << QStringLiteral("INSERT INTO ACC_MAST VALUES ('%1', '%2', NULL);")
                   .arg(QStringLiteral("2024/03/07").left(dateWidth), QStringLiteral("4999").left(codeWidth))
            << QStringLiteral("INSERT INTO ACC_MAST VALUES (NULL, '4', 1);");
    QVERIFY2(ledger->run(inserts.join(QLatin1Char('\n'))), qPrintable(ledger->lastOutput()));
    *ok = true;
}

} // namespace

// The statements behind the detail window, on real Firebird: the accounts
// must add up to exactly what the Query shows for the class, and each of
// the twelve months must be what a Query for that month would show. Each
// case runs both ways the window can take: Firebird's client API, and Qt's
// driver where that is out of reach.
class TestClassDetailQueries : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void periods_data();
    void periods();
    void accountsAddUpToTheQuerysTotal_data();
    void accountsAddUpToTheQuerysTotal();
    void twelveMonthsAreTwelveQueries_data();
    void twelveMonthsAreTwelveQueries();
    void textTheColumnsCannotHoldMatchesNothing();
    void bytesOutsideTheColumnsCharacterSetAreListed();
    void accountNumberOfAnyLengthIsListed();
    void accountNumbersReadWholeInAnyConnectionCharacterSet_data();
    void accountNumbersReadWholeInAnyConnectionCharacterSet();
    void databaseErrorIsReported();
    void viewsSurviveTheLedgersExtremes();
    void lostConnectionIsReportedAndReconnects();
    void nothingIsWritten();
    void roundTripsOfEachView_data();
    void roundTripsOfEachView();

private:
    // The first column of the first row as text, used as an independent answer to compare with. No
    // row and a NULL both give a null string; a failed statement is logged and gives "error",
    // which equals no amount.
    QString firstValue(const QString &sql, const QVector<QVariant> &params);
    // Both ways; they must agree, and the client API must not have fallen
    // back to the driver.
    void accounts(const QString &period, const QString &code, AccountBreakdown::Result *result);
    // The same double run for the twelve months. A failed check in either helper returns only from
    // the helper, so callers test QTest::currentTestFailed() before they use the result.
    void twelveMonths(const QString &period, const QString &code, QVector<TwelveMonths::Month> *months);

    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<TDataModPub> m_module;
    std::unique_ptr<SqlDataSet> m_dataSet;
    // Goes through the client API first and counts in fallbacks() how often it had to turn to the
    // driver.
    std::unique_ptr<ClassDetailQuery> m_detail;
    // Held to Qt's driver, as the second opinion for the same question.
    std::unique_ptr<ClassDetailQuery> m_driverDetail;
};

void TestClassDetailQueries::init()
{
    // No database exists yet after this; each test that needs one creates it with its own schema.
    m_ledger = std::make_unique<TestLedger>();
    m_module = std::make_unique<TDataModPub>();
    m_dataSet = std::make_unique<SqlDataSet>();
    // The data set and both detail queries name the same connection, the module's SQLConnection1,
    // which is why the module is made before them and why the tests can count its openings for all
    // of them.
    m_dataSet->setSqlConnection(QStringLiteral("DataModPub.SQLConnection1"));
    m_detail = std::make_unique<ClassDetailQuery>(QStringLiteral("DataModPub.SQLConnection1"));
    m_driverDetail = std::make_unique<ClassDetailQuery>(QStringLiteral("DataModPub.SQLConnection1"));
    m_driverDetail->setDriverOnly(true);
}

void TestClassDetailQueries::cleanup()
{
    // The reverse of init(): the users of the connection go before the module that owns it, and
    // the ledger goes last, when nothing made here can still be connected to its database.
    m_driverDetail.reset();
    m_detail.reset();
    m_dataSet.reset();
    m_module.reset();
    m_ledger.reset();
}

QString TestClassDetailQueries::firstValue(const QString &sql, const QVector<QVariant> &params)
{
    QVector<SqlDataSet::Row> rows;
    if (!m_dataSet->execute(sql, params, &rows)) {
        qWarning("%s", qPrintable(m_dataSet->lastError()));
        return QStringLiteral("error");
    }
    // NULL and no row are deliberately not told apart: a sum over no entries and a sum over NULL
    // amounts both count as no amount.
    return rows.isEmpty() || rows.first().value(0).isNull() ? QString() : rows.first().value(0).toString();
}

void TestClassDetailQueries::accounts(const QString &period, const QString &code, AccountBreakdown::Result *result)
{
    // The helper is called in loops, so the message has to say which period and code failed.
    const QString where = QStringLiteral("period '%1' code '%2'").arg(period, code);
    QString error;
    QVERIFY2(m_detail->accounts(period, code, result, &error), qPrintable(where + error));
    // Had the client API fallen back, both results would come from the driver and their agreement
    // would prove nothing.
    QCOMPARE(m_detail->fallbacks(), 0);
    AccountBreakdown::Result viaDriver;
    QVERIFY2(m_driverDetail->accounts(period, code, &viaDriver, &error), qPrintable(where + error));
    QCOMPARE(result->totalText, viaDriver.totalText);
    // The sizes are compared first, as the loop reads both lists with the same index. Since it
    // goes by position, both ways must also agree on the order of accounts with equal amounts.
    QCOMPARE(result->accounts.size(), viaDriver.accounts.size());
    for (int i = 0; i < result->accounts.size(); ++i) {
        QCOMPARE(result->accounts.at(i).number, viaDriver.accounts.at(i).number);
        QCOMPARE(result->accounts.at(i).amountText, viaDriver.accounts.at(i).amountText);
    }
}

void TestClassDetailQueries::twelveMonths(const QString &period, const QString &code,
                                          QVector<TwelveMonths::Month> *months)
{
    const QString where = QStringLiteral("period '%1' code '%2'").arg(period, code);
    QString error;
    QVERIFY2(m_detail->twelveMonths(period, code, months, &error), qPrintable(where + error));
    QCOMPARE(m_detail->fallbacks(), 0);
    QVector<TwelveMonths::Month> viaDriver;
    QVERIFY2(m_driverDetail->twelveMonths(period, code, &viaDriver, &error), qPrintable(where + error));
    // As in accounts(), equal sizes keep the index valid in both lists. The texts are compared,
    // not the doubles, so that every digit counts.
    QCOMPARE(months->size(), viaDriver.size());
    for (int i = 0; i < months->size(); ++i) {
        QCOMPARE(months->at(i).period, viaDriver.at(i).period);
        QCOMPARE(months->at(i).amountText, viaDriver.at(i).amountText);
    }
}

void TestClassDetailQueries::periods_data()
{
    QTest::addColumn<QString>("queried");
    QTest::addColumn<QStringList>("expected");
    // The list ends with the month asked for and starts eleven months earlier: from 2025/03 back
    // to 2024/04.
    QTest::newRow("two-digit month, across a year's end")
        << "2025/03" << QStringList{"2024/04", "2024/05", "2024/06", "2024/07", "2024/08", "2024/09",
                                    "2024/10", "2024/11", "2024/12", "2025/01", "2025/02", "2025/03"};
    // Dates are matched as text, so the months must be written the way the typed one is: "2025/3"
    // leads to "2024/4", not "2024/04". October to December have two digits either way.
    QTest::newRow("one-digit month keeps one digit")
        << "2025/3" << QStringList{"2024/4",  "2024/5",  "2024/6",  "2024/7", "2024/8", "2024/9",
                                   "2024/10", "2024/11", "2024/12", "2025/1", "2025/2", "2025/3"};
    QTest::newRow("December stays in its year")
        << "2024/12" << QStringList{"2024/01", "2024/02", "2024/03", "2024/04", "2024/05", "2024/06",
                                    "2024/07", "2024/08", "2024/09", "2024/10", "2024/11", "2024/12"};
    // The year before 1000 is 999, written "0999" to keep the four digits that were typed.
    QTest::newRow("year keeps its digits")
        << "1000/01" << QStringList{"0999/02", "0999/03", "0999/04", "0999/05", "0999/06", "0999/07",
                                    "0999/08", "0999/09", "0999/10", "0999/11", "0999/12", "1000/01"};
    // Counting back stops at year 0, so the list is shorter than twelve; code that uses it must go
    // by its size.
    QTest::newRow("nothing before year 0") << "0/3" << QStringList{"0/1", "0/2", "0/3"};
    // Years as large as a 64-bit number holds count back without
    // overflowing; a longer one is no year to count from.
    QStringList largest;
    for (int month = 1; month <= 12; ++month)
        largest << QStringLiteral("9223372036854775806/%1").arg(month, 2, 10, QLatin1Char('0'));
    // The year is the largest a signed 64-bit number holds. Its January needs February to December
    // of the year before, so the first entry, that year's January, is dropped and the queried
    // month added at the end: twelve again.
    largest = largest.mid(1) << QStringLiteral("9223372036854775807/01");
    QTest::newRow("the largest year") << "9223372036854775807/01" << largest;
    QTest::newRow("a year of twenty digits") << "99999999999999999999/03" << QStringList{"99999999999999999999/03"};
    // Not a year and a month: only the period as typed.
    for (const char *typed : {"2025/13", "2025/00", "2025/0", "2025/ 3", "2025/3 ", "2025/", "/03", "abc/03", "20 5/03",
                              "２０２５/03", "2025/٣"})
        QTest::newRow(typed) << QString::fromUtf8(typed) << QStringList{QString::fromUtf8(typed)};
}

void TestClassDetailQueries::periods()
{
    QFETCH(QString, queried);
    QFETCH(QStringList, expected);
    QCOMPARE(TwelveMonths::periods(queried), expected);
}

void TestClassDetailQueries::accountsAddUpToTheQuerysTotal_data()
{
    QTest::addColumn<QString>("dateType");
    QTest::addColumn<QString>("codeType");
    // VARCHAR keeps the blanks at the end of a value as they were inserted, while CHAR pads every
    // value to its full width. The statements have to match periods and codes under both.
    QTest::newRow("VARCHAR") << "VARCHAR(16)"
                             << "VARCHAR(8)";
    QTest::newRow("CHAR") << "CHAR(16)"
                          << "CHAR(6)";
    // The narrowest columns: a date is cut to its year and month, and an account number to a
    // single character, so that many entries fall into one account.
    QTest::newRow("CHAR(7), CHAR(1)") << "CHAR(7)"
                                      << "CHAR(1)";
}

void TestClassDetailQueries::accountsAddUpToTheQuerysTotal()
{
    QFETCH(QString, dateType);
    QFETCH(QString, codeType);
    bool filled = false;
    fillAwkwardLedger(m_ledger.get(), dateType, codeType, &filled);
    QVERIFY(filled);
    m_ledger->writeConfig();

    int accountsSeen = 0;
    for (const QString &period : {"2024/03", "2024/3", "2024/3 ", "2024/ 3", "2024/12", "2025/01", "2024/"}) {
        // A blank and an empty code are asked for as well, since the ledger holds numbers that are
        // empty or begin with a blank.
        for (const QString &code : {"4", "5", "6", "7", " ", ""}) {
            const QString where = QStringLiteral("period '%1' code '%2'").arg(period, code);
            AccountBreakdown::Result result;
            accounts(period, code, &result);
            if (QTest::currentTestFailed())
                return;

            // The total is the Query's own sum, to the last digit.
            QCOMPARE(result.totalText, firstValue(QLatin1String(MonthlySum::Sql), MonthlySum::params(period, code)));
            // The accounts add up to it, and each is the plain sum of its
            // own rows.
            qint64 sum = 0;
            for (int i = 0; i < result.accounts.size(); ++i) {
                const AccountBreakdown::Account &account = result.accounts.at(i);
                // Added in whole cents, so that the comparison with the total after the loop is
                // exact and no rounding error of doubles builds up.
                sum += cents(account.amount);
                // SQL compares texts without regard to blanks at the end, so "4101" and "4101 "
                // are one account here. The view must have put them together too, or its amount
                // would differ from this sum.
                const QString plain = firstValue(
                    QStringLiteral("SELECT SUM(R_AMOUNT) FROM ACC_MAST WHERE SUBSTRING(ACC_DATE FROM 1 FOR 7) = ?"
                                   " AND ACC_NO = ?"),
                    {period, account.number});
                QVERIFY2(cents(MonthlyQuery::amountFromText(plain)) == cents(account.amount),
                         qPrintable(where
                                    + QStringLiteral(" account '%1': %2, plain %3")
                                          .arg(account.number, account.amountText, plain)));
                // A code of blanks alone trims to an empty text, with which every number starts,
                // so for " " and "" this check always holds and the sums carry the proof.
                QVERIFY2(account.number.startsWith(code.trimmed()), qPrintable(where + account.number));
                // Largest magnitude first.
                if (i > 0)
                    QVERIFY2(std::fabs(result.accounts.at(i - 1).amount) >= std::fabs(account.amount),
                             qPrintable(where));
            }
            // Catches an account that is missing from the list or listed twice, which the sums of
            // the single accounts cannot show.
            QVERIFY2(sum == cents(result.total),
                     qPrintable(where + QStringLiteral(": accounts %1, total %2").arg(sum).arg(result.totalText)));
            accountsSeen += result.accounts.size();
        }
    }
    // The cases are not all empty months.
    QVERIFY(accountsSeen > 20);
}

void TestClassDetailQueries::twelveMonthsAreTwelveQueries_data()
{
    QTest::addColumn<QString>("dateType");
    QTest::addColumn<QString>("period");
    QTest::newRow("VARCHAR, two-digit month") << "VARCHAR(16)"
                                              << "2025/01";
    QTest::newRow("VARCHAR, one-digit month") << "VARCHAR(16)"
                                              << "2025/1";
    QTest::newRow("CHAR, two-digit month") << "CHAR(16)"
                                           << "2025/01";
    QTest::newRow("CHAR, one-digit month") << "CHAR(16)"
                                           << "2025/1";
    QTest::newRow("CHAR(7), one-digit month") << "CHAR(7)"
                                              << "2025/1";
    // The blank at the end makes this no year and month, so periods() returns it alone and a
    // single month is compared instead of twelve.
    QTest::newRow("typed with a blank") << "VARCHAR(16)"
                                        << "2024/3 ";
}

void TestClassDetailQueries::twelveMonthsAreTwelveQueries()
{
    QFETCH(QString, dateType);
    QFETCH(QString, period);
    bool filled = false;
    fillAwkwardLedger(m_ledger.get(), dateType, QStringLiteral("VARCHAR(8)"), &filled);
    QVERIFY(filled);
    m_ledger->writeConfig();

    // Counts the months that have an amount. Without it, a view that found nothing could agree
    // with queries that found nothing, and the test would pass.
    int nonEmpty = 0;
    for (const QString &code : {"4", "5", " "}) {
        QVector<TwelveMonths::Month> months;
        twelveMonths(period, code, &months);
        if (QTest::currentTestFailed())
            return;
        // The view must return its months in the order of periods(), whose lists have a test of
        // their own that needs no ledger rows.
        const QStringList expected = TwelveMonths::periods(period);
        QCOMPARE(months.size(), expected.size());
        for (int i = 0; i < months.size(); ++i) {
            QCOMPARE(months.at(i).period, expected.at(i));
            // What the Query itself gives for that month.
            QCOMPARE(months.at(i).amountText,
                     firstValue(QLatin1String(MonthlySum::Sql), MonthlySum::params(expected.at(i), code)));
            // The bool adds 1 for a month with an amount and 0 for one without.
            nonEmpty += !months.at(i).amountText.isEmpty();
        }
    }
    QVERIFY(nonEmpty >= 3);
}

void TestClassDetailQueries::textTheColumnsCannotHoldMatchesNothing()
{
    // Korean has no code in ISO8859_1, and a period longer than the
    // column cannot be one of its values: no match, no error. An account
    // number with a letter of that character set comes back as it is.
    QVERIFY2(m_ledger->create(QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE CHAR(7) CHARACTER SET ISO8859_1,"
                                             " ACC_NO VARCHAR(8) CHARACTER SET ISO8859_1, R_AMOUNT NUMERIC(15,2));")),
             qPrintable(m_ledger->lastOutput()));
    // The larger amount belongs to 4101, so the number with the accented letter is expected
    // second, and the class adds up to 10 + 2.5 = 12.50.
    QVERIFY(m_ledger->run(QStringLiteral("INSERT INTO ACC_MAST VALUES ('2024/03', '4101', 10);"
                                         "INSERT INTO ACC_MAST VALUES ('2024/03', '4é01', 2.5);")));
    m_ledger->writeConfig();

    for (const QString &period : {QStringLiteral("2024/0한"), QStringLiteral("2024/03/"), QStringLiteral("2024/03")}) {
        for (const QString &code : {QStringLiteral("4"), QStringLiteral("한")}) {
            // Of the six combinations only this one can match. The others hold a Korean letter in
            // the period or the code, or have a period of eight characters for a column of seven.
            const bool matches = period == QLatin1String("2024/03") && code == QLatin1String("4");
            AccountBreakdown::Result result;
            accounts(period, code, &result);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(result.accounts.size(), matches ? 2 : 0);
            QCOMPARE(result.totalText, matches ? QStringLiteral("12.50") : QString());
            if (matches)
                QCOMPARE(result.accounts.at(1).number, QStringLiteral("4é01"));
            QVector<TwelveMonths::Month> months;
            twelveMonths(period, code, &months);
            if (QTest::currentTestFailed())
                return;
            // Without a match the months are still listed, only without amounts. The last one is
            // the period asked for, whether the list holds twelve or just the text as typed.
            QVERIFY(!months.isEmpty());
            QCOMPARE(months.last().amountText, matches ? QStringLiteral("12.50") : QString());
        }
    }
}

void TestClassDetailQueries::bytesOutsideTheColumnsCharacterSetAreListed()
{
    // A column of character set NONE holding a Latin-1 byte, which is not
    // UTF-8: the account is still listed with its amount, through the
    // client API, beside the others.
    QVERIFY2(m_ledger->create(QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10) CHARACTER SET NONE,"
                                             " ACC_NO VARCHAR(8) CHARACTER SET NONE, R_AMOUNT NUMERIC(15,2));")),
             qPrintable(m_ledger->lastOutput()));
    // ASCII_CHAR(233) puts the single byte E9 between "4" and "01". The pieces beside it are cast
    // to NONE so that joining them involves no conversion to another character set.
    QVERIFY2(m_ledger->run(
                 QStringLiteral("INSERT INTO ACC_MAST VALUES ('2024/03/01', '4101', 10);"
                                "INSERT INTO ACC_MAST VALUES ('2024/03/02', CAST('4' AS VARCHAR(1) CHARACTER SET NONE)"
                                " || ASCII_CHAR(233) || CAST('01' AS VARCHAR(2) CHARACTER SET NONE), 2.5);"
                                "INSERT INTO ACC_MAST VALUES ('2024/03/03', '4102', 1);")),
             qPrintable(m_ledger->lastOutput()));
    m_ledger->writeConfig();
    AccountBreakdown::Result result;
    QString error;
    // Asked directly and not through accounts(), so this test makes no demand on what the driver
    // returns for such a byte.
    QVERIFY2(m_detail->accounts(QStringLiteral("2024/03"), QStringLiteral("4"), &result, &error), qPrintable(error));
    QCOMPARE(m_detail->fallbacks(), 0);
    QCOMPARE(result.totalText, QStringLiteral("13.50"));
    QCOMPARE(result.accounts.size(), 3);
    QCOMPARE(result.accounts.at(0).number, QStringLiteral("4101"));
    // Only the two ends of the number are fixed here; how the byte between them is shown is left
    // open.
    QVERIFY(result.accounts.at(1).number.startsWith(QLatin1Char('4')));
    QVERIFY(result.accounts.at(1).number.endsWith(QLatin1String("01")));
    QCOMPARE(result.accounts.at(1).amountText, QStringLiteral("2.50"));
    QCOMPARE(result.accounts.at(2).number, QStringLiteral("4102"));
}

void TestClassDetailQueries::accountNumberOfAnyLengthIsListed()
{
    // A number of 31,996 characters, as long as a column can hold, is
    // listed whole beside a short one. (NONE, so that the connection's
    // character set, UNICODE_FSS with Qt 5, holds it too.)
    QVERIFY2(m_ledger->create(QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10),"
                                             " ACC_NO VARCHAR(32000) CHARACTER SET NONE, R_AMOUNT NUMERIC(15,2));")),
             qPrintable(m_ledger->lastOutput()));
    // One digit and 31,995 letters make the 31,996 characters that RPAD builds in the database
    // below.
    const QString longNumber = QStringLiteral("4") + QString(31995, QLatin1Char('x'));
    // The server pads the number itself, which keeps the script short. The casts to NONE give
    // RPAD's texts the character set of the column.
    QVERIFY2(
        m_ledger->run(QStringLiteral("INSERT INTO ACC_MAST VALUES ('2024/03/01', RPAD(CAST('4' AS VARCHAR(1)"
                                     " CHARACTER SET NONE), 31996, CAST('x' AS VARCHAR(1) CHARACTER SET NONE)), 1);"
                                     "INSERT INTO ACC_MAST VALUES ('2024/03/02', '4101', 2);")),
        qPrintable(m_ledger->lastOutput()));
    m_ledger->writeConfig();
    AccountBreakdown::Result result;
    QString error;
    QVERIFY2(m_detail->accounts(QStringLiteral("2024/03"), QStringLiteral("4"), &result, &error), qPrintable(error));
    QCOMPARE(m_detail->fallbacks(), 0);
    QCOMPARE(result.accounts.size(), 2);
    // Sorted by amount: 4101 has 2 and comes before the long number with 1. The total of 3.00
    // shows that both were counted.
    QCOMPARE(result.accounts.at(0).number, QStringLiteral("4101"));
    QCOMPARE(result.accounts.at(1).number, longNumber);
    QCOMPARE(result.totalText, QStringLiteral("3.00"));
}

void TestClassDetailQueries::accountNumbersReadWholeInAnyConnectionCharacterSet_data()
{
    QTest::addColumn<QString>("serverCharSet");
    // Writes the ServerCharSet entry with nothing after the equals sign.
    QTest::newRow("none asked") << QString();
    QTest::newRow("BIG_5") << QStringLiteral("BIG_5");
    QTest::newRow("UTF8") << QStringLiteral("UTF8");
}

void TestClassDetailQueries::accountNumbersReadWholeInAnyConnectionCharacterSet()
{
    QFETCH(QString, serverCharSet);
    // A Big5 ledger whose account numbers are not all digits, read through
    // a connection in the character set asked for (Qt 5's driver connects
    // in it; Qt 6's always in UTF8).
    QVERIFY2(m_ledger->create(QLatin1String(TestLedger::DefaultSchema), QStringLiteral("BIG_5")),
             qPrintable(m_ledger->lastOutput()));
    // The first number mixes a digit with two Chinese characters, each two bytes in Big5 and three
    // in UTF-8. A buffer sized for one encoding and filled in the other would cut it short.
    QVERIFY2(m_ledger->run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4營業', 12.5);"
                                          "INSERT INTO ACC_MAST VALUES (2, '2024/03/02', '4101', 2);")),
             qPrintable(m_ledger->lastOutput()));
    // Written by hand instead of with writeConfig(), because the case needs its own ServerCharSet
    // line.
    m_ledger->writeFile(QStringLiteral("dbxconnections.ini"),
                        "[Quandor]\nDriverName=Interbase\nDatabase=" + m_ledger->databasePath().toUtf8()
                            + "\nUser_Name=sysdba\nPassword=" + m_ledger->password().toUtf8()
                            + "\nServerCharSet=" + serverCharSet.toUtf8() + "\n");
    // The section that DriverName=Interbase in the connections file refers to.
    m_ledger->writeFile(QStringLiteral("dbxdrivers.ini"),
                        "[Interbase]\nGetDriverFunc=getSQLDriverINTERBASE\nLibraryName=dbexpint.dll\n"
                        "VendorLib=gds32.dll\n");
    // Comes after both files are written and before the first query, which opens the connection
    // with these settings.
    m_ledger->useConfig();

    AccountBreakdown::Result result;
    // Through the helper, so that the client API and the driver must both read the Chinese number
    // whole.
    accounts(QStringLiteral("2024/03"), QStringLiteral("4"), &result);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result.accounts.size(), 2);
    QCOMPARE(result.accounts.at(0).number, QStringLiteral("4營業"));
    QCOMPARE(result.accounts.at(0).amountText, QStringLiteral("12.50"));
    QCOMPARE(result.accounts.at(1).number, QStringLiteral("4101"));
    QCOMPARE(result.totalText, QStringLiteral("14.50"));
}

void TestClassDetailQueries::viewsSurviveTheLedgersExtremes()
{
    // Class 4 in March holds the smallest NUMERIC(18,2), whose magnitude
    // does not fit the type though the class's sum does, and an account
    // number whose bytes are no Big5 text; February's sum of class 4 is
    // too large for the type.
    QVERIFY2(m_ledger->create(QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10),"
                                             " ACC_NO VARCHAR(8) CHARACTER SET BIG_5, R_AMOUNT NUMERIC(18,2));")),
             qPrintable(m_ledger->lastOutput()));
    // Bytes 34 FF 30 31 are "4", a byte that is no character, and "01". They are cast by way of
    // OCTETS, plain bytes, so that the text can get into a Big5 column at all.
    QVERIFY2(m_ledger->run(QStringLiteral(
                 "INSERT INTO ACC_MAST VALUES ('2024/03/01', '4101', -92233720368547758.08);"
                 "INSERT INTO ACC_MAST VALUES ('2024/03/02', '4102', 5);"
                 "INSERT INTO ACC_MAST VALUES ('2024/03/03', CAST(x'34FF3031' AS VARCHAR(8) CHARACTER SET OCTETS), 7);"
                 "INSERT INTO ACC_MAST VALUES ('2024/03/04', '4營業', 1);"
                 "INSERT INTO ACC_MAST VALUES ('2024/02/01', '4101', 92233720368547758.07);"
                 "INSERT INTO ACC_MAST VALUES ('2024/02/02', '4102', 92233720368547758.07);"
                 "INSERT INTO ACC_MAST VALUES ('2024/01/02', '4102', 3);")),
             qPrintable(m_ledger->lastOutput()));
    m_ledger->writeConfig();
    const QString period = QStringLiteral("2024/03");
    const QString code = QStringLiteral("4");

    AccountBreakdown::Result result;
    QString error;
    // Sorting by magnitude is the trap here: the positive counterpart of -92233720368547758.08 is
    // one cent more than the type can hold, so taking the absolute value in that type would
    // overflow.
    QVERIFY2(m_detail->accounts(period, code, &result, &error), qPrintable(error));
    QCOMPARE(m_detail->fallbacks(), 0);
    QStringList rows;
    // Number and amount are compared as text: the amount has 19 digits, more than a double can
    // hold, so the cents would be lost in the double.
    for (const AccountBreakdown::Account &account : result.accounts)
        rows << account.number + QLatin1Char('|') + account.amountText;
    QCOMPARE(rows, (QStringList{"4101|-92233720368547758.08", "4\\xFF01|7.00", "4102|5.00", "4營業|1.00"}));
    // The Query's own sum for the class, to the cent.
    QCOMPARE(result.totalText, QStringLiteral("-92233720368547745.08"));
    // The sum fits although it starts from the smallest value: -92233720368547758.08 + 5 + 7 + 1 =
    // -92233720368547745.08.
    QCOMPARE(result.totalText, firstValue(QLatin1String(MonthlySum::Sql), MonthlySum::params(period, code)));

    QVector<TwelveMonths::Month> months;
    QVERIFY2(m_detail->twelveMonths(period, code, &months, &error), qPrintable(error));
    QCOMPARE(months.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const TwelveMonths::Month &month = months.at(i);
        // A month too large for the type is marked on its own and must not cost the other eleven
        // their amounts.
        QCOMPARE(month.overflowed, month.period == QLatin1String("2024/02"));
    }
    // The months run from 2023/04 to 2024/03, so index 10 is February, 9 is January and 11 is the
    // month asked for. The text of February is empty like that of a month without entries; only
    // overflowed tells the two apart.
    QCOMPARE(months.at(10).amountText, QString());
    QCOMPARE(months.at(9).amountText, QStringLiteral("3.00"));
    QCOMPARE(months.at(11).amountText, result.totalText);
}

void TestClassDetailQueries::databaseErrorIsReported()
{
    // A ledger without R_AMOUNT: the client API cannot prepare either
    // statement, Qt's driver is asked in its place and fails too, with the
    // database's message naming the column.
    QVERIFY(m_ledger->create(QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8));")));
    // The missing column goes unnoticed until a statement names it, so the settings and the
    // connection are in order and the error can only come from the statements.
    m_ledger->writeConfig();
    AccountBreakdown::Result result;
    QString error;
    QVERIFY(!m_detail->accounts(QStringLiteral("2024/03"), QStringLiteral("4"), &result, &error));
    QVERIFY2(error.contains(QLatin1String("R_AMOUNT")), qPrintable(error));
    QVector<TwelveMonths::Month> months;
    // Emptied so that the message checked below must come from the second call and is not left
    // over from the first.
    error.clear();
    QVERIFY(!m_detail->twelveMonths(QStringLiteral("2024/03"), QStringLiteral("4"), &months, &error));
    QVERIFY2(error.contains(QLatin1String("R_AMOUNT")), qPrintable(error));
    // One fallback for each of the two views: a statement that fails to prepare is worth a second
    // try through the driver, unlike a lost connection.
    QCOMPARE(m_detail->fallbacks(), 2);
    // A failure leaves the results empty, so the caller has nothing half-filled to show.
    QVERIFY(result.accounts.isEmpty() && result.totalText.isNull() && months.isEmpty());
}

void TestClassDetailQueries::lostConnectionIsReportedAndReconnects()
{
    // A server of the test's own, since it is killed and started again while the connection is
    // open.
    PrivateServer server;
    QVERIFY2(server.start(), qPrintable(server.lastOutput()));
    const QString database = server.folder() + QStringLiteral("/ledger.fdb");
    QVERIFY2(server.createDatabase(database, QLatin1String(TestLedger::DefaultSchema)),
             qPrintable(server.lastOutput()));
    QVERIFY(server.run(database, QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);")));
    // The settings point to the private server with its own password, not to the database that
    // m_ledger could create.
    m_ledger->writeConfig(server.databaseUrl(database), QStringLiteral("SYSDBA"), server.password());
    SqlConnection *connection = m_module->SQLConnection1;
    AccountBreakdown::Result result;
    QVector<TwelveMonths::Month> months;
    QString error;
    // A successful run first, so that there is an open connection with a prepared statement to
    // lose. It also fills result with account 4101.
    QVERIFY2(m_detail->accounts(QStringLiteral("2024/03"), QStringLiteral("4"), &result, &error), qPrintable(error));

    // Gone with both statements prepared: one message, no second attempt
    // through the driver, and the connection closed.
    QVERIFY2(server.kill(), qPrintable(server.lastOutput()));
    QVERIFY(!m_detail->accounts(QStringLiteral("2024/03"), QStringLiteral("4"), &result, &error));
    qInfo("after the server was killed: %s", qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("connection")), qPrintable(error));
    // result still held the account of the first call, so the failed one must have emptied it: old
    // figures do not stay beside an error.
    QVERIFY(result.accounts.isEmpty());
    // The driver shares the server that is gone, so asking it would only fail a second time.
    QCOMPARE(m_detail->fallbacks(), 0);
    // A connection left open would be used again by the next view and fail there too; closed, it
    // is opened anew on demand.
    QVERIFY(!connection->isConnected());

    // Back again: the next view connects afresh and prepares again.
    QVERIFY2(server.start(), qPrintable(server.lastOutput()));
    // The same ClassDetailQuery is used on purpose: it must let go of what it had prepared on the
    // old connection.
    QVERIFY2(m_detail->twelveMonths(QStringLiteral("2024/03"), QStringLiteral("4"), &months, &error),
             qPrintable(error));
    QVERIFY2(m_detail->accounts(QStringLiteral("2024/03"), QStringLiteral("4"), &result, &error), qPrintable(error));
    QCOMPARE(months.last().amountText, QStringLiteral("10.00"));
    QCOMPARE(result.totalText, QStringLiteral("10.00"));
    QCOMPARE(m_detail->fallbacks(), 0);
    // Once at the start and once after the restart: both views after it share the second
    // connection.
    QCOMPARE(connection->openCount(), 2);
}

void TestClassDetailQueries::roundTripsOfEachView_data()
{
    QTest::addColumn<int>("accountsInMonth");
    QTest::addColumn<int>("accountTrips");
    // Firebird 3's client asks for 1,000 rows at a time whatever their
    // width, and for the next 1,000 when half of a request is still to
    // come, before it sees the end: n rows take one round trip, and one
    // more for each of rows 500, 1,500, 2,500 ... there is. The view has a
    // row per account and the total. The twelve months are always one.
    QTest::newRow("two accounts") << 2 << 1;
    // 498 accounts and the total make 499 rows, which stop just short of row 500.
    QTest::newRow("498 accounts") << 498 << 1;
    // One account more makes the total row 500, which brings the second round trip. The next two
    // cases do the same around row 1,500.
    QTest::newRow("499 accounts") << 499 << 2;
    QTest::newRow("1,498 accounts") << 1498 << 2;
    QTest::newRow("1,499 accounts") << 1499 << 3;
    QTest::newRow("2,000 accounts") << 2000 << 3;
    // 9,001 rows pass rows 500, 1,500 and so on up to 8,500. Those are nine further requests, and
    // with the first one ten.
    QTest::newRow("9,000 accounts") << 9000 << 10;
}

void TestClassDetailQueries::roundTripsOfEachView()
{
    // The account numbers have four digits after the 4, so a case can have at most 10,000
    // accounts.
    QFETCH(int, accountsInMonth);
    QFETCH(int, accountTrips);
    // Through a server, on a connection that is already open: what the
    // relay between them counts for each statement.
    PrivateServer server;
    QVERIFY2(server.start(), qPrintable(server.lastOutput()));
    const QString database = server.folder() + QStringLiteral("/ledger.fdb");
    QVERIFY2(
        server.createDatabase(database, QLatin1String(TestLedger::DefaultSchema)
                                            + QStringLiteral("CREATE INDEX ACC_MAST_DATE ON ACC_MAST (ACC_DATE);")),
        qPrintable(server.lastOutput()));
    // Account 4nnnn has nnnn + 1 in March 2024, the last one 5 more; 40001
    // has 7 in December 2023.
    QVERIFY2(
        server.run(database,
                   QStringLiteral("SET TERM ^;\n"
                                  "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                                  " WHILE (I < %1) DO BEGIN\n"
                                  "  INSERT INTO ACC_MAST VALUES (:I, '2024/03/01', '4' || LPAD(:I, 4, '0'), :I + 1);\n"
                                  "  I = I + 1;\n"
                                  " END\n"
                                  "END^\n"
                                  "SET TERM ;^\n"
                                  "INSERT INTO ACC_MAST VALUES (-1, '2024/03/02', '4%2', 5);"
                                  "INSERT INTO ACC_MAST VALUES (-2, '2023/12/02', '40001', 7);")
                       .arg(accountsInMonth)
                       .arg(accountsInMonth - 1, 4, 10, QLatin1Char('0'))),
        qPrintable(server.lastOutput()));
    // Stands between client and server: the settings below name the proxy's port, and the proxy
    // passes the traffic on to the server's.
    RoundTripProxy proxy(server.port());
    QVERIFY(proxy.start());
    m_ledger->writeConfig(QStringLiteral("127.0.0.1/%1:%2").arg(proxy.port()).arg(database), QStringLiteral("SYSDBA"),
                          server.password());
    // 1 + 2 + ... + n is n(n + 1) / 2, in cents, with 500 for the extra 5: two accounts give 300 +
    // 500 = 800. 100LL makes the product 64-bit; for 9,000 accounts it passes eight billion, too
    // much for an int.
    const qint64 expectedCents = 100LL * accountsInMonth * (accountsInMonth + 1) / 2 + 500;
    const QString period = QStringLiteral("2024/03");
    const QString code = QStringLiteral("4");

    // The Query's own statement opens the connection.
    QCOMPARE(cents(MonthlyQuery::amountFromText(
                 firstValue(QLatin1String(MonthlySum::Sql), MonthlySum::params(period, code)))),
             expectedCents);

    // The first run of each view prepares its statement; later runs reuse it.
    QVector<int> accountRuns;
    QVector<int> monthRuns;
    // Five runs separate the first, which still has to prepare, from the four that must all cost
    // the same.
    for (int run = 0; run < 5; ++run) {
        // Reset right before the view and read right after it, so that the count belongs to this
        // statement alone.
        proxy.resetRoundTrips();
        AccountBreakdown::Result accounts;
        QString error;
        QVERIFY2(m_detail->accounts(period, code, &accounts, &error), qPrintable(error));
        accountRuns << proxy.roundTrips();
        QCOMPARE(accounts.accounts.size(), accountsInMonth);
        QCOMPARE(cents(accounts.total), expectedCents);
        // The last account leads with n + 5, ahead of every other; account 40000, with 1, has the
        // least and closes the list.
        QCOMPARE(accounts.accounts.first().number,
                 QStringLiteral("4%1").arg(accountsInMonth - 1, 4, 10, QLatin1Char('0')));
        // Every account whole, across the batches they came in.
        qint64 accountCents = 0;
        for (const AccountBreakdown::Account &account : accounts.accounts)
            accountCents += cents(account.amount);
        QCOMPARE(accountCents, expectedCents);
        QCOMPARE(accounts.accounts.last().number, QStringLiteral("40000"));

        proxy.resetRoundTrips();
        QVector<TwelveMonths::Month> months;
        QVERIFY2(m_detail->twelveMonths(period, code, &months, &error), qPrintable(error));
        monthRuns << proxy.roundTrips();
        QCOMPARE(months.size(), 12);
        // Index 11 is 2024/03, so index 8 is 2023/12, where the only entry is the 7 of account
        // 40001.
        QCOMPARE(months.at(8).amountText, QStringLiteral("7.00"));
        QCOMPARE(cents(months.at(11).amount), expectedCents);
    }
    auto text = [](const QVector<int> &runs) {
        QStringList numbers;
        for (int trips : runs)
            numbers << QString::number(trips);
        return numbers.join(QLatin1Char(' '));
    };
    // Logged before the checks, so that a failing case still shows the counts of all five runs.
    qInfo("%d accounts, round trips of five runs: accounts %s, twelve months %s", accountsInMonth,
          qPrintable(text(accountRuns)), qPrintable(text(monthRuns)));
    QCOMPARE(m_detail->fallbacks(), 0);
    // With one connection in all, no count above includes the trips of logging in again.
    QCOMPARE(proxy.connections(), 1);
    QCOMPARE(m_module->SQLConnection1->openCount(), 1);
    // Every run after the first, which may also start the transaction
    // that is kept, prepares the statement and, for the accounts, looks
    // up the number's column once.
    QCOMPARE(accountRuns.mid(1), QVector<int>(4, accountTrips));
    QCOMPARE(monthRuns.mid(1), QVector<int>(4, 1));
    // Up to three trips more the first time: starting the transaction, preparing, and looking up
    // the column.
    QVERIFY(accountRuns.first() <= accountTrips + 3);
    // The accounts view runs first in each turn, which leaves the twelve months only their own
    // preparation to add to the single trip.
    QVERIFY(monthRuns.first() <= 2);
}

void TestClassDetailQueries::nothingIsWritten()
{
    bool filled = false;
    fillAwkwardLedger(m_ledger.get(), QStringLiteral("VARCHAR(16)"), QStringLiteral("VARCHAR(8)"), &filled);
    QVERIFY(filled);
    m_ledger->writeConfig();
    // Every row, and every table and procedure of the database.
    auto snapshot = [this] {
        QStringList parts;
        // LIST joins all rows into one text, which firstValue() can return. COALESCE is needed
        // because joining with a NULL gives NULL, and LIST leaves NULLs out, so such a row would
        // vanish from the snapshot. The inner ORDER BY gives both snapshots the same order.
        for (const char *sql :
             {"SELECT LIST(COALESCE(ACC_DATE, '-') || '|' || COALESCE(ACC_NO, '-') || '|' || COALESCE(R_AMOUNT, '-'), "
              "';')"
              " FROM (SELECT * FROM ACC_MAST ORDER BY ACC_DATE, ACC_NO, R_AMOUNT)",
              "SELECT LIST(TRIM(RDB$RELATION_NAME), ',') FROM RDB$RELATIONS", "SELECT COUNT(*) FROM RDB$PROCEDURES"})
            parts << firstValue(QLatin1String(sql), {});
        return parts;
    };
    const QStringList before = snapshot();
    // A failed statement would give "error" before and after and so compare equal; the length
    // shows that rows were really read.
    QVERIFY(before.first().size() > 100);
    // The last period closes a quote and adds a DELETE. It has to arrive as a plain value that
    // matches no date, leaving the table as it was.
    for (const QString &period : {"2024/03", "2024/3", "2025/01", "x'; DELETE FROM ACC_MAST; --"}) {
        AccountBreakdown::Result result;
        QVector<TwelveMonths::Month> months;
        accounts(period, QStringLiteral("4"), &result);
        twelveMonths(period, QStringLiteral("4"), &months);
        if (QTest::currentTestFailed())
            return;
    }
    // Taken after both views have run both ways for each period, so a change made by any of these
    // runs shows here.
    QCOMPARE(snapshot(), before);
}

// Needs no display, but does need an application object: Qt loads its SQL driver plugins only when
// one exists.
QTEST_GUILESS_MAIN(TestClassDetailQueries)
#include "tst_classdetailqueries.moc"
