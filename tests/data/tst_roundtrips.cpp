#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "privateserver.h"
#include "roundtripproxy.h"
#include "serverwindow.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "testledger.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

// What a Query costs in round trips to a server behind a slow link,
// counted by a relay between the window and a private server.
class TestRoundTrips : public QObject, private ServerWindow
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fewTripsWhateverTheRows_data();
    void fewTripsWhateverTheRows();
    void laterQuerySeesNewEntries();
    void keptTransactionHoldsNothingBack();

private:
    void addRows(int rows);

    std::unique_ptr<RoundTripProxy> m_proxy;
};

void TestRoundTrips::initTestCase()
{
    QVERIFY2(startLedger(QLatin1String(TestLedger::DefaultSchema)
                             + QStringLiteral("CREATE INDEX ACC_MAST_DATE ON ACC_MAST (ACC_DATE);"),
                         QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);"
                                        "INSERT INTO ACC_MAST VALUES (2, '2024/03/09', '8101', 2.5);"
                                        "INSERT INTO ACC_MAST VALUES (3, '2024/03/10', '9101', 7);"
                                        "INSERT INTO ACC_MAST VALUES (4, '2024/04/10', '4101', 1);")),
             qPrintable(m_server.lastOutput()));
    m_proxy = std::make_unique<RoundTripProxy>(m_server.port());
    QVERIFY(m_proxy->start());
}

void TestRoundTrips::init()
{
    const QString url = QStringLiteral("127.0.0.1/%1:%2").arg(m_proxy->port()).arg(m_database);
    openWindow(url);
}

void TestRoundTrips::cleanup()
{
    closeWindow();
}

// Rows after the five built-in ones, as a user appends them in the grid:
// class 9 first, then classes no entry has.
void TestRoundTrips::addRows(int rows)
{
    for (int i = 5; i < rows; ++i) {
        m_form->CDS_TMP->append();
        m_form->CDS_TMP->setFieldValue(QStringLiteral("id"), i == 5 ? QStringLiteral("9") : QString(QChar('A' + i)));
        m_form->CDS_TMP->setFieldValue(QStringLiteral("name"), QStringLiteral("其他%1").arg(i));
        m_form->CDS_TMP->post();
    }
}

void TestRoundTrips::fewTripsWhateverTheRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("the five classes") << 5;
    QTest::newRow("twelve rows") << 12;
    QTest::newRow("sixty rows") << 60;
}

void TestRoundTrips::fewTripsWhateverTheRows()
{
    QFETCH(int, rows);
    addRows(rows);
    QList<double> expected = {10, 0, 0, 0, 2.5};
    if (rows > 5)
        expected << 7;
    while (expected.size() < rows)
        expected << 0;

    m_proxy->resetRoundTrips();
    QCOMPARE(query(), QStringList());
    const int first = m_proxy->roundTrips();
    QCOMPARE(amounts(m_form->CDS_TMP), expected);

    m_proxy->resetRoundTrips();
    QCOMPARE(query(), QStringList());
    const int second = m_proxy->roundTrips();
    QCOMPARE(amounts(m_form->CDS_TMP), expected);
    qInfo("%d rows: first Query %d round trips (connection included), second %d", rows, first, second);

    // One statement for every 50 rows; each is prepared once, in the first
    // Query, which also opens the connection and starts the transaction
    // that is kept; later each is one round trip.
    const int statements = (rows + 49) / 50;
    QVERIFY2(first <= 9 + 2 * (statements - 1), qPrintable(QString::number(first)));
    QCOMPARE(second, statements);
    QCOMPARE(m_module->SQLConnection1->openCount(), 1);
}

void TestRoundTrips::laterQuerySeesNewEntries()
{
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({10, 0, 0, 0, 2.5}));
    // Another user books an entry while the window stays open.
    QVERIFY2(m_server.run(m_database, QStringLiteral("INSERT INTO ACC_MAST VALUES (5, '2024/03/20', '5101', 4);")),
             qPrintable(m_server.lastOutput()));
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({10, 4, 0, 0, 2.5}));
    QVERIFY(m_server.run(m_database, QStringLiteral("DELETE FROM ACC_MAST WHERE ACC_SEQ = 5;")));
}

void TestRoundTrips::keptTransactionHoldsNothingBack()
{
    QCOMPARE(query(), QStringList());
    // Other users book and commit while the window's transaction stays
    // open; it is read only and read committed, which Firebird starts
    // pre-committed: neither the oldest active nor the oldest snapshot
    // transaction stays behind at it.
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(
            m_server.run(m_database,
                         QStringLiteral("INSERT INTO ACC_MAST VALUES (%1, '2024/05/01', '6101', 1);").arg(100 + i)),
            qPrintable(m_server.lastOutput()));
    }
    QVERIFY2(
        m_server.run(
            m_database,
            QStringLiteral(
                "SELECT 'KEPT', T.MON$TRANSACTION_ID, D.MON$OLDEST_ACTIVE,"
                " D.MON$OLDEST_SNAPSHOT, D.MON$NEXT_TRANSACTION, T.MON$ISOLATION_MODE, T.MON$READ_ONLY, T.MON$STATE"
                " FROM MON$TRANSACTIONS T CROSS JOIN MON$DATABASE D"
                " WHERE T.MON$ATTACHMENT_ID <> CURRENT_CONNECTION;")),
        qPrintable(m_server.lastOutput()));
    QStringList numbers;
    for (const QString &line : m_server.lastOutput().split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("KEPT")))
            numbers = line.simplified().split(QLatin1Char(' ')).mid(1);
    }
    qInfo("kept transaction, oldest active, oldest snapshot, next, isolation, read only, state: %s",
          qPrintable(numbers.join(QLatin1String(", "))));
    // The window's one transaction is still there after the Query: read
    // committed with record versions (isolation 2), read only, idle.
    QCOMPARE(numbers.size(), 7);
    const qint64 kept = numbers.at(0).toLongLong();
    QVERIFY(kept > 0);
    QCOMPARE(numbers.mid(4), (QStringList{"2", "1", "0"}));
    QVERIFY2(numbers.at(1).toLongLong() > kept, qPrintable(numbers.join(QLatin1Char(' '))));
    QVERIFY2(numbers.at(2).toLongLong() > kept, qPrintable(numbers.join(QLatin1Char(' '))));

    // And the next Query sees what they committed, on the same connection.
    m_form->bsSkinEdit2->setText(QStringLiteral("05"));
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({0, 0, 3, 0, 0}));
    QCOMPARE(m_module->SQLConnection1->openCount(), 1);
    QVERIFY(m_server.run(m_database, QStringLiteral("DELETE FROM ACC_MAST WHERE ACC_SEQ >= 100;")));
}

QTEST_MAIN(TestRoundTrips)
#include "tst_roundtrips.moc"
