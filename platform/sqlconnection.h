#pragma once

#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <atomic>

#include <ibase.h>

class QThread;

// A named database connection that opens itself on first use: only then
// does it read its entry in dbxconnections.ini (when LoadParamsOnConnect is
// on) and its driver's section in dbxdrivers.ini, whose LibraryName,
// GetDriverFunc and VendorLib choose and load the driver. It never asks the
// user to log in: User_Name and Password come from the entry. The
// Qt SQL connection it opens is named "<owner>.<name>", for example
// "DataModPub.SQLConnection1" (with "#2", "#3" after it while one of that
// name is still held by an attempt that was given up).
//
// A Qt SQL connection belongs to the thread that opened it: database() is
// valid there only, and close() from another thread gives the connection
// up at once (closing() is emitted there) while the thread that opened it
// releases it on its next use. The state (connected, errors, counts) can
// be read from any thread, and cancel() and abandonConnect() are meant to
// be called from another thread than the one that waits in open() or in
// a statement.
class ProfileFile;

class SqlConnection : public QObject
{
    Q_OBJECT
public:
    using Params = QVector<QPair<QString, QString>>;

    explicit SqlConnection(QObject *parent = nullptr);
    ~SqlConnection() override;

    QString connectionName() const { return m_connectionName; }
    void setConnectionName(const QString &name) { m_connectionName = name; }
    QString driverName() const { return m_driverName; }
    void setDriverName(const QString &name) { m_driverName = name; }
    bool loadParamsOnConnect() const { return m_loadParamsOnConnect; }
    void setLoadParamsOnConnect(bool on) { m_loadParamsOnConnect = on; }

    Params params() const { return m_params; }
    void setParams(const Params &params) { m_params = params; }
    QString param(const QString &key) const;

    // Opens the connection unless it is open; on failure the connection
    // stays closed, lastError() says why and the next call tries again.
    bool open();
    void close();
    bool isConnected() const;
    // After a statement failed: a connection whose server no longer
    // answers is closed, so that the next statement connects afresh; one
    // that answers stays open (the statement's own error, an overflow, say,
    // costs no reconnection). True when it was closed.
    bool closeIfLost();
    QString lastError() const;

    // The Qt SQL connection name, valid while connected.
    QString sqlConnectionName() const;
    // The open connection, on the thread that opened it; invalid elsewhere.
    QSqlDatabase database() const;

    // How many times the connection has been opened, for diagnostics.
    int openCount() const { return m_openCount.load(); }

    // What the server said of its version when the connection opened, as
    // "LI-V3.0.11.33637 Firebird 3.0"; empty when it could not be asked.
    QString serverVersion() const;

    // How long the attempt to connect under way has waited, in
    // milliseconds; -1 when none is under way.
    qint64 connectingFor() const;
    // The Database of the attempt under way, or of the last one.
    QString connectingTo() const;
    // Gives the attempt under way up: when the server answers at last, or
    // the client library gives up, that open() fails and undoes what it
    // made, touching nothing a later attempt uses. False when no attempt
    // was under way.
    bool abandonConnect(const QString &reason);

    // Stops the statement running on the connection: `abort` also closes
    // the client's end of it, which frees a call waiting on a server that
    // does not answer (the call then reports the connection lost). From
    // then on open() fails, so that nothing else starts on it, until
    // beginJob().
    void cancel(bool abort);
    bool isCancelled() const;
    void beginJob();

    // Releases what the calling thread opened: its connection, and those
    // given up from other threads.
    void closeOpenedHere();

signals:
    // The connection is about to close: statements prepared on it go now.
    void closing();

private:
    struct Given
    {
        QString name;
        QThread *thread;
    };
    bool loadFile(const char *fileName, ProfileFile *file);
    bool loadConfiguration();
    bool resolveDriver(QString *qtDriver);
    bool fail(const QString &message);
    QString freeConnectionName() const;
    void releaseGivenUp();

    QString m_connectionName;
    QString m_driverName;
    bool m_loadParamsOnConnect = false;
    Params m_params;

    // What other threads read or change, under m_mutex.
    mutable QMutex m_mutex;
    QString m_lastError;
    QString m_openedAs;
    QThread *m_openedOn = nullptr;
    QString m_serverVersion;
    isc_db_handle m_attachment = 0;
    bool m_connected = false;
    bool m_cancelled = false;
    QVector<Given> m_givenUp;
    // The attempt to connect under way (0: none), when it began, and the
    // attempts given up that have not returned yet.
    quint64 m_attempts = 0;
    quint64 m_connecting = 0;
    qint64 m_connectingSince = 0;
    QString m_connectingTo;
    QVector<quint64> m_abandoned;
    std::atomic<int> m_openCount{0};
};
