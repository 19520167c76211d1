#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QThread;
class SqlConnection;

// Runs the work of one connection, a job at a time, on a thread of its own,
// so that the thread that waits for it (the user interface) stays free to
// paint and to take a cancel. The connection is opened and used there: a
// Qt SQL connection belongs to the thread that opened it.
//
// A job that waits for a server to answer its attempt to connect can be
// given up: the attempt fails by itself when the call returns, on its own
// thread, which then ends, and the next job gets a fresh thread. A job in
// a statement is stopped with cancel(); one that still does not return is
// let go by its waiter, and later jobs queue behind it.
//
// Destroying it does not wait for a job that was given up: the connection
// then stays with the thread that still needs it and goes with it.
class DatabaseThread : public QObject
{
    Q_OBJECT
public:
    // Takes over the deletion of `connection` (a child of the same module).
    explicit DatabaseThread(SqlConnection *connection, QObject *parent = nullptr);
    ~DatabaseThread() override;

    struct Job;
    using Ticket = std::shared_ptr<Job>;

    // Queues `work`, which runs on the database's thread.
    Ticket start(std::function<void()> work);
    static bool isFinished(const Ticket &ticket);
    // How long the job has waited, in milliseconds, to begin (behind a job
    // that was let go) or for its attempt to connect; -1 when neither.
    qint64 waitingFor(const Ticket &ticket) const;

    // Stops the job: one still queued is dropped and one waiting to connect
    // is given up, both at once (true); the statement of a running one is
    // cancelled, with `abort` also closing the client's end of the
    // connection (false: the job returns by itself). A cancelled job's
    // connection is closed when it ends, so the next job connects afresh.
    bool cancel(const Ticket &ticket, bool abort);
    // Lets the job go whatever it does (after cancel() did not end it):
    // its result will be ignored.
    void letGo(const Ticket &ticket);

    SqlConnection *connection() const { return m_connection; }
    // The thread that serves `connection`, or null.
    static DatabaseThread *serving(const SqlConnection *connection);

private:
    struct Worker;
    struct Keeper;
    void startWorker();
    void detachWorker();

    SqlConnection *m_connection;
    std::shared_ptr<Keeper> m_keeper;
    std::shared_ptr<Worker> m_worker;
    QThread *m_thread = nullptr;
};
