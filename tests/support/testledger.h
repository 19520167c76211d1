#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

// A Firebird database of a test's own, in a temporary folder, with the two
// configuration files of the database layer beside it. The folder becomes
// the per-user configuration folder of the process (XDG_CONFIG_HOME), so
// that the connection finds the files there.
class TestLedger
{
public:
    // The usual shape of the host's table.
    static const char DefaultSchema[];

    TestLedger();
    // Gives XDG_CONFIG_HOME back the value it had before useConfig(), if it
    // still names this ledger's folder, however the test ended.
    ~TestLedger();
    TestLedger(const TestLedger &) = delete;
    TestLedger &operator=(const TestLedger &) = delete;

    QString folder() const { return m_dir.path(); }
    // The database as a connection names it: its file, or under Wine,
    // where Windows has no embedded engine, its URL on a private server the
    // process's ledgers share (on the Linux side).
    QString databasePath() const;
    // SYSDBA's password for it: none for the embedded engine, the shared
    // server's under Wine.
    QString password() const;
    QString configFolder() const { return m_dir.path() + QStringLiteral("/config/Velmora"); }

    // Creates the database with the schema (embedded engine), in the
    // default character set `charSet`.
    bool create(const QString &schema = QLatin1String(DefaultSchema), const QString &charSet = QStringLiteral("UTF8"));
    // Runs SQL statements through isql (embedded, or on `database` when
    // given); the text must end each statement with ';'.
    bool run(const QString &sql, const QString &database = QString(), const QString &password = QString());
    QString lastOutput() const { return m_output; }
    // Runs statements in this process, beside connections that are open
    // on the file (the embedded engine lets one process at a time open it).
    // Returns the first column of the last statement's first row.
    bool exec(const QStringList &statements, QVariant *result = nullptr);

    // Writes dbxconnections.ini and dbxdrivers.ini with Quandor naming
    // `database` (default: this ledger's file) and makes them the ones the
    // process finds.
    void writeConfig(const QString &database = QString(), const QString &user = QStringLiteral("sysdba"),
                     const QString &password = QString());
    void writeFile(const QString &name, const QByteArray &contents);
    void useConfig();

private:
    QByteArray configHome() const;

    QTemporaryDir m_dir;
    QString m_output;
    bool m_configUsed = false;
    bool m_hadConfigHome = false;
    QByteArray m_previousConfigHome;
};

// The source folder, for scripts the tests use.
QString sourceFolder();

// The lock folder for Firebird's own programs that the tests start (isql,
// the private server). They are x86-64 programs; in a 32-bit test run the
// 32-bit engine in the test process must not share its lock files with
// them, whose shared-memory layout differs (VELMORA_TOOLS_FIREBIRD_LOCK
// names another folder then). The database files themselves stay guarded:
// each engine locks the files it has open.
QString firebirdToolsLockFolder();
