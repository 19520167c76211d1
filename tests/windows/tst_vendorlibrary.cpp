#include "firebirdclient.h"
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "privateserver.h"
#include "serverwindow.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "testledger.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

#include <tlhelp32.h>

namespace {

const QList<double> LedgerAmounts = {10, 0, 0, 0, 2.5};

struct Module
{
    HMODULE handle;
    QString name;
    QString path;
};

// The modules of this process whose file name is one of names.
QList<Module> loadedModules(const QStringList &names)
{
    QList<Module> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
        const QString name = QString::fromWCharArray(entry.szModule);
        if (names.contains(name, Qt::CaseInsensitive))
            found << Module{entry.hModule, name, QDir::fromNativeSeparators(QString::fromWCharArray(entry.szExePath))};
    }
    CloseHandle(snapshot);
    return found;
}

const QStringList ClientNames = {QStringLiteral("gds32.dll"), QStringLiteral("fbclient.dll"),
                                 QStringLiteral("partialclient.dll"), QStringLiteral("nosqlinfo.dll")};

} // namespace

// Which client library the Query runs on, in a process of its own for each
// case (a client once loaded stays): the one VendorLib names, found the way
// Windows finds a host's DLL, for Qt's driver and the direct calls alike.
class TestVendorLibrary : public QObject, private ServerWindow
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void onlyGds32();
    void onlyFbclient();
    void clientTheHostLoaded();
    void missingLibrary();
    void clientWithoutDirectFunctions();
    void clientWithoutDriverFunction();

private:
    // A folder on the DLL search path holding the client under each name.
    void putOnSearchPath(const QStringList &names);
    void useVendorLib(const QString &name);

    QTemporaryDir m_dlls;
};

void TestVendorLibrary::initTestCase()
{
    QVERIFY2(startLedger(QLatin1String(TestLedger::DefaultSchema),
                         QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);"
                                        "INSERT INTO ACC_MAST VALUES (2, '2024/03/09', '8101', 2.5);")),
             qPrintable(m_server.lastOutput()));
    QVERIFY(loadedModules(ClientNames).isEmpty());
}

void TestVendorLibrary::init()
{
    openWindow();
}

void TestVendorLibrary::cleanup()
{
    closeWindow();
}

void TestVendorLibrary::putOnSearchPath(const QStringList &names)
{
    for (const QString &name : names) {
        const QString from = name == QLatin1String("fbclient.dll") || name == QLatin1String("gds32.dll")
                               ? QStringLiteral(VELMORA_CLIENT_DLL)
                               : QStringLiteral(VELMORA_BIN_FOLDER "/") + name;
        QVERIFY2(QFile::copy(from, m_dlls.filePath(name)), qPrintable(from));
    }
    // As a host does that keeps its DLLs in a folder of their own.
    QVERIFY(SetDllDirectoryW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_dlls.path()).utf16())));
}

void TestVendorLibrary::useVendorLib(const QString &name)
{
    m_config.writeFile(QStringLiteral("dbxdrivers.ini"),
                       QStringLiteral("[Interbase]\r\nGetDriverFunc=getSQLDriverINTERBASE\r\n"
                                      "LibraryName=dbexpint.dll\r\nVendorLib=%1\r\n")
                           .arg(name)
                           .toUtf8());
}

void TestVendorLibrary::onlyGds32()
{
    putOnSearchPath({QStringLiteral("gds32.dll")});
    useVendorLib(QStringLiteral("gds32.dll"));
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), LedgerAmounts);
    const QList<Module> clients = loadedModules(ClientNames);
    QCOMPARE(clients.size(), 1);
    QCOMPARE(clients.first().path, QDir(m_dlls.path()).filePath(QStringLiteral("gds32.dll")));
    // The direct calls run on it too.
    QVERIFY(FirebirdClient::instance());
}

void TestVendorLibrary::onlyFbclient()
{
    putOnSearchPath({QStringLiteral("fbclient.dll")});
    useVendorLib(QStringLiteral("fbclient.dll"));
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), LedgerAmounts);
    const QList<Module> clients = loadedModules(ClientNames);
    QCOMPARE(clients.size(), 1);
    QCOMPARE(clients.first().name.toLower(), QStringLiteral("fbclient.dll"));
    QVERIFY(FirebirdClient::instance());
}

void TestVendorLibrary::clientTheHostLoaded()
{
    // Loaded by its path from a folder Windows would not search, as a
    // dbExpress host has its client loaded before it calls us.
    const QString path = m_dlls.filePath(QStringLiteral("gds32.dll"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_CLIENT_DLL), path));
    const HMODULE hosts = LoadLibraryW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()));
    QVERIFY(hosts);
    useVendorLib(QStringLiteral("gds32.dll"));
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), LedgerAmounts);
    const QList<Module> clients = loadedModules(ClientNames);
    QCOMPARE(clients.size(), 1);
    QCOMPARE(clients.first().handle, hosts);
}

void TestVendorLibrary::missingLibrary()
{
    useVendorLib(QStringLiteral("nosuch.dll"));
    const QStringList messages = query();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("Vendor library \"nosuch.dll\" could not be loaded")),
             qPrintable(messages.first()));
    QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({0, 0, 0, 0, 0}));
    QVERIFY(m_form->isVisible() && m_form->isEnabled());
}

void TestVendorLibrary::clientWithoutDirectFunctions()
{
    // Passes on every function the driver calls to fbclient.dll, and has
    // none of the others (isc_start_multiple among them).
    putOnSearchPath({QStringLiteral("fbclient.dll"), QStringLiteral("partialclient.dll")});
    useVendorLib(QStringLiteral("partialclient.dll"));
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), LedgerAmounts);
    QVERIFY(!FirebirdClient::instance());
    // A second Query, on the open connection, through the driver again.
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), LedgerAmounts);
}

void TestVendorLibrary::clientWithoutDriverFunction()
{
    // Everything but isc_dsql_sql_info, which the driver calls.
    putOnSearchPath({QStringLiteral("fbclient.dll"), QStringLiteral("nosqlinfo.dll")});
    useVendorLib(QStringLiteral("nosqlinfo.dll"));
    const QStringList messages = query();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("\"nosqlinfo.dll\"")), qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(QStringLiteral("isc_dsql_sql_info")), qPrintable(messages.first()));
    QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({0, 0, 0, 0, 0}));

    // Nothing was bound to it: the mended configuration works in the same window.
    useVendorLib(QStringLiteral("fbclient.dll"));
    QCOMPARE(query(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), LedgerAmounts);
}

QTEST_MAIN(TestVendorLibrary)
#include "tst_vendorlibrary.moc"
