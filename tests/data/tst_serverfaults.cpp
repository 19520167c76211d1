#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "privateserver.h"
#include "serverwindow.h"
#include "slowledger.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "testledger.h"

#ifdef Q_OS_WIN
#include "linuxcommand.h"
#endif

#include <QElapsedTimer>
#include <QLineEdit>
#include <QtCharts/QPieSeries>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class TestServerFaults;
using FaultStep = std::function<bool(TestServerFaults *)>;
Q_DECLARE_METATYPE(FaultStep)

// Faults that only a server brings: it is down, it dies under a Query, it
// knows the user but the user may not read the table.
class TestServerFaults : public QObject, private ServerWindow
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fault_data();
    void fault();
    void killedWhileQueryRuns();

private:
    bool ensureRunning();
};

void TestServerFaults::initTestCase()
{
    QVERIFY2(startLedger(QLatin1String(SlowLedger::Schema), QLatin1String(SlowLedger::Rows)),
             qPrintable(m_server.lastOutput()));
    // CLERK may use everything but ACC_MAST itself.
    QVERIFY2(m_server.run(m_database, QStringLiteral("CREATE USER CLERK PASSWORD 'clerk-pw';"
                                                     "GRANT EXECUTE ON FUNCTION SLOW TO CLERK;"
                                                     "GRANT SELECT ON TUNING TO CLERK;")),
             qPrintable(m_server.lastOutput()));
}

bool TestServerFaults::ensureRunning()
{
    // A stopped server leaves no pid; starting a running one fails, so
    // only start when the port is closed.
    if (m_server.run(m_database, QStringLiteral("SELECT 1 FROM RDB$DATABASE;")))
        return true;
    return m_server.start();
}

void TestServerFaults::init()
{
    QVERIFY2(ensureRunning(), qPrintable(m_server.lastOutput()));
    openWindow();
    for (int row = 0; row < 5; ++row) {
        QVERIFY(m_form->CDS_TMP->moveTo(row));
        QVERIFY(m_form->CDS_TMP->setData(m_form->CDS_TMP->index(row, 2), 99.0));
    }
}

void TestServerFaults::cleanup()
{
    closeWindow();
}

void TestServerFaults::fault_data()
{
    using Step = FaultStep;
    QTest::addColumn<Step>("make");
    QTest::addColumn<QStringList>("message");
    QTest::addColumn<Step>("mend");

    QTest::newRow("server stopped before the first Query")
        << Step([](TestServerFaults *t) { return t->m_server.stop(); })
        << QStringList{QStringLiteral("Cannot connect to database"), QStringLiteral("127.0.0.1/"),
                       QStringLiteral("Unable to complete network request")}
        << Step([](TestServerFaults *t) { return t->m_server.start(); });
    QTest::newRow("database file missing on the server")
        << Step([](TestServerFaults *t) {
               t->m_config.writeConfig(t->m_server.databaseUrl(t->m_server.folder() + QStringLiteral("/none.fdb")),
                                       QStringLiteral("SYSDBA"), t->m_server.password());
               return true;
           })
        << QStringList{QStringLiteral("none.fdb"), QStringLiteral("No such file or directory")}
        << Step([](TestServerFaults *t) {
               t->m_config.writeConfig(t->m_server.databaseUrl(t->m_database), QStringLiteral("SYSDBA"),
                                       t->m_server.password());
               return true;
           });
    QTest::newRow("user without rights on ACC_MAST")
        << Step([](TestServerFaults *t) {
               t->m_config.writeConfig(t->m_server.databaseUrl(t->m_database), QStringLiteral("CLERK"),
                                       QStringLiteral("clerk-pw"));
               return true;
           })
        << QStringList{QStringLiteral("no permission for SELECT access to TABLE ACC_MAST")}
        << Step([](TestServerFaults *t) {
               return t->m_server.run(t->m_database, QStringLiteral("GRANT SELECT ON ACC_MAST TO CLERK;"));
           });
}

void TestServerFaults::fault()
{
    using Step = FaultStep;
    QFETCH(Step, make);
    QFETCH(QStringList, message);
    QFETCH(Step, mend);

    QVERIFY2(make(this), qPrintable(m_server.lastOutput()));
    const QStringList messages = query();
    QCOMPARE(messages.size(), 1);
    qInfo("message: %s", qPrintable(QString(messages.first()).replace(QLatin1Char('\n'), QLatin1String(" | "))));
    for (const QString &part : message)
        QVERIFY2(messages.first().contains(part),
                 qPrintable(QStringLiteral("'%1' not in: %2").arg(part, messages.first())));
    QVERIFY(!messages.first().contains(m_server.password()));
    // No row keeps an amount from before.
    QCOMPARE(amountTexts(m_form->CDS_TMP), QStringList({"", "", "", "", ""}));
    // Open only if it opened and the server refused for some other reason
    // than a privilege, which it reads again for a new connection only.
    QCOMPARE(m_module->SQLConnection1->isConnected(),
             m_module->SQLConnection1->openCount() > 0 && !messages.first().contains(QLatin1String("no permission")));
    QVERIFY(m_form->isVisible() && m_form->isEnabled());

    QVERIFY2(mend(this), qPrintable(m_server.lastOutput()));
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), SlowLedger::Amounts);
}

void TestServerFaults::killedWhileQueryRuns()
{
    // About fifteen seconds of work for class 6: the kill comes long before.
    QVERIFY(m_server.run(m_database, QStringLiteral("UPDATE TUNING SET LOOPS = 75000000;")));
    const QString script = sourceFolder() + QStringLiteral("/tests/support/fbserver.sh");
    const QByteArray kill =
        QStringLiteral("bash '%1' kill '%2' >/dev/null 2>&1").arg(script, m_server.folder()).toLocal8Bit();
    int killed = -1;
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
#ifdef Q_OS_WIN
        // Under Wine the server runs on the Linux side.
        QByteArray output;
        killed = LinuxCommand::run(QStringLiteral("bash"), {script, QStringLiteral("kill"), m_server.folder()}, {},
                                   30000, &output);
#else
        killed = std::system(kill.constData());
#endif
    });
    QElapsedTimer clock;
    clock.start();
    const QStringList messages = query();
    const qint64 elapsed = clock.elapsed();
    killer.join();
    QCOMPARE(killed, 0);

    QCOMPARE(messages.size(), 1);
    qInfo("message after %lld ms: %s", elapsed,
          qPrintable(QString(messages.first()).replace(QLatin1Char('\n'), QLatin1String(" | "))));
    QVERIFY2(elapsed < 10000, "the Query ended when the server died, not when its work was done");
    QVERIFY2(messages.first().contains(QStringLiteral("connection"), Qt::CaseInsensitive),
             qPrintable(messages.first()));
    // One statement sums every row in one read of the month, and the kill
    // came while it ran: no row was summed, and none keeps an amount from
    // before.
    QCOMPARE(amountTexts(m_form->CDS_TMP), QStringList({"", "", "", "", ""}));
    QVERIFY(!m_module->SQLConnection1->isConnected());
    QVERIFY(m_form->isVisible() && m_form->isEnabled());

    QVERIFY2(m_server.start(), qPrintable(m_server.lastOutput()));
    QVERIFY(m_server.run(m_database, QStringLiteral("UPDATE TUNING SET LOOPS = 0;")));
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), SlowLedger::Amounts);
    QCOMPARE(m_module->SQLConnection1->openCount(), 2);
}

QTEST_MAIN(TestServerFaults)
#include "tst_serverfaults.moc"
