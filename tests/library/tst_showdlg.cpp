/*
 * Exercises the dialog call at three levels: directly through Velmora::showDialog(), through the
 * exported ShowDlg symbol of the loaded library, and from a separate host process. The in-process
 * calls block until the window closes, so a test first registers a whenModal handler, which
 * examines and ends the window, and asserts on the captured values once the call has returned. The
 * host tests see only the child's output, exit status and X window, which they reach through
 * QProcess and xdotool. Several tests also check that no window or database connection outlives
 * the call.
 */
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "showdlg.h"
#include "sqlconnection.h"
#include "testledger.h"

#include <QLibrary>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QtTest>

#include <cstdint>

// Has no data members: the slots build their ledgers, handlers and processes locally. A slot
// ending in _data is not a test of its own; QtTest runs it first to fill the table that the slot
// of the same name fetches from.
class TestShowDlg : public QObject
{
    Q_OBJECT
private slots:
    void closedAtOnce();
    void eachCallStartsAfresh();
    void okResultIsAllBitsSet();
    void exportedFromTheLibrary();
    void hostProgram_data();
    void hostProgram();
    void hostProgramShowsTheWindowTwice_data();
    void hostProgramShowsTheWindowTwice();
};

void TestShowDlg::closedAtOnce()
{
    // No configuration files at all: closing without a Query reads none.
    TestLedger nothing;
    nothing.useConfig();
    MessageBoxCatcher boxes;
    bool sawModule = false;
    bool sawShown = false;
    QPoint offCentre;
    // Must be registered before showDialog(), which does not return while the window is up. The
    // handler only records what it sees: QVERIFY expands to a return statement, which inside a
    // lambda would leave the lambda and not the test.
    const ModalCall closer = whenModal("TFormVelmora", [&](QWidget *window) {
        sawShown = window->isVisible() && window->objectName() == QLatin1String("FormVelmora");
        offCentre = window->frameGeometry().center() - window->screen()->availableGeometry().center();
        // The pointer is tested first, so a missing module gives false here instead of a null
        // dereference.
        sawModule = DataModPub && !DataModPub->SQLConnection1->isConnected()
                 && DataModPub->objectName() == QLatin1String("DataModPub");
        // Closing a QDialog rejects it, hence the expected result 0.
        window->close();
    });
    const std::int32_t result = Velmora::showDialog();
    QVERIFY(closer.done());
    QCOMPARE(result, std::int32_t(0));
    QVERIFY(sawShown);
    // The length is |x| + |y|, so an offset of 1,1 passes and 2,1 fails. The slack covers the
    // rounding of centres when a size is even.
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offCentre.x()).arg(offCentre.y())));
    QVERIFY(sawModule);
    QVERIFY(DataModPub == nullptr);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    QCOMPARE(boxes.texts(), QStringList());
}

