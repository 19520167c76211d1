/*
 * Runs the window's Query against a real server and checks the amounts, the messages and the state
 * of the connection. The server and its two entries are set up once for all tests, while each test
 * gets a new window and so a new count of opened connections. The failing cases spoil the
 * configuration or stop the server, look at the one message shown, then mend the cause and query
 * again from the same window.
 */
#include "chartpointsmodel.h"
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "privateserver.h"
#include "serverwindow.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "testledger.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

// The connection through a real server on a loopback port.
class TestServerConnection : public QObject, private ServerWindow
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void queryThroughServer();
    void wrongPasswordIsRefusedAndNeverShown();
    void overlongUserNameNeverReachesTheServer_data();
    void overlongUserNameNeverReachesTheServer();
    void serverGoneBetweenQueries();

private:
};

void TestServerConnection::initTestCase()
{
    QVERIFY2(startLedger(QLatin1String(TestLedger::DefaultSchema),
                         QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);"
                                        "INSERT INTO ACC_MAST VALUES (2, '2024/03/09', '8101', 2.5);")),
             qPrintable(m_server.lastOutput()));
}

void TestServerConnection::init()
{
    openWindow();
}

void TestServerConnection::cleanup()
{
    closeWindow();
}

void TestServerConnection::queryThroughServer()
{
    QCOMPARE(query(), QStringList());
    // Account 4101's 10 lands in the first row and 8101's 2.5 in the fifth; rows without entries
    // count as zero.
    QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({10, 0, 0, 0, 2.5}));
    QCOMPARE(m_module->SQLConnection1->openCount(), 1);
}

void TestServerConnection::wrongPasswordIsRefusedAndNeverShown()
{
    const QString wrong = QStringLiteral("Wr0ng,pass;word");
    // The window is open already, so this works only because the configuration is read when a
    // Query connects.
    m_config.writeConfig(m_server.databaseUrl(m_database), QStringLiteral("SYSDBA"), wrong);
    const QStringList messages = query();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("password"), Qt::CaseInsensitive), qPrintable(messages.first()));
    QVERIFY(!messages.first().contains(wrong));
    // The right password must not leak into the message either.
    QVERIFY(!messages.first().contains(m_server.password()));
    QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({0, 0, 0, 0, 0}));
    QVERIFY(!m_module->SQLConnection1->isConnected());

    // Mended configuration: the same window connects on its next Query.
    m_config.writeConfig(m_server.databaseUrl(m_database), QStringLiteral("SYSDBA"), m_server.password());
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({10, 0, 0, 0, 2.5}));
}

void TestServerConnection::overlongUserNameNeverReachesTheServer_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("bytes");
    // Firebird 3 servers abort on a login name over 31 bytes.
    QTest::newRow("32 characters") << QString(32, QLatin1Char('u')) << 32;
    // Each of these characters takes three bytes in UTF-8. A check that counted characters would
    // let 11 of them pass, though they make 33 bytes.
    QTest::newRow("11 Chinese characters, 33 bytes") << QString(11, QChar(0x5E33)) << 33;
}

void TestServerConnection::overlongUserNameNeverReachesTheServer()
{
    QFETCH(QString, user);
    QFETCH(int, bytes);
    m_config.writeConfig(m_server.databaseUrl(m_database), user, m_server.password());
    // The password is the right one, so the name's length is the only cause. The message is
    // compared whole, which shows that the refusal is the program's own and not a server's error.
    QCOMPARE(query(), QStringList{QStringLiteral("Connection \"Quandor\": User_Name is %1 bytes long, more than the "
                                                 "31 the server takes.")
                                      .arg(bytes)});
    QVERIFY(!m_module->SQLConnection1->isConnected());

    // The server is still there for everyone else.
    m_config.writeConfig(m_server.databaseUrl(m_database), QStringLiteral("SYSDBA"), m_server.password());
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({10, 0, 0, 0, 2.5}));
}

void TestServerConnection::serverGoneBetweenQueries()
{
    QCOMPARE(query(), QStringList());
    // Texts are compared here because they tell a summed zero, "0.00", from the emptied cell
    // expected after the failure.
    QCOMPARE(amountTexts(m_form->CDS_TMP), QStringList({"10.00", "0.00", "0.00", "0.00", "2.50"}));

    // April's Query meets no server: March's amounts must not stay under
    // April's boxes, in the grid or in the charts.
    QVERIFY2(m_server.stop(), qPrintable(m_server.lastOutput()));
    m_form->bsSkinEdit2->setText(QStringLiteral("04"));
    const QStringList messages = query();
    // The server is started again before the messages are checked: a failing check leaves the
    // function at once and would leave the server down.
    QVERIFY2(m_server.start(), qPrintable(m_server.lastOutput()));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(!messages.first().isEmpty(), "the message names the failure");
    QCOMPARE(amountTexts(m_form->CDS_TMP), QStringList({"", "", "", "", ""}));
    QCOMPARE(m_form->chartPoints()->count(), 0);
    // The failed Query still counts as the last one, so the period is April's and not that of the
    // amounts shown before.
    QCOMPARE(m_form->lastQueryPeriod(), QStringLiteral("2024/04"));

    // The next Query reconnects instead of failing for the window's life.
    m_form->bsSkinEdit2->setText(QStringLiteral("03"));
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({10, 0, 0, 0, 2.5}));
    // One opening for the first Query and one after the restart; the attempt in between opened
    // nothing and is not counted.
    QCOMPARE(m_module->SQLConnection1->openCount(), 2);
}

QTEST_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
