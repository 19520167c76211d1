/*
 * Hands a piece of work to the connection's thread and spins a local event loop until the job ends
 * or is given up. A poll timer asks over() every 15 ms whether to stop, while an event filter on
 * the application swallows input and turns Escape or a close into cancel(). cancel() asks the
 * thread and starts a clock; over() later acts on that clock and sets the message.
 */
#include "databasewait.h"

#include "datamodules.h"
#include "sqlconnection.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QTimer>

namespace {

// How often the wait looks at its job: well under a frame of what the
// user would notice.
const int PollMs = 15;
// A cancelled statement that has not ended by then gets the client's end
// of its connection closed.
const int AbortAfterMs = 300;

// Paint, timer and mouse move events are not listed, so they still reach their widgets during a
// wait.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool isEscape(const QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape;
    if (event->type() == QEvent::Shortcut)
        return static_cast<const QShortcutEvent *>(event)->key() == QKeySequence(Qt::Key_Escape);
    return false;
}

// Restores the cursor however the wait ends.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    // Qt stacks override cursors, so one the caller had set shows again.
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

DatabaseWait::DatabaseWait(QDialog *window, const QString &connectionPath)
    : QObject(window)
    , m_window(window)
    , m_connectionPath(connectionPath)
{
}

bool DatabaseWait::wait(std::function<void()> work)
{
    m_message.clear();
    // A timer or slot run by the local loop can call in here again; the second call is refused,
    // not nested.
    if (m_waiting) {
        m_message = tr("A Query is still running.");
        return false;
    }
    DatabaseThread *thread = DatabaseThread::serving(DataModules::findComponent<SqlConnection>(m_connectionPath));
    if (!thread) {
        // No connection to wait for: the work finds that out at once.
        work();
        return true;
    }

    m_thread = thread;
    m_waiting = true;
    m_cancelled = false;
    m_aborted = false;
    m_letGo = false;
    m_closeAsked = false;
    m_ticket = thread->start(std::move(work));
    emit waitingChanged(true);
    {
        BusyCursor busy;
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
            if (over())
                loop.quit();
        });
        poll.start(PollMs);
        qApp->installEventFilter(this);
        // quit() has no effect on a loop that has not started, so a job that is already over must
        // skip exec().
        if (!over())
            loop.exec();
        qApp->removeEventFilter(this);
    }
    // Work that completes after a cancel still counts as cancelled, and run() drops its result.
    const bool finished = DatabaseThread::isFinished(m_ticket) && !m_cancelled;
    m_ticket.reset();
    m_thread = nullptr;
    m_waiting = false;
    emit waitingChanged(false);
    // The close held back by eventFilter() happens here, before run() returns, so the caller may
    // go on with a hidden window.
    if (m_closeAsked)
        m_window->reject();
    return finished;
}

bool DatabaseWait::over()
{
    // Tested before the limits, so a job that ends just as one expires is not given up.
    if (DatabaseThread::isFinished(m_ticket)) {
        if (m_cancelled)
            m_message = tr("The Query was cancelled.");
        return true;
    }
    if (m_letGo) {
        m_message = tr("The Query was cancelled.");
        return true;
    }
    // Escape at 0 ms: the first tick from 300 ms on cancels again with true, once; the first from
    // 800 ms on lets go. The connect limit no longer applies.
    if (m_cancelled) {
        if (!m_aborted && m_sinceCancel.elapsed() >= AbortAfterMs) {
            m_aborted = true;
            m_thread->cancel(m_ticket, true);
        }
        if (m_sinceCancel.elapsed() < CancelLimitMs)
            return false;
        m_thread->letGo(m_ticket);
        m_message = tr("The Query was cancelled.");
        return true;
    }
    if (m_thread->waitingFor(m_ticket) < ConnectLimitMs)
        return false;
    // Read before letGo(), so the message describes the connection as it stood at the limit.
    const SqlConnection *connection = m_thread->connection();
    const bool connecting = connection->connectingFor() >= 0;
    const QString database = connection->connectingTo();
    m_thread->letGo(m_ticket);
    if (connecting)
        m_message = tr("Cannot connect to database \"%1\" (connection \"%2\"): the server did not answer within %3 "
                       "seconds.")
                        .arg(database, connection->connectionName())
                        .arg(ConnectLimitMs / 1000);
    else
        m_message = tr("The database server did not answer within %1 seconds: it is still busy with what was asked "
                       "of it before.")
                        .arg(ConnectLimitMs / 1000);
    return true;
}

void DatabaseWait::cancel()
{
    // Repeated calls must not restart the clock, or each Escape would postpone the 800 ms limit.
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_sinceCancel.start();
    // Queued, or waiting to connect: over at once.
    m_letGo = m_thread->cancel(m_ticket, false);
}

bool DatabaseWait::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_waiting)
        return false;
    if (event->type() == QEvent::Close && watched == m_window) {
        // Closing waits for the cancel, then closes.
        m_closeAsked = true;
        cancel();
        // Ignored as well as filtered, so the window stays open until wait() rejects it.
        event->ignore();
        return true;
    }
    if (!isInput(event->type()))
        return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::Shortcut) {
        if (isEscape(event)) {
            // A second Escape closes the window, as it does when no Query runs.
            if (m_cancelled)
                m_closeAsked = true;
            cancel();
        }
    }
    return true;
}
