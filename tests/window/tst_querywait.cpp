#include "databasewait.h"
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "serverwindow.h"
#include "slowledger.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "zebdbgrid.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const char Cancelled[] = "The Query was cancelled.";

// The longest time the user-interface thread went without running a timer
// due every 10 ms, while it lives.
class GapMeter
{
public:
    GapMeter()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_largest = qMax(m_largest, m_clock.restart()); });
        m_timer.start(10);
    }
    qint64 largest() const { return qMax(m_largest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_largest = 0;
};

// A window of the host's, asked to repaint every 100 ms.
class HostWindow : public QWidget
{
public:
    HostWindow()
    {
        resize(200, 100);
        connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
        m_timer.start(100);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }

private:
    QTimer m_timer;
};

} // namespace

class TestQueryWait;
using Action = std::function<void(TestQueryWait *)>;
Q_DECLARE_METATYPE(Action)

// The window while its Query waits for a server: one that never answers,
// one stopped in the middle of a statement, one that works slowly.
class TestQueryWait : public QObject, private ServerWindow
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void serverThatNeverAnswers();
    void cancel_data();
    void cancel();
    void inputWaitsForTheQuery();
    void detailViewsCancel();

private:
    bool markAmounts();
    bool setLoops(int loops)
    {
        return m_server.run(m_database, QStringLiteral("UPDATE TUNING SET LOOPS = %1;").arg(loops));
    }
    // When the window stopped waiting, on the clock given.
    void watchWaitEnd(const QElapsedTimer &clock, qint64 *at)
    {
        connect(m_form->databaseWait(), &DatabaseWait::waitingChanged, m_form.get(), [&clock, at](bool waiting) {
            if (!waiting)
                *at = clock.elapsed();
        });
    }
};

void TestQueryWait::initTestCase()
{
    QVERIFY2(startLedger(QLatin1String(SlowLedger::Schema), QLatin1String(SlowLedger::Rows)),
             qPrintable(m_server.lastOutput()));
}

void TestQueryWait::init()
{
    QVERIFY2(setLoops(0), qPrintable(m_server.lastOutput()));
    openWindow();
    QVERIFY(markAmounts());
}

bool TestQueryWait::markAmounts()
{
    // Amounts no Query gives: a Query that fails must not leave them.
    for (int row = 0; row < 5; ++row) {
        if (!m_form->CDS_TMP->moveTo(row) || !m_form->CDS_TMP->setData(m_form->CDS_TMP->index(row, 2), 99.0))
            return false;
    }
    return true;
}

void TestQueryWait::cleanup()
{
    // A test that failed with the server stopped must not leave it so.
    m_server.resume();
    QElapsedTimer clock;
    clock.start();
    closeWindow();
    // Not even an attempt that was given up holds the window's end back.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

void TestQueryWait::serverThatNeverAnswers()
{
    // Takes the connection and never says a word, like a server behind a
    // link that hangs.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    closeWindow();
    openWindow(QStringLiteral("127.0.0.1/%1:/srv/ledger.fdb").arg(silent.serverPort()));
    QVERIFY(markAmounts());

    HostWindow host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        host.paints = 0;
        GapMeter gaps;
        QElapsedTimer clock;
        clock.start();
        const QStringList messages = query();
        const qint64 elapsed = clock.elapsed();
        qInfo("attempt %d: message after %lld ms, largest gap on the UI thread %lld ms, host window painted %d "
              "times",
              attempt, elapsed, gaps.largest(), host.paints);
        // Ten seconds of waiting: about a hundred repaints.
        QVERIFY2(host.paints >= 50, qPrintable(QString::number(host.paints)));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("Cannot connect to database \"127.0.0.1/")),
                 qPrintable(messages.first()));
        QVERIFY2(messages.first().contains(QStringLiteral("did not answer within 10 seconds")),
                 qPrintable(messages.first()));
        QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
        QVERIFY2(gaps.largest() < 250, qPrintable(QString::number(gaps.largest())));
        // No row keeps an amount of another period, nor gets one.
        QCOMPARE(amountTexts(m_form->CDS_TMP), QStringList({"", "", "", "", ""}));
        QVERIFY(!m_module->SQLConnection1->isConnected());
        QVERIFY(m_form->isVisible());
    }

    // Both attempts still wait for the listener when the window and its
    // module go, which does not wait for them. When the listener drops
    // them, each ends by itself on its own thread and takes its Qt
    // connection, and the last one the connection object, with it.
    auto attempts = [] { return QSqlDatabase::connectionNames().filter(QStringLiteral("DataModPub.SQLConnection1")); };
    QCOMPARE(attempts().size(), 2);
    QElapsedTimer clock;
    clock.start();
    closeWindow();
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(attempts().size(), 2);
    while (silent.hasPendingConnections())
        delete silent.nextPendingConnection();
    silent.close();
    QTRY_VERIFY_WITH_TIMEOUT(attempts().isEmpty(), 10000);
}

void TestQueryWait::cancel_data()
{
    QTest::addColumn<bool>("serverStops");
    QTest::addColumn<Action>("stop");
    QTest::addColumn<bool>("windowCloses");

    const Action escape = [](TestQueryWait *t) { QTest::keyClick(t->m_form.get(), Qt::Key_Escape); };
    const Action close = [](TestQueryWait *t) { t->m_form->close(); };
    QTest::newRow("Escape, server working") << false << escape << false;
    QTest::newRow("Escape, server stopped") << true << escape << false;
    QTest::newRow("window closed, server working") << false << close << true;
    QTest::newRow("window closed, server stopped") << true << close << true;
}

