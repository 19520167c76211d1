/*
 * Checks the ordering of accounts, the decoding of their numbers and the choice of the monthly
 * statement on literal input. Where a rule has many cases, a _data slot fills a table and its
 * partner slot runs once per row, reading the columns through QFETCH; the sorting test builds its
 * rows in place. Amounts stay text from input to result, because a double cannot hold the extremes
 * of NUMERIC(18,2) exactly. The statement is chosen from the server's version text alone.
 */
#include "accountbreakdown.h"
#include "monthlyquery.h"
#include "monthlysum.h"

#include <QtTest>

// The queries' pure parts: no window, no database.
class TestQueryParts : public QObject
{
    Q_OBJECT
private slots:
    void magnitudes_data();
    void magnitudes();
    void accountsLargestFirst();
    void numbersByTheirOwnBytes_data();
    void numbersByTheirOwnBytes();
    void rowByRowStatementForm_data();
    void rowByRowStatementForm();
};

void TestQueryParts::magnitudes_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("larger");
    // Exact texts compared as they are: the smallest NUMERIC(18,2) has a
    // magnitude no 64-bit number holds.
    QTest::newRow("smallest NUMERIC(18,2) above the largest") << "-92233720368547758.08"
                                                              << "92233720368547758.07" << true;
    QTest::newRow("sign does not count") << "-5.00"
                                         << "4.99" << true;
    // The comparison is strict: equal magnitudes are not larger, so ties can be told from real
    // differences.
    QTest::newRow("equal magnitudes") << "-5.00"
                                      << "5.00" << false;
    // As plain text "100.00" would sort before "99.99", so the whole digits have to be weighed by
    // their number first.
    QTest::newRow("more digits") << "100.00"
                                 << "99.99" << true;
    QTest::newRow("fraction decides") << "12.50"
                                      << "12.05" << true;
    // Fractions line up at the point: without it 15 would lose to 149, yet 1.50 is above 1.49.
    QTest::newRow("places differ") << "1.5"
                                   << "1.49" << true;
    // The longer text is the smaller amount here, 7 against 70, so leading zeros must not count as
    // digits.
    QTest::newRow("leading zeros") << "007.00"
                                   << "70.00" << false;
    // With the sign counted 0.01 would win; by magnitude it is 0.01 against 0.02.
    QTest::newRow("smaller") << "0.01"
                             << "-0.02" << false;
}

void TestQueryParts::magnitudes()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, larger);
    QCOMPARE(AccountBreakdown::largerMagnitude(a, b), larger);
}

void TestQueryParts::accountsLargestFirst()
{
    // Rows as the server gives them, in the order of their numbers: the
    // accounts come largest magnitude first, those without an amount last,
    // ties in the server's order; the row without a number is the total.
    const QVector<QVector<QString>> rows = {
        {"4101", "5.00"},
        {"4102", QString()},
        {"4103", "-92233720368547758.08"},
        {"4104", "-5.00"},
        {"4105", "12.50"},
        {"4106", QString()},
        {"4107  ", "5.00"},
        {QString(), "-92233720368547735.58"},
    };
    const AccountBreakdown::Result result = AccountBreakdown::fromRows(rows, -1);
    QStringList order;
    for (const AccountBreakdown::Account &account : result.accounts)
        order << account.number;
    // 4101, 4104 and 4107 tie at 5.00 and keep their input order, which takes a stable sort. The
    // blanks that pad "4107  " are gone, and the total's row is not among the accounts.
    QCOMPARE(order, (QStringList{"4103", "4105", "4101", "4104", "4107", "4102", "4106"}));
    // The total comes through digit for digit; its nineteen digits are more than a double keeps.
    QCOMPARE(result.totalText, QStringLiteral("-92233720368547735.58"));
    // Index 5 is 4102: a missing amount stays a null string, distinct from a zero.
    QVERIFY(result.accounts.at(5).amountText.isNull());
}

void TestQueryParts::numbersByTheirOwnBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("characterSet");
    QTest::addColumn<QString>("number");
    // Firebird's RDB$CHARACTER_SET_ID: 0 NONE, 4 UTF8, 21 ISO8859_1, 56 BIG_5.
    QTest::newRow("Big5") << QByteArray("4\xc0\xe7\xb7\x7e") << 56 << QStringLiteral("4營業");
    // An undecodable byte becomes visible text and the digits after it survive. The literal is
    // split because a hex escape would swallow the 01 as further hex digits.
    QTest::newRow("byte no Big5 character starts") << QByteArray("4\xff"
                                                                 "01")
                                                   << 56 << QStringLiteral("4\\xFF01");
    QTest::newRow("Big5 lead byte without its second") << QByteArray("41\xc0") << 56 << QStringLiteral("41\\xC0");
    QTest::newRow("UTF-8") << QByteArray("4\xe7\x87\x9f") << 4 << QStringLiteral("4營");
    QTest::newRow("Latin-1") << QByteArray("4\xe9"
                                           "01")
                             << 21 << QStringLiteral("4é01");
    QTest::newRow("NONE holding UTF-8") << QByteArray("4\xc3\xa9") << 0 << QStringLiteral("4é");
    // A lone 0xe9 is not valid UTF-8, so under NONE it is written out as an escape instead of
    // being taken for Latin-1's é.
    QTest::newRow("NONE holding Latin-1") << QByteArray("4\xe9"
                                                        "01")
                                          << 0 << QStringLiteral("4\\xE901");
    QTest::newRow("plain digits") << QByteArray("4101") << 56 << QStringLiteral("4101");
}

void TestQueryParts::numbersByTheirOwnBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, characterSet);
    QFETCH(QString, number);
    QCOMPARE(AccountBreakdown::decodeNumber(bytes, characterSet), number);
}

void TestQueryParts::rowByRowStatementForm_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("block");
    QTest::newRow("Firebird 3") << "LI-V3.0.11.33637 Firebird 3.0" << true;
    QTest::newRow("Firebird 2.5") << "WI-V2.5.9.27139 Firebird 2.5" << true;
    QTest::newRow("Firebird 2.1") << "WI-V2.1.7.18553 Firebird 2.1" << false;
    // 6.5 is above Firebird's 2.5 and still gets no block, so the version number alone cannot
    // decide.
    QTest::newRow("InterBase") << "WI-V6.5.0.28" << false;
    // A server that said nothing keeps the block the loop always used.
    QTest::newRow("no answer") << "" << true;
}

void TestQueryParts::rowByRowStatementForm()
{
    QFETCH(QString, version);
    QFETCH(bool, block);
    const char *sql = MonthlyQuery::rowByRowSql(version);
    // QCOMPARE compares C strings by content, not by address. The next check ties the flag to the
    // statement's own opening words, so swapped constants would fail too.
    QCOMPARE(sql, block ? MonthlySum::Sql : MonthlySum::PrefilteredSql);
    QCOMPARE(QByteArray(sql).startsWith("EXECUTE BLOCK"), block);
}

QTEST_APPLESS_MAIN(TestQueryParts)
#include "tst_queryparts.moc"