// Runs the same session twice and reads the grid before each Query, so an amount of 10 left over
// from the first window would show up in the second list.
void TestShowDlg::eachCallStartsAfresh()
{
    TestLedger ledger;
    QVERIFY(ledger.create());
    QVERIFY(ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);")));
    ledger.writeConfig();

    QList<double> firstAmounts;
    QList<double> secondAmounts;
    int opens = 0;
    // One whole session: reads the amounts, queries 2024/03, notes the connection count and
    // rejects the form. `seen` receives one value per grid row.
    auto queryAndClose = [&](QList<double> *seen) {
        const ModalCall closer = whenModal("TFormVelmora", [&, seen](QWidget *window) {
            auto form = static_cast<TFormVelmora *>(window);
            for (int row = 0; row < form->CDS_TMP->rowCount(); ++row)
                *seen << form->CDS_TMP->data(form->CDS_TMP->index(row, 2), Qt::EditRole).toDouble();
            form->bsSkinEdit1->setText(QStringLiteral("2024"));
            form->bsSkinEdit2->setText(QStringLiteral("03"));
            form->bsSkinButton1->click();
            // Read while the window is still up, because DataModPub is null again after the call.
            // One open per session gives 1 + 1 = 2; a surviving connection that was opened again
            // would give 1 + 2 = 3.
            opens += DataModPub->SQLConnection1->openCount();
            form->reject();
        });
        const std::int32_t result = Velmora::showDialog();
        // 42 differs from the 0 the callers expect, so a handler that never ran fails their
        // comparison. QVERIFY cannot do this here, as its bare return does not fit a lambda that
        // returns a value.
        return closer.done() ? result : std::int32_t(42);
    };
    QCOMPARE(queryAndClose(&firstAmounts), std::int32_t(0));
    QCOMPARE(queryAndClose(&secondAmounts), std::int32_t(0));
    // The second window starts with zero amounts, not the first one's 10,
    // and opened its own connection.
    QCOMPARE(firstAmounts, QList<double>({0, 0, 0, 0, 0}));
    QCOMPARE(secondAmounts, QList<double>({0, 0, 0, 0, 0}));
    QCOMPARE(opens, 2);
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestShowDlg::okResultIsAllBitsSet()
{
    // QDialog::Accepted is 1, but the call is expected to give -1, so the dialog's own code is not
    // what callers receive. The cast is needed because accept() belongs to QDialog, not QWidget.
    const ModalCall closer = whenModal("TFormVelmora",
                                       [](QWidget *window) { static_cast<QDialog *>(window)->accept(); });
    QCOMPARE(Velmora::showDialog(), std::int32_t(-1));
    QVERIFY(closer.done());
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestShowDlg::exportedFromTheLibrary()
{
    QLibrary library(QStringLiteral(VELMORA_LIBRARY));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    using ShowDlgFn = std::int32_t (*)();
    // resolve() returns an untyped function pointer, so nothing checks this signature against the
    // library: it has to match the export by hand, with no arguments and a 32-bit signed result.
    auto showDlg = reinterpret_cast<ShowDlgFn>(library.resolve("ShowDlg"));
    QVERIFY(showDlg);
    // Closed by its frame, then ended with OK: 0, then all 32 bits set.
    const ModalCall closer = whenModal("TFormVelmora", [](QWidget *window) { window->close(); });
    QCOMPARE(showDlg(), std::int32_t(0));
    QVERIFY(closer.done());
    const ModalCall accepter = whenModal("TFormVelmora",
                                         [](QWidget *window) { static_cast<QDialog *>(window)->accept(); });
    // Compared as unsigned to check the bit pattern: -1 in 32 bits is 0xFFFFFFFF.
    QCOMPARE(std::uint32_t(showDlg()), std::uint32_t(0xFFFFFFFFu));
    QVERIFY(accepter.done());
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestShowDlg::hostProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("missing library") << QStringList{QStringLiteral("/nonexistent/libVelmora.so")} << 2
                                     << "cannot load /nonexistent/libVelmora.so";
    // zlib is a real library that loads but lacks the symbol, so this row gets past the loading
    // step that ends the row above and reaches the lookup.
    QTest::newRow("library without ShowDlg")
        << QStringList{QStringLiteral("libz.so.1")} << 3 << "does not export ShowDlg";
    // Without a display the library says so and ShowDlg returns 0.
    QTest::newRow("no display") << QStringList() << 0 << "no display";
}

void TestShowDlg::hostProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three variables go, since any one inherited from the test run could let Qt find a
    // platform; the window would then open and keep the host waiting until the timeout below.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    host.setProcessEnvironment(env);
    // Merged so that the expected message is found whichever stream the host writes it to.
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(VELMORA_HOST), arguments);
    QVERIFY(host.waitForFinished(30000));
    const QString text = QString::fromLocal8Bit(host.readAll());
    QCOMPARE(host.exitCode(), exitCode);
    QVERIFY2(text.contains(output), qPrintable(text));
    // An exit code of 0 does not by itself show that the call was made, so the result line is
    // required too.
    if (exitCode == 0)
        QVERIFY2(text.contains(QStringLiteral("ShowDlg returned 0")), qPrintable(text));
}

namespace {

// Runs xdotool and returns what it printed, trimmed; empty on failure.
QByteArray xdotool(const QStringList &arguments, int timeoutMs = 20000)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // Also false when the program could not be started. The second wait after kill() lets the
    // process end before QProcess is destroyed.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return QByteArray();
    }
    // Empty also comes back from a successful command that prints nothing, so only callers that
    // expect output can tell failure from it.
    return tool.exitCode() == 0 ? tool.readAllStandardOutput().trimmed() : QByteArray();
}

// Reads the host's output until it holds `lines` result lines or time runs out.
int waitForResults(QProcess &host, QByteArray *output, int lines)
{
    QElapsedTimer timer;
    timer.start();
    // `lines` is the total since the host started, not the number still to come. Counting over the
    // whole collected buffer also finds a line that arrived split between two reads.
    while (output->count("ShowDlg returned") < lines && timer.elapsed() < 20000) {
        host.waitForReadyRead(200);
        *output += host.readAllStandardOutput();
    }
    return output->count("ShowDlg returned");
}

