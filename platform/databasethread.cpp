#include "databasethread.h"

#include "sqlconnection.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>

namespace {

enum class JobState { Queued, Running, Finished, Dropped };

// How long the end of a module waits for its thread to close the
// connection before it stops waiting for the server (and then for it).
const int CloseWaitMs = 1000;

} // namespace

struct DatabaseThread::Job
{
    std::function<void()> work;
    std::atomic<JobState> state{JobState::Queued};
    qint64 queuedAt = QDeadlineTimer::current().deadline();
};

// What a thread and its DatabaseThread share: the queue, and whether the
// thread is to end once the queue is empty.
struct DatabaseThread::Worker
{
    QMutex mutex;
    QWaitCondition wake;
    std::deque<Ticket> queue;
    Ticket current;
    bool stopping = false;
};

// Keeps the connection until the last thread that may still use it ends.
struct DatabaseThread::Keeper
{
    QMutex mutex;
    int running = 0;
    SqlConnection *orphan = nullptr;

    void release()
    {
        SqlConnection *last = nullptr;
        {
            QMutexLocker lock(&mutex);
            if (--running == 0)
                std::swap(last, orphan);
        }
        delete last;
    }
};

DatabaseThread::DatabaseThread(SqlConnection *connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_keeper(std::make_shared<Keeper>())
{
}

DatabaseThread::~DatabaseThread()
{
    if (m_thread) {
        const std::shared_ptr<Worker> worker = m_worker;
        {
            QMutexLocker lock(&worker->mutex);
            for (const Ticket &job : worker->queue)
                job->state = JobState::Dropped;
            worker->stopping = true;
            worker->wake.wakeAll();
        }
        // Closing the connection is one round trip; a server that stopped
        // answering gets the client's end closed under it.
        if (!m_thread->wait(CloseWaitMs)) {
            m_connection->cancel(true);
            m_thread->wait(CloseWaitMs);
        }
        if (m_thread->isFinished())
            delete m_thread;
        else
            connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        m_thread = nullptr;
    }
    // Nothing of Qt's may reach the connection from here on: it is
    // deleted now, or by the last thread still using it.
    m_connection->setParent(nullptr);
    bool idle = false;
    {
        QMutexLocker lock(&m_keeper->mutex);
        idle = m_keeper->running == 0;
        if (!idle) {
            m_connection->moveToThread(nullptr);
            m_keeper->orphan = m_connection;
        }
    }
    if (idle)
        delete m_connection;
}

DatabaseThread *DatabaseThread::serving(const SqlConnection *connection)
{
    if (!connection || !connection->parent())
        return nullptr;
    for (DatabaseThread *thread :
         connection->parent()->findChildren<DatabaseThread *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (thread->connection() == connection)
            return thread;
    }
    return nullptr;
}

void DatabaseThread::startWorker()
{
    auto worker = std::make_shared<Worker>();
    const std::shared_ptr<Keeper> keeper = m_keeper;
    SqlConnection *connection = m_connection;
    {
        QMutexLocker lock(&keeper->mutex);
        ++keeper->running;
    }
    m_thread = QThread::create([worker, keeper, connection] {
        for (;;) {
            Ticket job;
            {
                QMutexLocker lock(&worker->mutex);
                while (worker->queue.empty() && !worker->stopping)
                    worker->wake.wait(&worker->mutex);
                if (worker->queue.empty())
                    break;
                job = worker->queue.front();
                worker->queue.pop_front();
                JobState queued = JobState::Queued;
                if (!job->state.compare_exchange_strong(queued, JobState::Running))
                    continue;
                worker->current = job;
            }
            connection->beginJob();
            job->work();
            // What the job holds goes here, where it was used.
            job->work = nullptr;
            // Only what this thread opened: a thread that was let go may
            // share the connection object with the one after it.
            if (connection->isCancelled())
                connection->closeOpenedHere();
            QMutexLocker lock(&worker->mutex);
            worker->current.reset();
            job->state = JobState::Finished;
        }
        connection->closeOpenedHere();
        keeper->release();
    });
    m_thread->setObjectName(QStringLiteral("Velmora database"));
    m_worker = worker;
    m_thread->start();
}

void DatabaseThread::detachWorker()
{
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_worker->mutex);
        m_worker->stopping = true;
        m_worker->wake.wakeAll();
    }
    // Ends by itself when its job returns; its object goes then.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    if (m_thread->isFinished())
        m_thread->deleteLater();
    m_thread = nullptr;
    m_worker.reset();
}

DatabaseThread::Ticket DatabaseThread::start(std::function<void()> work)
{
    if (!m_thread)
        startWorker();
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    QMutexLocker lock(&m_worker->mutex);
    m_worker->queue.push_back(job);
    m_worker->wake.wakeAll();
    return job;
}

bool DatabaseThread::isFinished(const Ticket &ticket)
{
    return ticket->state == JobState::Finished;
}

qint64 DatabaseThread::waitingFor(const Ticket &ticket) const
{
    if (ticket->state == JobState::Queued)
        return QDeadlineTimer::current().deadline() - ticket->queuedAt;
    if (ticket->state == JobState::Running && m_worker) {
        QMutexLocker lock(&m_worker->mutex);
        if (m_worker->current == ticket)
            return m_connection->connectingFor();
    }
    return -1;
}

bool DatabaseThread::cancel(const Ticket &ticket, bool abort)
{
    JobState queued = JobState::Queued;
    if (ticket->state.compare_exchange_strong(queued, JobState::Dropped))
        return true;
    if (ticket->state != JobState::Running || !m_worker)
        return false;
    {
        QMutexLocker lock(&m_worker->mutex);
        if (m_worker->current != ticket)
            return false;
    }
    m_connection->cancel(abort);
    if (m_connection->abandonConnect(tr("The Query was cancelled."))) {
        detachWorker();
        return true;
    }
    return false;
}

void DatabaseThread::letGo(const Ticket &ticket)
{
    JobState queued = JobState::Queued;
    if (ticket->state.compare_exchange_strong(queued, JobState::Dropped))
        return;
    if (ticket->state != JobState::Running || !m_worker)
        return;
    {
        QMutexLocker lock(&m_worker->mutex);
        if (m_worker->current != ticket)
            return;
    }
    // Only an attempt to connect can be given up without waiting for it:
    // a statement holds its query's state, so the next job waits its turn.
    if (m_connection->abandonConnect(tr("The server did not answer.")))
        detachWorker();
}