void TestQueryWait::cancel()
{
    QFETCH(bool, serverStops);
    QFETCH(Action, stop);
    QFETCH(bool, windowCloses);

    QVERIFY(setLoops(75000000));
    QElapsedTimer clock;
    clock.start();
    qint64 stoppedAt = -1;
    qint64 waitEndedAt = -1;
    bool paused = false;
    watchWaitEnd(clock, &waitEndedAt);
    // The statement runs by then; the server stops half a second before
    // the user gives up. (Timers that never fired go with `scope`.)
    QObject scope;
    QTimer::singleShot(1000, &scope, [&] { paused = serverStops && m_server.pause(); });
    QTimer::singleShot(1500, &scope, [&] {
        stoppedAt = clock.elapsed();
        stop(this);
    });
    GapMeter gaps;
    const QStringList messages = query();
    qInfo("the wait ended %lld ms after the user stopped it; largest gap on the UI thread %lld ms",
          waitEndedAt - stoppedAt, gaps.largest());
    QVERIFY(stoppedAt >= 0);
    QCOMPARE(paused, serverStops);
    QVERIFY2(waitEndedAt - stoppedAt < 1000, qPrintable(QString::number(waitEndedAt - stoppedAt)));
    QVERIFY2(gaps.largest() < 250, qPrintable(QString::number(gaps.largest())));
    // A closed window shows no message; an Escape says what it did.
    QCOMPARE(messages, windowCloses ? QStringList() : QStringList{QLatin1String(Cancelled)});
    QCOMPARE(m_form->isVisible(), !windowCloses);
    QCOMPARE(amountTexts(m_form->CDS_TMP), QStringList({"", "", "", "", ""}));
    QVERIFY(!m_module->SQLConnection1->isConnected());

    // The next Query, once the server is back, connects afresh and sums.
    QVERIFY(m_server.resume());
    QVERIFY2(setLoops(0), qPrintable(m_server.lastOutput()));
    m_form->show();
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), SlowLedger::Amounts);
    QCOMPARE(m_module->SQLConnection1->openCount(), 2);
}

void TestQueryWait::inputWaitsForTheQuery()
{
    // About three seconds of work.
    QVERIFY(setLoops(15000000));
    int queries = 0;
    connect(m_form.get(), &TFormVelmora::queryFinished, this, [&queries] { ++queries; });
    bool typed = false;
    QObject scope;
    QTimer::singleShot(500, &scope, [&] {
        // Another Query, by the button, by Enter and by F5, and an edit in
        // the grid, typed and by double click.
        QTest::mouseClick(m_form->bsSkinButton1, Qt::LeftButton);
        QTest::keyClick(m_form->bsSkinEdit2, Qt::Key_Return);
        QTest::keyClick(m_form.get(), Qt::Key_F5);
        m_form->zebdbgrid1->setFocus();
        QTest::keyClick(m_form->zebdbgrid1, Qt::Key_F2);
        QTest::keyClicks(m_form->zebdbgrid1, QStringLiteral("7"));
        const QModelIndex cell = m_form->CDS_TMP->index(1, 2);
        const QPoint centre = m_form->zebdbgrid1->visualRect(cell).center();
        QTest::mouseDClick(m_form->zebdbgrid1->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        typed = true;
    });
    const QStringList messages = query();
    QVERIFY(typed);
    QCOMPARE(messages, QStringList());
    // Whatever was queued behind the Query has had its chance to run.
    QTest::qWait(300);
    QCOMPARE(queries, 1);
    QCOMPARE(m_form->CDS_TMP->state(), MemoryTable::State::Browse);
    for (const QLineEdit *editor : m_form->zebdbgrid1->findChildren<QLineEdit *>())
        QVERIFY(!editor->isVisible());
    QCOMPARE(amounts(m_form->CDS_TMP), SlowLedger::Amounts);
}

void TestQueryWait::detailViewsCancel()
{
    QCOMPARE(query(), QStringList());
    QVERIFY(m_form->CDS_TMP->moveTo(2));
    m_form->zebdbgrid1->setFocus();
    // Class 6's accounts take long, and the server stops under them.
    QVERIFY(setLoops(75000000));
    QElapsedTimer clock;
    clock.start();
    qint64 escapedAt = -1;
    qint64 waitEndedAt = -1;
    watchWaitEnd(clock, &waitEndedAt);
    QObject scope;
    QTimer::singleShot(500, &scope, [&] { QVERIFY(m_server.pause()); });
    QTimer::singleShot(1000, &scope, [&] {
        escapedAt = clock.elapsed();
        QTest::keyClick(m_form->zebdbgrid1, Qt::Key_Escape);
    });
    {
        MessageBoxCatcher boxes;
        QTest::keyClick(m_form->zebdbgrid1, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(boxes.texts(), QStringList{QLatin1String(Cancelled)});
    }
    qInfo("the wait ended %lld ms after Escape", waitEndedAt - escapedAt);
    QVERIFY(escapedAt >= 0);
    QVERIFY2(waitEndedAt - escapedAt < 1000, qPrintable(QString::number(waitEndedAt - escapedAt)));
    QVERIFY(m_form->isVisible());

    // Back again, the view opens.
    QVERIFY(m_server.resume());
    QVERIFY2(setLoops(0), qPrintable(m_server.lastOutput()));
    m_form->activateWindow();
    m_form->zebdbgrid1->setFocus();
    QTRY_VERIFY(m_form->zebdbgrid1->hasFocus());
    QString opened;
    const ModalCall closed = whenModal("ClassDetailWindow", [&opened](QWidget *window) {
        opened = window->windowTitle();
        window->close();
    });
    QTest::keyClick(m_form->zebdbgrid1, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(closed.done());
    QVERIFY2(opened.contains(QStringLiteral("營業費用")), qPrintable(opened));
}

QTEST_MAIN(TestQueryWait)
#include "tst_querywait.moc"
