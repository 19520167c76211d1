/*
 * Checks the SQL connection of a TDataModPub: its own settings, when it opens, what it reports
 * when it cannot open, and which role, character set and value lengths it takes. Most tests write
 * dbxconnections.ini and dbxdrivers.ini through a TestLedger, make that configuration current,
 * create a module and then query through a SqlDataSet. The order matters because the connection
 * opens lazily: the files are read at the first query, not when the module is created. The
 * database in m_ledger is filled once and shared, so a sum of 150.25 shows that a query reached
 * that ledger.
 */
#include "frndatamod.h"
#include "sqlconnection.h"
#include "sqldataset.h"
#include "testledger.h"

#include <QtTest>

#include <memory>

namespace {

// Runs one statement through the window's path: a data set that finds
// DataModPub.SQLConnection1 by name. Gives the first column of the first row.
bool selectOne(const QString &sql, QString *result, QString *error)
{
    // The data set gets a name and no pointer, so the caller must keep a TDataModPub alive while
    // this runs. Executing the statement is also what opens a connection that is still closed.
    SqlDataSet dataSet;
    dataSet.setSqlConnection(QStringLiteral("DataModPub.SQLConnection1"));
    QVector<SqlDataSet::Row> rows;
    // On failure only *error is written and *result keeps its old value, so callers check the
    // return value before they compare the text.
    if (!dataSet.execute(sql, {}, &rows)) {
        *error = dataSet.lastError();
        return false;
    }
    *result = rows.value(0).value(0).toString();
    // True means that the statement ran, not that it found a row: with no rows, value(0) falls
    // back to a default value and *result becomes an empty string.
    return true;
}

// The total tells the tests which ledger answered: 150.25 for m_ledger, 12.5 for the Big5 ledger,
// 7 for the second one in the last test. The text carries no trailing zeros, so 12.50 compares as
// "12.5".
bool sumAll(QString *result, QString *error)
{
    return selectOne(QStringLiteral("SELECT SUM(R_AMOUNT) FROM ACC_MAST"), result, error);
}

// The role and the character set the server sees for this connection.
const char RoleAndCharSet[] =
    "SELECT TRIM(CURRENT_ROLE) || '/' || TRIM(c.RDB$CHARACTER_SET_NAME)"
    " FROM MON$ATTACHMENTS a JOIN RDB$CHARACTER_SETS c ON c.RDB$CHARACTER_SET_ID = a.MON$CHARACTER_SET_ID"
    " WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION";

} // namespace

// Qt Test calls initTestCase first and then the slots in the order declared. A slot with a _data
// partner runs once for each row of that table.
class TestSqlConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void moduleHoldsItsSettings();
    void creatingReadsNothing();
    void opensLazilyAndStaysOpen();
    void failures_data();
    void failures();
    void valueLimits_data();
    void valueLimits();
    void nulInAValue();
    void roleAndCharacterSet_data();
    void roleAndCharacterSet();
    void entryChangeTakesEffectInNextModule();

private:
    // Its rows do not change after initTestCase. Tests that need broken files or other data create
    // a TestLedger of their own, and call writeConfig() here to make this ledger the configured
    // one again.
    TestLedger m_ledger;
};

void TestSqlConnection::initTestCase()
{
    // A failed check in initTestCase keeps Qt Test from running the other slots, which could not
    // work without this database.
    QVERIFY2(m_ledger.create(), qPrintable(m_ledger.lastOutput()));
    // 100.25 + 50 gives the 150.25 expected throughout. The grant lets logins that do not own the
    // table read it, such as the name of 31 letters in valueLimits_data.
    QVERIFY2(m_ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 100.25);"
                                         "INSERT INTO ACC_MAST VALUES (2, '2024/03/02', '5101', 50);"
                                         "GRANT SELECT ON ACC_MAST TO PUBLIC;")),
             qPrintable(m_ledger.lastOutput()));
}

