#pragma once

#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// A named database connection that opens itself on first use: only then
// does it read its entry in dbxconnections.ini (when LoadParamsOnConnect is
// on) and its driver's section in dbxdrivers.ini, whose LibraryName,
// GetDriverFunc and VendorLib choose and load the driver. It never asks the
// user to log in: User_Name and Password come from the entry. The
// Qt SQL connection it opens is named "<owner>.<name>", for example
// "DataModPub.SQLConnection1".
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
    QString lastError() const { return m_lastError; }

    // The Qt SQL connection name, valid while connected.
    QString sqlConnectionName() const;
    QSqlDatabase database() const;

    // How many times the connection has been opened, for diagnostics.
    int openCount() const { return m_openCount; }

    // What the server said of its version when the connection opened, as
    // "LI-V3.0.11.33637 Firebird 3.0"; empty when it could not be asked.
    QString serverVersion() const { return m_serverVersion; }

signals:
    // The connection is about to close: statements prepared on it go now.
    void closing();

private:
    bool loadFile(const char *fileName, ProfileFile *file);
    bool loadConfiguration();
    bool resolveDriver(QString *qtDriver);
    bool fail(const QString &message);

    QString m_connectionName;
    QString m_driverName;
    bool m_loadParamsOnConnect = false;
    Params m_params;
    QString m_lastError;
    QString m_openedAs;
    QString m_serverVersion;
    int m_openCount = 0;
};
