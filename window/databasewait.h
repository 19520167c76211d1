#pragma once

#include "databasethread.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDialog;

// Runs a window's database work on the thread of its connection and waits
// for it without freezing anything: a local event loop paints the window
// and the host's windows and runs their timers, while the user's input is
// held back from all of them, but for Escape and closing the window, which
// cancel the work. The busy cursor shows meanwhile.
//
// A server that does not answer an attempt to connect within
// ConnectLimitMs is given up with a message; so is a job that cannot begin
// within that time because one before it is still held by the server. A
// cancelled statement has CancelLimitMs to end; then it is let go.
class DatabaseWait : public QObject
{
    Q_OBJECT
public:
    static constexpr int ConnectLimitMs = 10000;
    // Under the second the user is promised, with room for a busy
    // machine's late timer ticks.
    static constexpr int CancelLimitMs = 800;

    // Waits for the connection at `connectionPath` ("DataModPub.SQLConnection1").
    DatabaseWait(QDialog *window, const QString &connectionPath);

    // The result of `work`, or none when it was cancelled or given up:
    // message() says why.
    template<typename Work>
    auto run(Work work) -> std::optional<decltype(work())>
    {
        using Result = decltype(work());
        // Shared with the job, which may outlive this call when given up.
        auto result = std::make_shared<std::optional<Result>>();
        if (!wait([result, work] { *result = work(); }))
            return std::nullopt;
        return std::move(*result);
    }

    QString message() const { return m_message; }
    bool isWaiting() const { return m_waiting; }

signals:
    // The window waits, or no longer does (before the caller goes on).
    void waitingChanged(bool waiting);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wait(std::function<void()> work);
    void cancel();
    // Whether the wait is over; sets m_message when it ends without a result.
    bool over();

    QDialog *m_window;
    QString m_connectionPath;
    DatabaseThread *m_thread = nullptr;
    DatabaseThread::Ticket m_ticket;
    bool m_waiting = false;
    bool m_cancelled = false;
    bool m_aborted = false;
    bool m_letGo = false;
    bool m_closeAsked = false;
    QElapsedTimer m_sinceCancel;
    QString m_message;
};