void TestSqlConnection::moduleHoldsItsSettings()
{
    // Nothing is queried in this test, so the values checked are those the module sets itself,
    // before any entry in dbxconnections.ini is read.
    TDataModPub module;
    QCOMPARE(module.objectName(), QStringLiteral("DataModPub"));
    // Finding the child by its object name matters as much as the member does: data sets look the
    // connection up as "DataModPub.SQLConnection1", made of this name and the module's.
    SqlConnection *connection = module.findChild<SqlConnection *>(QStringLiteral("SQLConnection1"));
    QCOMPARE(connection, module.SQLConnection1);
    QCOMPARE(connection->connectionName(), QStringLiteral("Quandor"));
    QVERIFY(connection->loadParamsOnConnect());
    QCOMPARE(connection->driverName(), QStringLiteral("Interbase"));
    QCOMPARE(connection->param(QStringLiteral("user_name")), QStringLiteral("sysdba"));
    QCOMPARE(connection->param(QStringLiteral("SQLDialect")), QStringLiteral("3"));
    QCOMPARE(connection->param(QStringLiteral("Interbase TransIsolation")), QStringLiteral("ReadCommited"));
    // The module holds no password of its own; the tests that connect supply one, where needed,
    // through the connections entry.
    QVERIFY(connection->param(QStringLiteral("Password")).isEmpty());
    // The count catches a parameter lost or added among those not checked by name above.
    QCOMPARE(connection->params().size(), 14);
}

