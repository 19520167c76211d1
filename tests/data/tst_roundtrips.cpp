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

private:
    void addRows(int rows);

    std::unique_ptr<RoundTripProxy> m_proxy;
};

void TestRoundTrips::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.lastOutput()));
    m_database = m_server.folder() + QStringLiteral("/ledger.fdb");
    QVERIFY2(
        m_server.createDatabase(m_database, QLatin1String(TestLedger::DefaultSchema)
                                                + QStringLiteral("CREATE INDEX ACC_MAST_DATE ON ACC_MAST (ACC_DATE);")),
        qPrintable(m_server.lastOutput()));
    QVERIFY2(m_server.run(m_database, QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);"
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
    // Query, which also opens the connection.
    const int statements = (rows + 49) / 50;
    QVERIFY2(first <= 10 + 4 * (statements - 1), qPrintable(QString::number(first)));
    QVERIFY2(second <= 4 * statements, qPrintable(QString::number(second)));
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

QTEST_MAIN(TestRoundTrips)
#include "tst_roundtrips.moc"
