/*
 * Brings about one database or configuration failure at a time, clicks the form's Query button,
 * and checks what the user is left with. A table of faults pairs each way to fail with the message
 * parts and amounts to expect and with a step that removes the cause. Qt Test runs the same
 * function once per table row. That function makes the fault before the form and data module
 * exist, queries and checks, then mends the fault and queries again in the same window. The
 * helpers ahead of the table set up the ledger's configuration and database for its entries.
 */
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "testledger.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtCharts/QPieSeries>
#include <QtTest>

#include <functional>
#include <memory>
#include <unistd.h>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 5 keeps the chart classes in a namespace of their own; from Qt 6 on they are global and need
// no such line.
QT_CHARTS_USE_NAMESPACE
#endif

namespace {

// Both rows fall in the period the test asks for, 2024 and 03. The statements name their columns
// so that the cases with a renamed column can adapt them by text replacement, and no value holds a
// semicolon, so they can also be split at it.
const char GoodRows[] = "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, R_AMOUNT) VALUES ('2024/03/01', '4101', 10);"
                        "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, R_AMOUNT) VALUES ('2024/03/02', '7101', 3);";
// One amount for each of the classes 4 to 8, by the first digit of ACC_NO: 4101 gives 10 in the
// first place, 7101 gives 3 in the fourth. A class without rows gives 0, not a blank.
const QList<double> GoodAmounts = {10, 0, 0, 3, 0};
// A failed Query leaves no amount of the period before: rows it did not
// reach show none.
const QStringList Emptied = {"", "", "", "", ""};

// Leaves the configuration alone, so a fault that needs one writes it first. Also serves as the
// mend step where only the database was missing.
bool createGood(TestLedger &ledger)
{
    return ledger.create() && ledger.run(QLatin1String(GoodRows));
}

// One way for the Query to fail: how to bring it about, what the message
// says, what the table holds afterwards, and how to take the cause away.
struct Fault
{
    // Labels the test row, so it has to tell the cases apart in the test output.
    const char *name;
    // Returns false if the fault could not be set up, which fails the test before a window is
    // opened.
    std::function<bool(TestLedger &)> make;
    // Parts that must each occur somewhere in the one message; the rest of its text is left open.
    QStringList message;
    // The five amounts as shown, an empty text for a row without one. The non-empty ones also give
    // the expected number of pie slices: "10.00", "0.00" and three blanks mean two.
    QStringList amountsAfter;
    // Runs while the window, and perhaps its connection, is still open.
    std::function<bool(TestLedger &)> mend;
    // Set for a fault that rests on file permissions, which do not hold root back.
    bool needsPermissions = false;
};

bool writeConnections(TestLedger &ledger, const QByteArray &contents)
{
    ledger.writeConfig();
    // Has to follow writeConfig, which would otherwise put a good file back over these contents.
    ledger.writeFile(QStringLiteral("dbxconnections.ini"), contents);
    return createGood(ledger);
}

// Enough where the database was good all along and only the configuration was at fault.
bool mendConfig(TestLedger &ledger)
{
    ledger.writeConfig();
    return true;
}

// The rows must fit the given schema. The ledger's output is printed on failure, because the
// caller's check would only report a false result.
bool withSchema(TestLedger &ledger, const QString &schema, const QString &rows)
{
    ledger.writeConfig();
    if (!ledger.create(schema) || !ledger.run(rows)) {
        qWarning("%s", qPrintable(ledger.lastOutput()));
        return false;
    }
    return true;
}

// Takes the statements as separate list entries, without semicolons.
bool execOrSay(TestLedger &ledger, const QStringList &statements)
{
    if (ledger.exec(statements))
        return true;
    qWarning("%s", qPrintable(ledger.lastOutput()));
    return false;
}

// The path may hold a folder or a plain file. Each removal deals with one kind and does nothing
// for the other, so their results are not looked at.
bool replaceFile(TestLedger &ledger)
{
    QDir(ledger.databasePath()).removeRecursively();
    QFile::remove(ledger.databasePath());
    return createGood(ledger);
}

// Built once and kept for the whole run, so an index or a reference into it stays good between the
// data function and the test.
const QList<Fault> &faults()
{
    static const QList<Fault> list = {
        {"configuration file empty",
         [](TestLedger &l) { return writeConnections(l, QByteArray()); },
         {"Connection \"Quandor\" is not defined", "dbxconnections.ini"},
         Emptied,
         mendConfig},
        {"configuration file binary",
         [](TestLedger &l) {
             // The length is given because the bytes include zeros, at the first of which a plain
             // C string would end. The literal is split after \x7f, or the E would be read as
             // another hex digit.
             return writeConnections(l, QByteArray("\x7f"
                                                   "ELF\x02\x01\x00\x00[\xff\xfe]\x00=\x01\r\r\n",
                                                   19));
         },
         {"dbxconnections.ini: line 1 cannot be decoded: it is not UTF-8 or Big5 text"},
         Emptied,
         mendConfig},
        {"configuration file of 100 MB (sparse)",
         [](TestLedger &l) {
             l.writeConfig();
             QFile file(l.configFolder() + QStringLiteral("/dbxconnections.ini"));
             // Resizing sets the length without writing the bytes: 100 * 1024 * 1024 is the
             // 104857600 in the message. The file must already exist, hence writeConfig first.
             return file.resize(100 * 1024 * 1024) && createGood(l);
         },
         {"dbxconnections.ini: the file is 104857600 bytes, more than the 1048576 bytes a configuration file may "
          "have."},
         Emptied,
         mendConfig},
        {"User_Name of 32 characters",
         [](TestLedger &l) {
             // One character over the limit of 31; as plain ASCII, 32 characters are also 32
             // bytes.
             l.writeConfig(QString(), QString(32, QLatin1Char('u')));
             return createGood(l);
         },
         {"Connection \"Quandor\": User_Name is 32 bytes long, more than the 31 the server takes."},
         Emptied,
         mendConfig},
        {"entry without Database",
         [](TestLedger &l) { return writeConnections(l, "[Quandor]\r\nDriverName=Interbase\r\nUser_Name=sysdba\r\n"); },
         {"Connection \"Quandor\" names no Database"},
         Emptied,
         mendConfig},
        {"database file missing",
         [](TestLedger &l) {
             l.writeConfig();
             // Confirms that nothing is there yet, since a leftover database would let the Query
             // succeed.
             return !QFile::exists(l.databasePath());
         },
         {"Cannot connect to database", "ledger.fdb", "No such file or directory"},
         Emptied,
         createGood},
        {"folder in place of the database file",
         [](TestLedger &l) {
             l.writeConfig();
             return QDir().mkpath(l.databasePath());
         },
         {"Cannot connect to database", "ledger.fdb", "I/O error"},
         Emptied,
         replaceFile},
        {"database file unreadable",
         [](TestLedger &l) {
             l.writeConfig();
             // The database is filled first, then loses all its permissions.
             return createGood(l) && QFile::setPermissions(l.databasePath(), QFileDevice::Permissions());
         },
         {"Cannot connect to database", "ledger.fdb", "Permission denied"},
         Emptied,
         [](TestLedger &l) {
             return QFile::setPermissions(l.databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         },
         true},
        {"not a database",
         [](TestLedger &l) {
             l.writeConfig();
             QFile file(l.databasePath());
             return file.open(QIODevice::WriteOnly) && file.write(QByteArray(8192, 'x')) == 8192;
         },
         {"Cannot connect to database", "ledger.fdb", "not a valid database"},
         Emptied,
         replaceFile},
        {"ACC_MAST missing",
         [](TestLedger &l) {
             return withSchema(
                 l,
                 QStringLiteral(
                     "CREATE TABLE ACC_OLD (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), R_AMOUNT NUMERIC(15,2));"),
                 QStringLiteral("INSERT INTO ACC_OLD VALUES ('2024/03/01', '4101', 10);"));
         },
         {"Table unknown", "ACC_MAST"},
         Emptied,
         [](TestLedger &l) {
             // The table is made in a call of its own before the rows go in. GoodRows ends in a
             // semicolon, so splitting it leaves an empty last part, which is skipped.
             return execOrSay(
                        l,
                        {QStringLiteral(
                            "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), R_AMOUNT NUMERIC(15,2))")})
                 && execOrSay(l, QString::fromLatin1(GoodRows).split(QLatin1Char(';'), Qt::SkipEmptyParts));
         }},
        {"ACC_DATE missing",
         [](TestLedger &l) {
             return withSchema(
                 l,
                 QStringLiteral(
                     "CREATE TABLE ACC_MAST (ACC_DAT VARCHAR(10), ACC_NO VARCHAR(8), R_AMOUNT NUMERIC(15,2));"),
                 QString::fromLatin1(GoodRows).replace(QLatin1String("ACC_DATE"), QLatin1String("ACC_DAT")));
         },
         {"Column unknown", "ACC_DATE"},
         Emptied,
         [](TestLedger &l) {
             // Renaming the column keeps the rows already stored, so the good amounts come out
             // without inserting them again.
             return execOrSay(l, {QStringLiteral("ALTER TABLE ACC_MAST ALTER ACC_DAT TO ACC_DATE")});
         }},
        {"ACC_NO missing",
         [](TestLedger &l) {
             return withSchema(
                 l,
                 QStringLiteral(
                     "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACCNO VARCHAR(8), R_AMOUNT NUMERIC(15,2));"),
                 QString::fromLatin1(GoodRows).replace(QLatin1String("ACC_NO"), QLatin1String("ACCNO")));
         },
         {"Column unknown", "ACC_NO"},
         Emptied,
         [](TestLedger &l) { return execOrSay(l, {QStringLiteral("ALTER TABLE ACC_MAST ALTER ACCNO TO ACC_NO")}); }},
        {"R_AMOUNT missing",
         [](TestLedger &l) {
             return withSchema(
                 l,
                 QStringLiteral(
                     "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), AMOUNT NUMERIC(15,2));"),
                 QString::fromLatin1(GoodRows).replace(QLatin1String("R_AMOUNT"), QLatin1String("AMOUNT")));
         },
         {"Column unknown", "R_AMOUNT"},
         Emptied,
         [](TestLedger &l) { return execOrSay(l, {QStringLiteral("ALTER TABLE ACC_MAST ALTER AMOUNT TO R_AMOUNT")}); }},
        {"R_AMOUNT text",
         [](TestLedger &l) {
             return withSchema(
                 l,
                 QStringLiteral(
                     "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), R_AMOUNT VARCHAR(20));"),
                 QLatin1String(GoodRows));
         },
         {"Argument for SUM in dialect 3 must be numeric"},
         Emptied,
         [](TestLedger &l) {
             // The text stays under a new name and a computed column takes the old one, so the
             // stored 10 and 3 can be summed as numbers.
             return execOrSay(
                 l, {QStringLiteral("ALTER TABLE ACC_MAST ALTER R_AMOUNT TO R_TEXT"),
                     QStringLiteral("ALTER TABLE ACC_MAST ADD R_AMOUNT COMPUTED BY (CAST(R_TEXT AS NUMERIC(15,2)))")});
         }},
        {"R_AMOUNT date",
         [](TestLedger &l) {
             // Brings its own row, as the numeric amounts of GoodRows do not fit a DATE column.
             return withSchema(
                 l, QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), R_AMOUNT DATE);"),
                 QStringLiteral("INSERT INTO ACC_MAST VALUES ('2024/03/01', '4101', '2024-03-01');"));
         },
         {"Argument for SUM in dialect 3 must be numeric"},
         Emptied,
         [](TestLedger &l) {
             // The row already there has a null in the new column, which SUM passes over; class 4
             // still comes to 10 once GoodRows is in.
             return execOrSay(l, {QStringLiteral("ALTER TABLE ACC_MAST ALTER R_AMOUNT TO R_DAY"),
                                  QStringLiteral("ALTER TABLE ACC_MAST ADD R_AMOUNT NUMERIC(15,2)")})
                 && execOrSay(l, QString::fromLatin1(GoodRows).split(QLatin1Char(';'), Qt::SkipEmptyParts));
         }},
        // Class 6 overflows: 4 and 5 get their amounts, 6 to 8 keep theirs.
        {"sum beyond NUMERIC(18,2)",
         [](TestLedger &l) {
             // Each row fits by itself: 90000000000000000.00 is stored as 9e18 hundredths, below
             // the 64-bit limit of about 9.22e18. Two of them make 1.8e19 and overflow only in the
             // sum.
             return withSchema(
                 l,
                 QStringLiteral(
                     "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), R_AMOUNT NUMERIC(18,2));"),
                 QLatin1String(GoodRows)
                     + QStringLiteral("INSERT INTO ACC_MAST VALUES ('2024/03/03', '6101', 90000000000000000.00);"
                                      "INSERT INTO ACC_MAST VALUES ('2024/03/04', '6102', 90000000000000000.00);"));
         },
         {"Integer overflow"},
         QStringList{"10.00", "0.00", "", "", ""},
         [](TestLedger &l) {
             return execOrSay(l, {QStringLiteral("DELETE FROM ACC_MAST WHERE ACC_NO STARTING WITH '6'")});
         }},
        {"sum beyond DOUBLE PRECISION",
         [](TestLedger &l) {
             // A double reaches about 1.8e308, so 1.5e308 can be stored but twice that cannot.
             // Class 8 comes last, so the four before it have their amounts.
             return withSchema(
                 l,
                 QStringLiteral(
                     "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), R_AMOUNT DOUBLE PRECISION);"),
                 QLatin1String(GoodRows)
                     + QStringLiteral("INSERT INTO ACC_MAST VALUES ('2024/03/03', '8101', 1.5e308);"
                                      "INSERT INTO ACC_MAST VALUES ('2024/03/04', '8102', 1.5e308);"));
         },
         {"Floating-point overflow"},
         QStringList{"10.00", "0.00", "0.00", "3.00", ""},
         [](TestLedger &l) {
             return execOrSay(l, {QStringLiteral("DELETE FROM ACC_MAST WHERE ACC_NO STARTING WITH '8'")});
         }},
        {"user without rights on ACC_MAST",
         [](TestLedger &l) {
             l.writeConfig(QString(), QStringLiteral("CLERK"));
             return createGood(l);
         },
         {"no permission for SELECT access to TABLE ACC_MAST"},
         Emptied,
         [](TestLedger &l) { return execOrSay(l, {QStringLiteral("GRANT SELECT ON ACC_MAST TO CLERK")}); }},
    };
    return list;
}

