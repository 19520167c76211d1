#include "privateserver.h"

#include "testledger.h"

#include <QFile>
#ifdef Q_OS_WIN
#include "linuxcommand.h"
#endif

#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>

PrivateServer::PrivateServer()
    // Commas, '=' and ';' on purpose: the configuration reader must pass
    // the password on as it stands.
    : m_password(QStringLiteral("Vm,9=x;%1").arg(QRandomGenerator::global()->bounded(100000, 999999)))
{
#ifdef Q_OS_WIN
    // Wine shows a Unix symbolic link as the file or folder it points to, so
    // a removal from this side goes through any link below the folder (the
    // server's root once linked to the system's Firebird files, which such
    // a removal deleted): the folder is removed on the Linux side, where rm
    // does not follow links.
    m_dir.setAutoRemove(false);
#endif
}

PrivateServer::~PrivateServer()
{
    if (m_running)
        stop();
#ifdef Q_OS_WIN
    const QString linuxFolder = folder();
    QByteArray output;
    if (linuxFolder.startsWith(QLatin1Char('/')))
        LinuxCommand::run(QStringLiteral("rm"), {QStringLiteral("-rf"), linuxFolder}, {}, 60000, &output);
#endif
}

bool PrivateServer::script(const QStringList &arguments)
{
#ifdef Q_OS_WIN
    // Under Wine the server runs on the Linux side.
    QByteArray output;
    const int code = LinuxCommand::run(
        QStringLiteral("bash"), QStringList{sourceFolder() + QStringLiteral("/tests/support/fbserver.sh")} + arguments,
        {}, 60000, &output);
    m_output = QString::fromLocal8Bit(output);
    return code == 0;
#else
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"),
                  QStringList{sourceFolder() + QStringLiteral("/tests/support/fbserver.sh")} + arguments);
    process.waitForFinished(60000);
    m_output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
#endif
}

bool PrivateServer::start()
{
    if (m_port == 0) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        m_port = probe.serverPort();
    }
    // The server shares the lock folder of the test run's Firebird programs.
    m_running = script(
        {QStringLiteral("start"), folder(), QString::number(m_port), m_password, firebirdToolsLockFolder()});
    return m_running;
}

bool PrivateServer::stop()
{
    m_running = false;
    return script({QStringLiteral("stop"), folder()});
}

bool PrivateServer::kill()
{
    m_running = false;
    return script({QStringLiteral("kill"), folder()});
}

bool PrivateServer::pause()
{
    return signal(QStringLiteral("-STOP"));
}

bool PrivateServer::resume()
{
    return signal(QStringLiteral("-CONT"));
}

bool PrivateServer::signal(const QString &name)
{
    QFile pidFile(m_dir.path() + QStringLiteral("/server.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
    return !pid.isEmpty() && QProcess::execute(QStringLiteral("kill"), {name, pid}) == 0;
}

QString PrivateServer::databaseUrl(const QString &path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(path);
}

bool PrivateServer::createDatabase(const QString &path, const QString &schema)
{
    TestLedger isql;
    const bool ok = isql.run(
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2' DEFAULT CHARACTER SET UTF8;\n"
                       "%3\nCOMMIT;\n")
            .arg(databaseUrl(path), m_password, schema),
        QStringLiteral("-"));
    m_output = isql.lastOutput();
    return ok;
}

bool PrivateServer::run(const QString &path, const QString &sql)
{
    TestLedger isql;
    const bool ok = isql.run(sql, databaseUrl(path), m_password);
    m_output = isql.lastOutput();
    return ok;
}

QString PrivateServer::folder() const
{
#ifdef Q_OS_WIN
    // The server runs on the Linux side, and so do the paths it is given.
    return LinuxCommand::unixPath(m_dir.path());
#else
    return m_dir.path();
#endif
}
