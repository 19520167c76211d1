/*
 * Builds a throwaway Firebird database for a test and makes the process's configuration lookup
 * find files that point at it. create() and run() hand SQL to the isql program through a script
 * file, while exec() uses a connection inside the test process; both ways leave their messages in
 * m_output. writeConfig() writes the two configuration files and then calls useConfig(), which
 * redirects XDG_CONFIG_HOME until the destructor puts it back. On Windows the ledgers share one
 * private server, isql runs on the Linux side, and the configuration is also copied to a single
 * system folder.
 */
#include "testledger.h"

#ifdef Q_OS_WIN
#include "linuxcommand.h"
#endif

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include "privateserver.h"

#include <QStandardPaths>

namespace {

// The server of this process's ledgers, started with the first of them.
PrivateServer *ledgerServer()
{
    // Both statics are initialised on the first call only, so the result of the start is
    // remembered: after a failure each later call warns again and returns null without another
    // attempt.
    static PrivateServer server;
    static const bool started = server.start();
    if (!started)
        qWarning("the ledgers' private server did not start: %s", qPrintable(server.lastOutput()));
    return started ? &server : nullptr;
}

// Windows has no XDG_CONFIG_HOME: the per-user folder the connection reads
// is the system's, one for every ledger, and the ledger in use copies its
// configuration files there.
const TestLedger *g_configInUse = nullptr;

QString systemConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Velmora");
}

void copyConfig(const QString &from)
{
    const QString to = systemConfigFolder();
    // Emptying the folder first keeps files of a previously used ledger from surviving, and
    // QFile::copy() does not overwrite an existing file.
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

} // namespace
#endif

const char TestLedger::DefaultSchema[] =
    "CREATE TABLE ACC_MAST (ACC_SEQ INTEGER, ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), R_AMOUNT NUMERIC(15,2));";

QString sourceFolder()
{
    return QStringLiteral(VELMORA_SOURCE_DIR);
}

TestLedger::TestLedger()
{
    // writeFile() creates no folders, so this one, with its parent, has to exist from the start.
    QDir().mkpath(configFolder());
}

QString TestLedger::databasePath() const
{
#ifdef Q_OS_WIN
    PrivateServer *server = ledgerServer();
    // The server sees the Linux file system, so the URL has to carry the Linux form of the
    // temporary folder's path.
    const QString file = LinuxCommand::unixPath(m_dir.path()) + QStringLiteral("/ledger.fdb");
    return server ? server->databaseUrl(file) : file;
#else
    return m_dir.path() + QStringLiteral("/ledger.fdb");
#endif
}

QString TestLedger::password() const
{
#ifdef Q_OS_WIN
    PrivateServer *server = ledgerServer();
    return server ? server->password() : QString();
#else
    return QString();
#endif
}

bool TestLedger::create(const QString &schema, const QString &charSet)
{
    // CREATE DATABASE refuses a file that already exists; removing it lets create() be called
    // again on the same ledger.
    QFile::remove(m_dir.path() + QStringLiteral("/ledger.fdb"));
    QString login = QStringLiteral("USER 'SYSDBA'");
    if (!password().isEmpty())
        login += QStringLiteral(" PASSWORD '%1'").arg(password());
    const QString sql = QStringLiteral("CREATE DATABASE '%1' %2 DEFAULT CHARACTER SET %3;\n%4\nCOMMIT;\n")
                            .arg(databasePath(), login, charSet, schema);
    // With "-" run() passes no database, user or password to isql, since the script's own CREATE
    // DATABASE makes the connection.
    return run(sql, QStringLiteral("-"));
}

bool TestLedger::run(const QString &sql, const QString &database, const QString &password)
{
    // isql reads the statements from a file: from a pipe it goes through
    // its line editor, which drops every byte outside ASCII when the
    // process's locale is not a UTF-8 one (LANG unset, as under su -).
    QString script = sql;
    if (database == QLatin1String("-"))
        script += QStringLiteral("\n");
    else
        script += QStringLiteral("\nCOMMIT;\n");
    QTemporaryFile scriptFile(m_dir.path() + QStringLiteral("/isql-XXXXXX.sql"));
    // The flush matters because another process opens the file by name while this object still
    // holds it open.
    if (!scriptFile.open() || scriptFile.write(script.toUtf8()) < 0 || !scriptFile.flush()) {
        m_output = scriptFile.errorString();
        return false;
    }

    // With -b isql stops at the first error and exits with a nonzero code, which is how a failing
    // statement turns into false. The UTF8 character set matches the toUtf8() of the script.
    QStringList args{QStringLiteral("-q"),   QStringLiteral("-b"), QStringLiteral("-ch"),
                     QStringLiteral("UTF8"), QStringLiteral("-i"), scriptFile.fileName()};
    if (database != QLatin1String("-")) {
        args << QStringLiteral("-u") << QStringLiteral("SYSDBA");
        // The ledger's own password goes only with its own database; for a named database an empty
        // password means that no -p is passed.
        const QString given = password.isEmpty() && database.isEmpty() ? this->password() : password;
        if (!given.isEmpty())
            args << QStringLiteral("-p") << given;
        args << (database.isEmpty() ? databasePath() : database);
    }
#ifdef Q_OS_WIN
    // Under Wine isql runs on the Linux side, on Linux paths.
    args[args.indexOf(scriptFile.fileName())] = LinuxCommand::unixPath(scriptFile.fileName());
    QByteArray output;
    const int code = LinuxCommand::run(QStringLiteral("isql-fb"), args,
                                       {QStringLiteral("FIREBIRD_LOCK=") + firebirdToolsLockFolder()}, 60000, &output);
    m_output = QString::fromUtf8(output);
    if (code != 0)
        m_output += QStringLiteral("\n[isql exit %1]").arg(code);
    return code == 0;
#else
    QProcess isql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), firebirdToolsLockFolder());
    isql.setProcessEnvironment(environment);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // With no input to read, isql cannot sit waiting at a prompt.
    isql.setStandardInputFile(QProcess::nullDevice());
    isql.start(QStringLiteral("isql-fb"), args);
    if (!isql.waitForStarted()) {
        m_output = isql.errorString();
        return false;
    }
    isql.waitForFinished(60000);
    m_output = QString::fromUtf8(isql.readAll());
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
        m_output += QStringLiteral("\n[isql exit %1, status %2, %3]")
                        .arg(isql.exitCode())
                        .arg(int(isql.exitStatus()))
                        .arg(isql.errorString());
    return isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0;
