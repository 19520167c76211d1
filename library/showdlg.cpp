#include "showdlg.h"

#include "floatingpointguard.h"
#include "frmvelmora.h"
#include "frndatamod.h"
#include "hostwindows.h"
#include "mainthread.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

const char Caption[] = "月營收費用分析圖";

// Whether a call is under way; a second one while the window is open
// (a host timer, another thread) would overwrite DataModPub under the
// first. Atomic because the refused caller may be on another thread.
std::atomic<bool> g_running{false};

// A refused call is the host's developer's fault: the message goes to
// stderr and, on Windows, where a program without a console has no
// stderr to read, to the debugger's output as well (DebugView shows it
// without a debugger).
void tellDeveloper(const char *message)
{
    std::fprintf(stderr, "%s\n", message);
#if defined(Q_OS_WIN)
    const std::wstring text = QString::fromUtf8(message).append(QLatin1Char('\n')).toStdWString();
    OutputDebugStringW(text.c_str());
#endif
}

// Clears g_running however the call ends.
struct RunningGuard
{
    ~RunningGuard() { g_running = false; }
};

bool hasDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

// A host without Qt gets an application object of ours, made once and
// kept for the life of the process: Qt cannot be torn down and started
// again in one process.
bool ensureApplication()
{
    if (QCoreApplication::instance()) {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            return true;
        tellDeveloper("Velmora: the host runs a Qt application without widgets; the window cannot be shown.");
        return false;
    }
    if (!hasDisplay()) {
        tellDeveloper("Velmora: no display to show the window on (DISPLAY is not set).");
        return false;
    }
    static int argc = 1;
    static char name[] = "Velmora";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return true;
}

void report(const QString &message)
{
    QMessageBox::critical(nullptr, QString::fromUtf8(Caption), message);
}

} // namespace

namespace Velmora {

std::int32_t showDialog()
{
    FloatingPointGuard floatingPoint;
    // Checked first, so that a wrong call from another thread cannot
    // make a right one on the user-interface thread look like a second.
    // Before there is an application object, the first call decides where
    // Qt's windows live: it must come from the main thread too.
    const QCoreApplication *app = QCoreApplication::instance();
    if (app ? QThread::currentThread() != app->thread() : !isProcessMainThread()) {
        tellDeveloper("Velmora: ShowDlg must be called on the thread that runs the user interface.");
        return 0;
    }
    if (g_running.exchange(true)) {
        tellDeveloper("Velmora: ShowDlg is already showing its window; the call is refused.");
        return 0;
    }
    RunningGuard running;
    if (!ensureApplication())
        return 0;

    std::int32_t result = 0;
    TFormVelmora *form = nullptr;
    try {
        form = new TFormVelmora(nullptr);
        DataModPub = new TDataModPub(nullptr);
        HostWindowsBlocker hostWindows;
        result = form->exec() == QDialog::Accepted ? -1 : 0;
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
        result = 0;
    } catch (...) {
        report(QStringLiteral("Unexpected error."));
        result = 0;
    }
    // The window first, then the data module, which closes the connection.
    delete form;
    delete DataModPub;
    DataModPub = nullptr;
    return result;
}

} // namespace Velmora
