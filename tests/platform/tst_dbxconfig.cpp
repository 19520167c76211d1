#include "dbxconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Where the configuration files are looked for, on their own: no
// database, no window.
class TestDbxConfig : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void foldersInOrder();
    void firstFolderWinsForEachFile();

private:
    void write(const QString &folder, const char *fileName);

    QTemporaryDir m_user;
    QTemporaryDir m_system;
    QByteArray m_savedHome;
    QByteArray m_savedDirs;
};

void TestDbxConfig::init()
{
    QVERIFY(m_user.isValid() && m_system.isValid());
    m_savedHome = qgetenv("XDG_CONFIG_HOME");
    m_savedDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_user.path()));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_system.path()));
}

void TestDbxConfig::cleanup()
{
    qputenv("XDG_CONFIG_HOME", m_savedHome);
    qputenv("XDG_CONFIG_DIRS", m_savedDirs);
}

void TestDbxConfig::write(const QString &folder, const char *fileName)
{
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QLatin1Char('/') + QLatin1String(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Quandor]\n");
}

void TestDbxConfig::foldersInOrder()
{
    // The program's folder (this test links the library statically, so it
    // is also the library's, listed once), then the user's, then the
    // system's configuration folder.
    const QStringList expected = {QDir::cleanPath(QCoreApplication::applicationDirPath()),
                                  QDir::cleanPath(m_user.path() + QStringLiteral("/Velmora")),
                                  QDir::cleanPath(m_system.path() + QStringLiteral("/Velmora"))};
    QCOMPARE(DbxConfig::searchFolders(), expected);
}

void TestDbxConfig::firstFolderWinsForEachFile()
{
    const QString user = m_user.path() + QStringLiteral("/Velmora");
    const QString system = m_system.path() + QStringLiteral("/Velmora");
    QCOMPARE(DbxConfig::locate(QLatin1String(DbxConfig::ConnectionsFile)), QString());

    write(system, DbxConfig::ConnectionsFile);
    write(system, DbxConfig::DriversFile);
    QCOMPARE(DbxConfig::locate(QLatin1String(DbxConfig::ConnectionsFile)),
             QFileInfo(system + QStringLiteral("/dbxconnections.ini")).absoluteFilePath());

    // The user's file comes first; the drivers' file, which the user's
    // folder lacks, is still the system's.
    write(user, DbxConfig::ConnectionsFile);
    QCOMPARE(DbxConfig::locate(QLatin1String(DbxConfig::ConnectionsFile)),
             QFileInfo(user + QStringLiteral("/dbxconnections.ini")).absoluteFilePath());
    QCOMPARE(DbxConfig::locate(QLatin1String(DbxConfig::DriversFile)),
             QFileInfo(system + QStringLiteral("/dbxdrivers.ini")).absoluteFilePath());

    // A folder of that name is no file.
    QVERIFY(QFile::remove(user + QStringLiteral("/dbxconnections.ini")));
    QVERIFY(QDir().mkpath(user + QStringLiteral("/dbxconnections.ini")));
    QCOMPARE(DbxConfig::locate(QLatin1String(DbxConfig::ConnectionsFile)),
             QFileInfo(system + QStringLiteral("/dbxconnections.ini")).absoluteFilePath());
}

QTEST_GUILESS_MAIN(TestDbxConfig)
#include "tst_dbxconfig.moc"