#endif
}

void TestLedger::writeFile(const QString &name, const QByteArray &contents)
{
    QFile file(configFolder() + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
    file.close();
#ifdef Q_OS_WIN
    // The process reads the copy in the system folder, so a file changed in the ledger in use has
    // to be copied again.
    if (g_configInUse == this)
        copyConfig(configFolder());
#endif
}

void TestLedger::writeConfig(const QString &database, const QString &user, const QString &password)
{
    // All three values go in through one arg() call, so a "%2" inside a path is not taken for a
    // placeholder.
    const QString connections = QStringLiteral("[Quandor]\r\n"
                                               "DriverName=Interbase\r\n"
                                               "Database=%1\r\n"
                                               "RoleName=RoleName\r\n"
                                               "User_Name=%2\r\n"
                                               "Password=%3\r\n"
                                               "ServerCharSet=\r\n"
                                               "SQLDialect=3\r\n")
                                    .arg(database.isEmpty() ? databasePath() : database, user,
                                         password.isEmpty() ? this->password() : password);
    writeFile(QStringLiteral("dbxconnections.ini"), connections.toUtf8());
    writeFile(
        QStringLiteral("dbxdrivers.ini"),
        "[Interbase]\r\nGetDriverFunc=getSQLDriverINTERBASE\r\nLibraryName=dbexpint.dll\r\nVendorLib=gds32.dll\r\n");
    useConfig();
}

TestLedger::~TestLedger()
{
#ifdef Q_OS_WIN
    // Only the ledger in use clears the shared folder; destroying another one must not take its
    // configuration away.
    if (g_configInUse == this) {
        QDir(systemConfigFolder()).removeRecursively();
        g_configInUse = nullptr;
    }
#endif
    if (!m_configUsed || qgetenv("XDG_CONFIG_HOME") != configHome())
        return;
    // An unset variable and an empty one differ, so one that was not there is removed again, not
    // set to an empty value.
    if (m_hadConfigHome)
        qputenv("XDG_CONFIG_HOME", m_previousConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QByteArray TestLedger::configHome() const
{
    // Encoded as the environment holds it, so that the destructor can compare it with qgetenv()
    // byte for byte.
    return QFile::encodeName(m_dir.path() + QStringLiteral("/config"));
}

void TestLedger::useConfig()
{
    // Only the first call remembers: later ones may come while another
    // ledger's folder is in use, which must not be what comes back.
    if (!m_configUsed) {
        m_configUsed = true;
        m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_previousConfigHome = qgetenv("XDG_CONFIG_HOME");
    }
    qputenv("XDG_CONFIG_HOME", configHome());
#ifdef Q_OS_WIN
    g_configInUse = this;
    copyConfig(configFolder());
#endif
}

bool TestLedger::exec(const QStringList &statements, QVariant *result)
{
    // The object's address keeps the connection names of ledgers that exist at the same time
    // apart.
    const QString name = QStringLiteral("TestLedger-%1").arg(quintptr(this));
    bool ok = true;
    {
        // The connection and its queries must be gone before removeDatabase() is called, so they
        // live in a block of their own.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(databasePath());
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(password());
        ok = db.open();
        m_output = db.lastError().text();
        // The first failing statement ends the loop and leaves its error in m_output. Each
        // statement that yields a row overwrites the result: an INSERT followed by a SELECT
        // COUNT(*) leaves the count.
        for (int i = 0; ok && i < statements.size(); ++i) {
            QSqlQuery query(db);
            ok = query.exec(statements.at(i));
            m_output = query.lastError().text();
            if (ok && result && query.next())
                *result = query.value(0);
        }
        if (ok)
            db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString firebirdToolsLockFolder()
{
    // A variable set to an empty value counts as not set here.
    const QString tools = qEnvironmentVariable("VELMORA_TOOLS_FIREBIRD_LOCK");
    return tools.isEmpty() ? qEnvironmentVariable("FIREBIRD_LOCK") : tools;
}