void TestSqlConnection::creatingReadsNothing()
{
    // Configuration that would fail loudly if it were read.
    TestLedger empty;
    // Neither ini file has been written to this folder, so an attempt to open would fail with "was
    // not found" and leave its text in lastError().
    empty.useConfig();
    {
        TDataModPub module;
        QVERIFY(!module.SQLConnection1->isConnected());
        QCOMPARE(module.SQLConnection1->openCount(), 0);
        QVERIFY(module.SQLConnection1->lastError().isEmpty());
    }
    // Runs after the module is destroyed, so it covers both ends of its life. Qt's list of
    // connections is global to the process, which means a connection left over from an earlier
    // test would show here too.
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestSqlConnection::opensLazilyAndStaysOpen()
{
    m_ledger.writeConfig();
    // Held by pointer so that the test can destroy the module partway and look at Qt's connection
    // list afterwards.
    auto module = std::make_unique<TDataModPub>();
    QString sum, error;
    // This first statement is what opens the connection; no test code calls open().
    QVERIFY2(sumAll(&sum, &error), qPrintable(error));
    QCOMPARE(sum, QStringLiteral("150.25"));
    QVERIFY(module->SQLConnection1->isConnected());
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{QStringLiteral("DataModPub.SQLConnection1")});
    QVERIFY(sumAll(&sum, &error));
    // Two statements have run and the count is still 1, so the second one used the connection the
    // first had opened.
    QCOMPARE(module->SQLConnection1->openCount(), 1);
    // Destroying the module must also remove the connection from Qt's list, so that the next
    // module can register the same name.
    module.reset();
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

// Each row gives the contents of the two ini files and a part of the error they must lead to. A
// null array means that the file is not written at all, which is a different case from a file
// without entries.
void TestSqlConnection::failures_data()
{
    QTest::addColumn<QByteArray>("connections");
    QTest::addColumn<QByteArray>("drivers");
    QTest::addColumn<QString>("message");

    const QByteArray drivers =
        "[Interbase]\nGetDriverFunc=getSQLDriverINTERBASE\nLibraryName=dbexpint.dll\nVendorLib=gds32.dll\n";
    // A complete entry that connects. It ends in a newline with its section still open, so rows
    // can append further keys for "Quandor" to it.
    const QByteArray good = "[Quandor]\nDriverName=Interbase\nDatabase=" + m_ledger.databasePath().toUtf8()
                          + "\nUser_Name=sysdba\nPassword=" + m_ledger.password().toUtf8() + "\n";
    QTest::newRow("no connections file") << QByteArray() << drivers << "dbxconnections.ini was not found";
    QTest::newRow("no entry") << QByteArray("[Other]\nDatabase=x\n") << drivers << "\"Quandor\" is not defined";
    // The newline gives a file that exists but defines nothing, so the error is about the entry
    // and not about a missing file.
    QTest::newRow("empty file") << QByteArray("\n") << drivers << "\"Quandor\" is not defined";
    // The length is passed because the data starts with a NUL: without it the array would end
    // there and come out empty.
    QTest::newRow("binary file") << QByteArray("\x00\xff\xfe\x01[\x02\x00=\x9f", 10) << drivers
                                 << "dbxconnections.ini: line 1 cannot be decoded";
    QTest::newRow("Latin-1 password") << good + "Password=caf\xE9\n"
                                      << drivers
                                      << "dbxconnections.ini: line " + QString::number(good.count('\n') + 1)
                                             + " cannot be decoded: it is not UTF-8 or Big5 text";
    // The appended comment line adds two bytes for "; ", 1,048,576 letters and a newline, hence
    // the + 3 in the expected size. The size is over the limit whatever the good entry's length.
    QTest::newRow("file too large") << good + "; " + QByteArray(1024 * 1024, 'c') + "\n"
                                    << drivers
                                    << "dbxconnections.ini: the file is "
                                           + QString::number(good.size() + 1024 * 1024 + 3)
                                           + " bytes, more than the 1048576 bytes";
    QTest::newRow("entry without Database")
        << QByteArray("[Quandor]\nDriverName=Interbase\n") << drivers << "names no Database";
    QTest::newRow("no drivers file") << good << QByteArray() << "dbxdrivers.ini was not found";
    QTest::newRow("driver not listed") << good << QByteArray("[Oracle]\nLibraryName=dbexpora.dll\n")
                                       << "Driver \"Interbase\" is not defined";
    QTest::newRow("unknown driver library") << good
                                            << QByteArray("[Interbase]\nGetDriverFunc=getSQLDriverINTERBASE\n"
                                                          "LibraryName=dbexpfoo.dll\nVendorLib=gds32.dll\n")
                                            << "\"dbexpfoo.dll\"";
    // The library itself is a known one here; only the function name belongs to another driver, so
    // the error must name the entry.
    QTest::newRow("another driver's entry") << good
                                            << QByteArray("[Interbase]\nGetDriverFunc=getSQLDriverORACLE\n"
                                                          "LibraryName=dbexpint.dll\nVendorLib=gds32.dll\n")
                                            << "has no entry \"getSQLDriverORACLE\"";
    // A missing key reads as an empty name, which is why the message quotes nothing between the
    // quotation marks.
    QTest::newRow("no GetDriverFunc") << good
                                      << QByteArray("[Interbase]\nLibraryName=dbexpint.dll\nVendorLib=gds32.dll\n")
                                      << "has no entry \"\"";
    // An empty VendorLib and, in the next row, an absent one must give the same message.
    QTest::newRow("empty VendorLib") << good
                                     << QByteArray("[Interbase]\nGetDriverFunc=getSQLDriverINTERBASE\n"
                                                   "LibraryName=dbexpint.dll\nVendorLib=\n")
                                     << "Driver \"Interbase\" names no VendorLib";
    QTest::newRow("no VendorLib") << good
                                  << QByteArray("[Interbase]\nGetDriverFunc=getSQLDriverINTERBASE\n"
                                                "LibraryName=dbexpint.dll\n")
                                  << "Driver \"Interbase\" names no VendorLib";
    QTest::newRow("vendor library missing") << good
                                            << QByteArray("[Interbase]\nGetDriverFunc=getSQLDriverINTERBASE\n"
                                                          "LibraryName=dbexpint.dll\nVendorLib=libnosuchclient.so\n")
                                            << "Vendor library \"libnosuchclient.so\" could not be loaded";
    // The driver reads ";" as the start of another connection option.
    QTest::newRow("role with an option behind it") << good + "RoleName=LEDGER_READER;ISC_DPB_LC_CTYPE=NONE\n"
                                                   << drivers << "RoleName holds a \";\"";
    QTest::newRow("character set with an option behind it")
        << good + "ServerCharSet=UTF8;ISC_DPB_SQL_ROLE_NAME=RDB$ADMIN\n"
        << drivers << "ServerCharSet holds a \";\"";
    // Only the file name is expected in the error, so the row does not depend on how the rest of
    // the text is worded. The next row does the same.
    QTest::newRow("database file missing")
        << QByteArray("[Quandor]\nDriverName=Interbase\nDatabase=" + m_ledger.folder().toUtf8() + "/none.fdb\n")
        << drivers << "none.fdb";
    QTest::newRow("not a database") << QByteArray(
        "[Quandor]\nDriverName=Interbase\nDatabase=" + m_ledger.configFolder().toUtf8() + "/dbxdrivers.ini\n")
                                    << drivers << "dbxdrivers.ini";
    // The module itself holds SQLDialect 3. The 1 in the entry takes its place when the connection
    // loads its parameters, and that makes the attempt fail.
    QTest::newRow("dialect 1") << good + "SQLDialect=1\n" << drivers << "dialect 1 is not supported";
}

void TestSqlConnection::failures()
{
    QFETCH(QByteArray, connections);
    QFETCH(QByteArray, drivers);
    QFETCH(QString, message);

    // A fresh folder for each row: a file left by an earlier row would otherwise hide the "was not
    // found" cases.
    TestLedger config;
    // Tests for null, not for empty, because null is how a row asks for the file to be left out.
    if (!connections.isNull())
        config.writeFile(QStringLiteral("dbxconnections.ini"), connections);
    if (!drivers.isNull())
        config.writeFile(QStringLiteral("dbxdrivers.ini"), drivers);
    config.useConfig();

    TDataModPub module;
    QString sum, error;
    QVERIFY(!sumAll(&sum, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(!module.SQLConnection1->isConnected());

    // Once the cause is gone, the same connection opens.
    m_ledger.writeConfig();
    // The module is still the one that just failed. This passes only if the files are read again
    // at the next attempt and the earlier error does not stick.
    QVERIFY2(sumAll(&sum, &error), qPrintable(error));
    QCOMPARE(sum, QStringLiteral("150.25"));
}

// Rows come in pairs where the limit can be reached: the longest value that still connects, then
// one just beyond it. Lengths count UTF-8 bytes, not characters.
void TestSqlConnection::valueLimits_data()
{
    QTest::addColumn<QString>("settings");
    // Empty: the connection opens (the embedded engine takes any login).
    QTest::addColumn<QString>("message");

    // Each arg() call fills the lowest marker left, so rows give the key, the actual length and
    // the limit in that order.
    const QString refused = QStringLiteral(
        "Connection \"Quandor\": %1 is %2 bytes long, more than the %3 the server takes.");
    const QString sysdba = QStringLiteral("User_Name=sysdba\n");
    QTest::newRow("user name of 31 characters") << "User_Name=" + QString(31, QLatin1Char('u')) + "\n" << QString();
    QTest::newRow("user name of 32 characters") << "User_Name=" + QString(32, QLatin1Char('u')) + "\n"
                                                << refused.arg("User_Name").arg(32).arg(31);
    // This character takes three bytes in UTF-8, so ten make 30 and pass, while the eleven of the
    // next row make 33 and exceed 31.
    QTest::newRow("user name of 10 Chinese characters, 30 bytes") << "User_Name=" + QString(10, QChar(0x5E33)) + "\n"
                                                                  << QString();
    QTest::newRow("user name of 11 Chinese characters, 33 bytes") << "User_Name=" + QString(11, QChar(0x5E33)) + "\n"
                                                                  << refused.arg("User_Name").arg(33).arg(31);
    QTest::newRow("password of 255 bytes") << sysdba + "Password=" + QString(255, QLatin1Char('p')) + "\n" << QString();
    QTest::newRow("password of 256 bytes") << sysdba + "Password=" + QString(256, QLatin1Char('p')) + "\n"
                                           << refused.arg("Password").arg(256).arg(255);
    QTest::newRow("role of 31 characters") << sysdba + "RoleName=" + QString(31, QLatin1Char('R')) + "\n" << QString();
    QTest::newRow("role of 32 characters") << sysdba + "RoleName=" + QString(32, QLatin1Char('R')) + "\n"
                                           << refused.arg("RoleName").arg(32).arg(31);
    // The message must show the full length. A length kept in 16 bits would wrap to 70000 - 65536
    // = 4464.
    QTest::newRow("role of 70,000 characters") << sysdba + "RoleName=" + QString(70000, QLatin1Char('R')) + "\n"
                                               << refused.arg("RoleName").arg(70000).arg(31);
    // The slash and 4,095 letters make 4,096 bytes, one more than allowed. This Database line
    // comes before the one valueLimits adds, so it is the one used.
    QTest::newRow("database path of 4,096 bytes") << sysdba + "Database=/" + QString(4095, QLatin1Char('d')) + "\n"
                                                  << refused.arg("Database").arg(4096).arg(4095);
    QTest::newRow("character set of 32 characters") << sysdba + "ServerCharSet=" + QString(32, QLatin1Char('C')) + "\n"
                                                    << refused.arg("ServerCharSet").arg(32).arg(31);
}

void TestSqlConnection::valueLimits()
{
    QFETCH(QString, settings);
    QFETCH(QString, message);
    TestLedger config;
    // The settings first: of two equal keys the first wins.
    config.writeFile(QStringLiteral("dbxconnections.ini"), "[Quandor]\nDriverName=Interbase\n" + settings.toUtf8()
                                                               + "Database=" + m_ledger.databasePath().toUtf8() + "\n");
    config.writeFile(
        QStringLiteral("dbxdrivers.ini"),
        "[Interbase]\nGetDriverFunc=getSQLDriverINTERBASE\nLibraryName=dbexpint.dll\nVendorLib=gds32.dll\n");
    config.useConfig();

    TDataModPub module;
    QString sum, error;
    // An empty message marks a row at or under its limit, which must connect and read the shared
    // ledger.
    if (message.isEmpty()) {
#ifdef Q_OS_WIN
        // Under Wine the ledger lives on a server, which knows none of these
        // logins; the embedded engine on Linux takes any.
        QSKIP("values at their limits connect only to the embedded engine");
#endif
        QVERIFY2(sumAll(&sum, &error), qPrintable(error));
        QCOMPARE(sum, QStringLiteral("150.25"));
        return;
    }
    QVERIFY(!sumAll(&sum, &error));
    // The whole text is compared, unlike in failures(), so key, length and limit must all be right
    // and nothing may be added.
    QCOMPARE(error, message);
    QVERIFY(!module.SQLConnection1->isConnected());
    QCOMPARE(module.SQLConnection1->openCount(), 0);
}

void TestSqlConnection::nulInAValue()
{
    // Values set in code rather than read from a file, which refuses a NUL:
    // the driver would pass the path only up to it.
    m_ledger.writeConfig();
    // No module is involved: open() is called directly, so nothing has to find this connection by
    // name.
    SqlConnection connection;
    connection.setObjectName(QStringLiteral("nulInAValue"));
    connection.setConnectionName(QStringLiteral("Quandor"));
    connection.setDriverName(QStringLiteral("Interbase"));
    // QChar() is the NUL. The path before it names a ledger that exists, so a path cut off there
    // could open, and the failed open() below proves that the value was refused as a whole.
    connection.setParams({{QStringLiteral("Database"), m_ledger.databasePath() + QChar() + QStringLiteral(".old")},
                          {QStringLiteral("User_Name"), QStringLiteral("sysdba")}});
    QVERIFY(!connection.open());
    QCOMPARE(connection.lastError(), QStringLiteral("Connection \"Quandor\": Database holds a NUL character."));
    QVERIFY(!connection.isConnected());
}

// The expected text has the form role/character set, as RoleAndCharSet builds it. The server
// reports NONE when a connection has no role.
void TestSqlConnection::roleAndCharacterSet_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("seen");
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6's InterBase driver decodes text as UTF-8 only, and connects in
    // UTF8 whatever character set it is asked for.
    const QString none = QStringLiteral("UTF8");
    // Under Qt 6 both constants are equal, so the BIG_5 rows there show only that asking for the
    // character set does not prevent connecting.
    const QString big5 = QStringLiteral("UTF8");
#else
    // Qt 5's driver connects in the character set asked for, UNICODE_FSS
    // when none is.
    const QString none = QStringLiteral("UNICODE_FSS");
    const QString big5 = QStringLiteral("BIG_5");
#endif
    QTest::newRow("role placeholder, no character set") << "RoleName=RoleName\nServerCharSet=\n"
                                                        << "NONE/" + none;
    // The database has a granted role ROLENAME. If the placeholder were passed on as a role, the
    // server would report that name instead of NONE.
    QTest::newRow("placeholder in another case") << "RoleName=rolename\n"
                                                 << "NONE/" + none;
    QTest::newRow("empty role") << "RoleName=\n"
                                << "NONE/" + none;
    QTest::newRow("a role") << "RoleName=LEDGER_READER\n"
                            << "LEDGER_READER/" + none;
    QTest::newRow("the database's BIG_5") << "ServerCharSet=BIG_5\n"
                                          << "NONE/" + big5;
    // The blanks around both values must be dropped before they reach the server.
    QTest::newRow("BIG_5 with blanks, and a role") << "RoleName= LEDGER_READER \nServerCharSet= BIG_5 \n"
                                                   << "LEDGER_READER/" + big5;
}

void TestSqlConnection::roleAndCharacterSet()
{
    QFETCH(QString, settings);
    QFETCH(QString, seen);
    // A ledger kept in Big5, as a Taiwanese host's may be, with a role; and
    // a role named like the placeholder, which must not be taken for one.
    TestLedger big5;
    // The names are unquoted, so the server stores them in upper case, and both roles are granted
    // to SYSDBA, the login used below. A role that was not granted would not show up as the
    // current one.
    QVERIFY2(big5.create(QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8),"
                                        " ACC_MEMO VARCHAR(20), R_AMOUNT NUMERIC(15,2));"
                                        "CREATE ROLE LEDGER_READER; GRANT LEDGER_READER TO SYSDBA;"
                                        "CREATE ROLE ROLENAME; GRANT ROLENAME TO SYSDBA;"),
                         QStringLiteral("BIG_5")),
             qPrintable(big5.lastOutput()));
    QVERIFY2(big5.run(QStringLiteral("INSERT INTO ACC_MAST VALUES ('2024/03/01', '4101', '營業收入', 12.5);")),
             qPrintable(big5.lastOutput()));
    // The row's settings are appended last, inside the same section. They use only RoleName and
    // ServerCharSet, which the lines before do not set.
    big5.writeFile(QStringLiteral("dbxconnections.ini"),
                   "[Quandor]\nDriverName=Interbase\nDatabase=" + big5.databasePath().toUtf8() + "\nUser_Name=sysdba\n"
                       + "Password=" + big5.password().toUtf8() + "\n" + settings.toUtf8());
    big5.writeFile(QStringLiteral("dbxdrivers.ini"),
                   "[Interbase]\nGetDriverFunc=getSQLDriverINTERBASE\nLibraryName=dbexpint.dll\nVendorLib=gds32.dll\n");
    big5.useConfig();

    TDataModPub module;
    QString result, error;
    QVERIFY2(selectOne(QLatin1String(RoleAndCharSet), &result, &error), qPrintable(error));
    QCOMPARE(result, seen);
    // Whatever the connection's character set, the Big5 text reads back whole.
    QVERIFY2(selectOne(QStringLiteral("SELECT ACC_MEMO FROM ACC_MAST"), &result, &error), qPrintable(error));
    QCOMPARE(result, QStringLiteral("營業收入"));
    QVERIFY2(sumAll(&result, &error), qPrintable(error));
    QCOMPARE(result, QStringLiteral("12.5"));
}

void TestSqlConnection::entryChangeTakesEffectInNextModule()
{
    TestLedger other;
    QVERIFY(other.create());
    QVERIFY(other.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 7);")));

    m_ledger.writeConfig();
    QString sum, error;
    {
        // The block ends this module, and with it the open connection, before the entry changes. A
        // connection that is already open would go on using the first ledger.
        TDataModPub module;
        QVERIFY2(sumAll(&sum, &error), qPrintable(error));
        QCOMPARE(sum, QStringLiteral("150.25"));
    }
    // The files of m_ledger name the other database from here on. A test added after this one has
    // to call writeConfig() again before it expects 150.25.
    m_ledger.writeConfig(other.databasePath());
    {
        TDataModPub module;
        QVERIFY2(sumAll(&sum, &error), qPrintable(error));
        QCOMPARE(sum, QStringLiteral("7"));
    }
}

// No widgets are used, so the test runs with a core application and needs no display.
QTEST_GUILESS_MAIN(TestSqlConnection)
#include "tst_sqlconnection.moc"