// Relies on the first series of Chart2 being a pie; the cast is not checked.
int pieSlices(TFormVelmora &form)
{
    return qobject_cast<QPieSeries *>(form.Chart2->chart()->series().value(0))->count();
}

} // namespace

// Every way the Query can fail against a real database ends in one message
// and a window that still works; once the cause is gone, the next Query of
// the same window succeeds.
class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void queryFault_data();
    void queryFault();
};

void TestFaults::queryFault_data()
{
    // The rows carry an index into faults() rather than a Fault, which would have to be made known
    // to Qt's meta-type system.
    QTest::addColumn<int>("fault");
    for (int i = 0; i < faults().size(); ++i)
        QTest::newRow(faults().at(i).name) << i;
}

void TestFaults::queryFault()
{
    QFETCH(int, fault);
    const Fault &f = faults().at(fault);
    if (f.needsPermissions && geteuid() == 0)
        QSKIP("root reads any file whatever its mode; the folder-in-place case covers an unreadable file as root");

    // Declared before the form and the module, so it is destroyed after them.
    TestLedger ledger;
    QVERIFY(f.make(ledger));

    TFormVelmora form;
    TDataModPub module;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // No expected result contains 99, so an old amount that survives the Query shows up in the
    // comparison below.
    for (int row = 0; row < 5; ++row) {
        QVERIFY(form.CDS_TMP->moveTo(row));
        QVERIFY(form.CDS_TMP->setData(form.CDS_TMP->index(row, 2), 99.0));
    }
    form.bsSkinEdit1->setText(QStringLiteral("2024"));
    form.bsSkinEdit2->setText(QStringLiteral("03"));

    // Has to be in place before the click to catch the message.
    MessageBoxCatcher boxes;
    form.bsSkinButton1Click();
    QCOMPARE(boxes.texts().size(), 1);
    // There is a first text, since a failed QCOMPARE has already left the function.
    const QString message = boxes.texts().first();
    qInfo("message: %s", qPrintable(QString(message).replace(QLatin1Char('\n'), QLatin1String(" | "))));
    for (const QString &part : f.message)
        QVERIFY2(message.contains(part), qPrintable(QStringLiteral("'%1' not in: %2").arg(part, message)));
    QCOMPARE(amountTexts(form.CDS_TMP), f.amountsAfter);
    // The charts show the rows that have an amount, and no others.
    QCOMPARE(pieSlices(form), int(f.amountsAfter.size() - f.amountsAfter.count(QString())));
    // A connection that opened stays open: the statement's own error is
    // no reason to connect again; but for a privilege the user lacks,
    // which the server reads again only for a new connection. One that
    // did not open is tried again.
    const int opened = module.SQLConnection1->openCount();
    // With ACC_MAST missing, opened is 1 and the count must still be 1 after the second Query.
    // With the privilege missing it goes from 1 to 2, and with no database file from 0 to 1.
    const bool keeps = opened > 0 && !message.contains(QLatin1String("no permission"));
    QCOMPARE(module.SQLConnection1->isConnected(), keeps);

    // The window still answers: it is up, takes typing, the cursor is back.
    QVERIFY(form.isVisible() && form.isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // Types the same month again, so the second Query asks for the same period.
    form.bsSkinEdit2->clear();
    QTest::keyClicks(form.bsSkinEdit2, QStringLiteral("03"));
    QCOMPARE(form.bsSkinEdit2->text(), QStringLiteral("03"));

    QVERIFY(f.mend(ledger));
    // Drops the first message, so that the empty list below speaks for the second Query alone.
    boxes.clear();
    form.bsSkinButton1Click();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(amounts(form.CDS_TMP), GoodAmounts);
    // Zero amounts count as slices too: only two of the five are above zero.
    QCOMPARE(pieSlices(form), 5);
    QVERIFY(module.SQLConnection1->isConnected());
    QCOMPARE(module.SQLConnection1->openCount(), keeps ? opened : opened + 1);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included here, after the
// definition.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
