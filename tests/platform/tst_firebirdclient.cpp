#include "firebirdclient.h"
#include "firebirdstatement.h"
#include "testledger.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QtTest>

// The checks at the edge of Firebird's client API: lengths that its types
// cannot hold, and status vectors read only as far as they may go.
class TestFirebirdClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void parameterLengths_data();
    void parameterLengths();
    void statusVectorIsReadWithinItsLength();

private:
    TestLedger m_ledger;
    isc_db_handle m_attachment = 0;
    isc_tr_handle m_transaction = 0;
};

void TestFirebirdClient::initTestCase()
{
    QVERIFY2(m_ledger.create(), qPrintable(m_ledger.lastOutput()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("client"));
    db.setDatabaseName(m_ledger.databasePath());
    db.setUserName(QStringLiteral("SYSDBA"));
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    QVERIFY(FirebirdClient::instance());
    QVERIFY(FirebirdClient::attachmentOf(db, &m_attachment));
    // The statements run in a read-only transaction of the test's own.
    static const char readOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
    struct
    {
        isc_db_handle *attachment;
        int length;
        const char *parameters;
    } block = {&m_attachment, int(sizeof readOnly), readOnly};
    ISC_STATUS_ARRAY status = {};
    QCOMPARE(FirebirdClient::instance()->startMultiple(status, &m_transaction, 1, &block), ISC_STATUS(0));
}

void TestFirebirdClient::cleanupTestCase()
{
    ISC_STATUS_ARRAY status = {};
    if (m_transaction)
        FirebirdClient::instance()->rollbackTransaction(status, &m_transaction);
    QSqlDatabase::database(QStringLiteral("client"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("client"));
}

void TestFirebirdClient::parameterLengths_data()
{
    QTest::addColumn<QString>("value");
    // The bytes the server saw, or -1 when the value is refused.
    QTest::addColumn<int>("seen");
    QTest::newRow("32,765 bytes, the longest VARCHAR") << QString(32765, QLatin1Char('a')) << 32765;
    QTest::newRow("10,000 Chinese characters, 30,000 bytes") << QString(10000, QChar(0x5E33)) << 30000;
    QTest::newRow("32,768 bytes, negative as a short") << QString(32768, QLatin1Char('a')) << -1;
    QTest::newRow("11,000 Chinese characters, 33,000 bytes") << QString(11000, QChar(0x5E33)) << -1;
    QTest::newRow("70,000 bytes, 4,464 as a short") << QString(70000, QLatin1Char('a')) << -1;
}

void TestFirebirdClient::parameterLengths()
{
    QFETCH(QString, value);
    QFETCH(int, seen);
    FirebirdStatement statement(
        FirebirdClient::instance(), m_attachment,
        QStringLiteral("SELECT OCTET_LENGTH(CAST(? AS VARCHAR(32765) CHARACTER SET OCTETS)) FROM RDB$DATABASE"));
    FirebirdStatement::Row row;
    if (seen >= 0) {
        QVERIFY2(statement.execute(&m_transaction, {value}, &row), qPrintable(statement.lastError()));
        QCOMPARE(row, FirebirdStatement::Row{QString::number(seen)});
        return;
    }
    QVERIFY(!statement.execute(&m_transaction, {value}, &row));
    QCOMPARE(statement.lastError(),
             QStringLiteral("Value 1 of the statement is %1 bytes long, more than the 32767 a parameter may have.")
                 .arg(value.toUtf8().size()));
    QVERIFY(row.isEmpty());
    QVERIFY(!statement.connectionLost());
    // The statement stays usable.
    QVERIFY2(statement.execute(&m_transaction, {QStringLiteral("abc")}, &row), qPrintable(statement.lastError()));
    QCOMPARE(row, FirebirdStatement::Row{QStringLiteral("3")});
}

void TestFirebirdClient::statusVectorIsReadWithinItsLength()
{
    // Twenty entries of five errors with no end, then what lies beyond an
    // ISC_STATUS_ARRAY: a lost connection, and a string no one may read.
    const char *const texts[] = {"first", "second", "third", "fourth", "fifth"};
    ISC_STATUS status[ISC_STATUS_LENGTH + 5] = {};
    for (int i = 0; i < 5; ++i) {
        status[4 * i] = isc_arg_gds;
        status[4 * i + 1] = isc_random;
        status[4 * i + 2] = isc_arg_string;
        status[4 * i + 3] = reinterpret_cast<ISC_STATUS>(texts[i]);
    }
    status[ISC_STATUS_LENGTH] = isc_arg_gds;
    status[ISC_STATUS_LENGTH + 1] = isc_network_error;
    status[ISC_STATUS_LENGTH + 2] = isc_arg_string;
    status[ISC_STATUS_LENGTH + 3] = ISC_STATUS(1);
    status[ISC_STATUS_LENGTH + 4] = isc_arg_end;

    QCOMPARE(FirebirdClient::statusLength(status), ISC_STATUS_LENGTH);
    QVERIFY(FirebirdClient::hasError(status, isc_random));
    QVERIFY(!FirebirdClient::hasError(status, isc_network_error));
    QVERIFY(!FirebirdClient::connectionLost(status));
    QCOMPARE(FirebirdClient::instance()->errorText(status), QStringLiteral("first - second - third - fourth - fifth"));

    // A counted string that would end past the twentieth entry is not read.
    ISC_STATUS cut[ISC_STATUS_LENGTH + 3] = {};
    for (int i = 0; i < 18; i += 2) {
        cut[i] = isc_arg_number;
        cut[i + 1] = i;
    }
    cut[18] = isc_arg_cstring;
    cut[19] = 5;
    cut[20] = ISC_STATUS(1);
    QCOMPARE(FirebirdClient::statusLength(cut), 18);

    // A vector that ends early is read to its end, as before.
    const ISC_STATUS lost[] = {isc_arg_gds, isc_net_read_err, isc_arg_end, isc_arg_gds, isc_random};
    QCOMPARE(FirebirdClient::statusLength(lost), 2);
    QVERIFY(FirebirdClient::connectionLost(lost));
    QVERIFY(!FirebirdClient::hasError(lost, isc_random));
}

QTEST_GUILESS_MAIN(TestFirebirdClient)
#include "tst_firebirdclient.moc"
