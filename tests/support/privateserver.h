#pragma once

#include <QString>
#include <QTemporaryDir>

// A Firebird server of the test's own on a free loopback port, with its
// own security database and SYSDBA password (tests/support/fbserver.sh).
class PrivateServer
{
public:
    PrivateServer();
    ~PrivateServer();

    bool start();
    bool stop();
    bool kill();
    // Stops the server's process where it is, as a link that hangs would
    // (SIGSTOP: the port stays open and nothing answers), and lets it go on.
    bool pause();
    bool resume();
    QString lastOutput() const { return m_output; }

    int port() const { return m_port; }
    QString password() const { return m_password; }
    // The server's folder, as the server sees it (a Linux path under Wine).
    QString folder() const;
    // "127.0.0.1/PORT:PATH", the way a connection entry names a database.
    QString databaseUrl(const QString &path) const;
    // Creates a database on the server with the schema.
    bool createDatabase(const QString &path, const QString &schema);
    // Runs statements on a database of the server through isql.
    bool run(const QString &path, const QString &sql);

private:
    bool script(const QStringList &arguments);
    bool signal(const QString &name);

    QTemporaryDir m_dir;
    int m_port = 0;
    QString m_password;
    QString m_output;
    bool m_running = false;
};