// The one visible window of process `pid`, searched for until it is there:
// a search can fail while a window of the process is being destroyed.
QByteArray windowOf(const QString &pid)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray window;
    // Generous: a loaded machine, or a font cache the host's first call has
    // to build, can take a while before the window is mapped.
    while (timer.elapsed() < 60000) {
        window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid},
                         5000);
        // xdotool prints one window id per line, so a newline means several windows and the search
        // goes on. After a timeout the last answer is returned as it is, empty or with several
        // ids, and the caller has to check it again.
        if (!window.isEmpty() && !window.contains('\n'))
            break;
        QTest::qWait(200);
    }
    return window;
}

} // namespace

void TestShowDlg::hostProgramShowsTheWindowTwice_data()
{
    // `options` precede the library path on the host's command line, and `windows` is both passed
    // to the host and used as the number of windows to close. `beforeFirstWindow` is a prefix of
    // the output, while `output` must match all of it.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("windows");
    QTest::addColumn<QByteArray>("beforeFirstWindow");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("one load, two calls") << QStringList() << 2 << QByteArray()
                                         << QByteArray("ShowDlg returned 0\nShowDlg returned 0\n");
    // Qt cannot be started twice in one process: the library stays loaded
    // after the first free, and the second load finds it as it was.
    QTest::newRow("load, call and free, twice") << QStringList{QStringLiteral("--reload")} << 2 << QByteArray()
                                                << QByteArray("ShowDlg returned 0\nlibrary freed, still loaded: yes\n"
                                                              "ShowDlg returned 0\nlibrary freed, still loaded: yes\n");
    // The worker's call is refused before any window is made, and the
    // window then belongs to the main thread's call.
    QTest::newRow("first call from a worker thread")
        << QStringList{QStringLiteral("--worker-first")} << 1 << QByteArray("ShowDlg from a worker thread returned 0\n")
        << QByteArray("ShowDlg from a worker thread returned 0\nShowDlg returned 0\n");
}

void TestShowDlg::hostProgramShowsTheWindowTwice()
{
    QFETCH(QStringList, options);
    QFETCH(int, windows);
    QFETCH(QByteArray, beforeFirstWindow);
    QFETCH(QByteArray, output);

    // A real X server, so that another process can find the window and
    // press Escape in it the way a user would.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display; scripts/test.sh runs the tests under Xvfb");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing (scripts/install-deps.sh installs it)");

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed so that a platform chosen for the test itself, such as offscreen, does not keep the
    // host's window off the X server. DISPLAY stays.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(VELMORA_HOST),
               options + QStringList{QStringLiteral(VELMORA_LIBRARY), QString::number(windows)});
    QVERIFY(host.waitForStarted());
    const QString pid = QString::number(host.processId());

    // Collects the host's standard output across all reads. Each read must append here, because
    // both the counts and the final exact comparison depend on it.
    QByteArray seen;
    for (int call = 0; call < windows; ++call) {
        const QByteArray window = windowOf(pid);
        QVERIFY2(
            !window.isEmpty() && !window.contains('\n'),
            qPrintable(QStringLiteral("call %1: no single window of the host: '%2'; the host %3, said: %4")
                           .arg(call + 1)
                           .arg(QString::fromLatin1(window),
                                host.state() == QProcess::Running ? QStringLiteral("runs") : QStringLiteral("ended"),
                                QString::fromLocal8Bit(host.readAllStandardError()))));
        // The text may reach the pipe later than the window reaches the screen, so it is polled
        // for. The macro evaluates its expression repeatedly, and the += keeps what each round has
        // read.
        if (call == 0 && !beforeFirstWindow.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT((seen += host.readAllStandardOutput()).startsWith(beforeFirstWindow), 2000);
        QCOMPARE(QString::fromUtf8(xdotool({QStringLiteral("getwindowname"), QString::fromLatin1(window)})),
                 QStringLiteral("月營收費用分析圖"));
        // The call is still inside ShowDlg while its window is up.
        seen += host.readAllStandardOutput();
        // No result line may exist at the first window and exactly one at the second. The worker's
        // line reads "ShowDlg from a worker thread returned", so it is not counted.
        QCOMPARE(seen.count("ShowDlg returned"), call);
        // Focus comes first because key without a window argument types into whichever window has
        // it; --sync waits until the change has happened. Escape rejects the dialog.
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window),
                 QStringLiteral("key"), QStringLiteral("Escape")});
        // Waiting for the result before the next round keeps windowOf() from finding the window
        // that is just closing.
        QCOMPARE(waitForResults(host, &seen, call + 1), call + 1);
    }
    QVERIFY(host.waitForFinished(20000));
    // Picks up what follows the last result line, such as the "library freed" line of the --reload
    // row.
    seen += host.readAllStandardOutput();
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
    QCOMPARE(seen, output);
}

QTEST_MAIN(TestShowDlg)
#include "tst_showdlg.moc"
