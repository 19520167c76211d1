/*
 * Runs the monthly sum in its several SQL forms against a real ledger database and checks that
 * they agree, that the date index is used, and which form a server version string selects. The
 * main test fills a table through TestLedger, then reads it over one attachment by two routes:
 * QSqlQuery for one class at a time, and FirebirdStatement for all classes at once. The plain
 * comparison is the reference for both. The ledger must be created and filled before the
 * connection opens, and the statements and their transaction end before it closes.
 */
#include "firebirdstatement.h"
#include "monthlysum.h"
#include "plainmonthlysum.h"
#include "testledger.h"

#include <memory>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The indexed forms of the monthly sum, one class at a time and all
// classes in one statement, must give exactly what the plain comparison
// gives, over dates and codes chosen to trip a prefix filter.
class TestMonthlySum : public QObject
{
    Q_OBJECT
private slots:
    void sameSumsAsPlainForm_data();
    void sameSumsAsPlainForm();
    void usesTheDateIndex();
    void formForServer_data();
    void formForServer();

private:
    static QString sum(QSqlDatabase db, const char *sql, const QVector<QVariant> &params, QString *error);
};

// Runs one statement through Qt's driver and returns its first column as text, "NULL" for a null
// sum. On failure it fills error and returns a null string, so callers test error before they
// compare. Values bind by position, so params must follow the order of the placeholders.
QString TestMonthlySum::sum(QSqlDatabase db, const char *sql, const QVector<QVariant> &params, QString *error)
{
    QSqlQuery query(db);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.prepare(QLatin1String(sql));
    for (const QVariant &value : params)
        query.addBindValue(value);
    if (!query.exec() || !query.next()) {
        *error = query.lastError().text();
        return QString();
    }
    // As the window reads it: a number, or nothing.
    return query.value(0).isNull() ? QStringLiteral("NULL") : QString::number(query.value(0).toDouble(), 'g', 17);
}

void TestMonthlySum::sameSumsAsPlainForm_data()
{
    QTest::addColumn<QString>("dateType");
    QTest::addColumn<QString>("codeType");
    QTest::addColumn<bool>("indexed");
    QTest::newRow("VARCHAR, no index") << "VARCHAR(16)"
                                       << "VARCHAR(8)" << false;
    QTest::newRow("VARCHAR, indexed") << "VARCHAR(16)"
                                      << "VARCHAR(8)" << true;
    QTest::newRow("CHAR, indexed") << "CHAR(16)"
                                   << "CHAR(4)" << true;
    // Dates are cut to seven characters here, so "2024/03/05" is stored as "2024/03", and codes to
    // one, so "4101" becomes "4". The CHAR rows also bring in blank padding, which VARCHAR does
    // not add.
    QTest::newRow("CHAR(7) exactly, indexed") << "CHAR(7)"
                                              << "CHAR(1)" << true;
}

void TestMonthlySum::sameSumsAsPlainForm()
{
    QFETCH(QString, dateType);
    QFETCH(QString, codeType);
    QFETCH(bool, indexed);

    TestLedger ledger;
    QString schema = QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE %1, ACC_NO %2, R_AMOUNT NUMERIC(15,2));")
                         .arg(dateType, codeType);
    if (indexed)
        schema += QStringLiteral("CREATE INDEX ACC_MAST_DATE ON ACC_MAST (ACC_DATE);");
    QVERIFY2(ledger.create(schema), qPrintable(ledger.lastOutput()));

    // Nineteen dates times seven codes give 133 rows. The longest date, "2024/03/05 10:00", just
    // fills the 16 characters of the wider column types.
    const QStringList dates = {"2024/03/05", "2024/03/31", "2024/03",  "2024/3",   "2024/3 ",
                               "2024/3/05",  "2024/ 3/01", "2024/03 ", " 2024/03", "2024/031",
                               "2024/0",     "2024/",      "24/03/05", "",         "2024/03/05 10:00",
                               "2023/03/05", "2024/12/01", "2024/1",   "2024/1/2"};
    const QStringList codes = {"4101", "4", "5", "6x", " 7", "8", ""};
    QStringList inserts;
    int n = 0;
    for (const QString &date : dates) {
        for (const QString &code : codes) {
            ++n;
            // The amount varies with n, so a row wrongly added or left out tends to change the
            // sum: n = 3 gives 1 * 100.25 + 3 = 103.25, n = 5 gives -2 * 100.25 + 5 = -195.50.
            // With seven codes, each n divisible by 7 falls on the empty code, so that is where
            // the NULL amounts sit; adding a code would move them.
            const QString amount = n % 7 == 0 ? QStringLiteral("NULL")
                                              : QString::number((n % 5 - 2) * 100.25 + n, 'f', 2);
            const QString value = date.left(dateType == QLatin1String("CHAR(7)") ? 7 : 16);
            inserts << QStringLiteral("INSERT INTO ACC_MAST VALUES ('%1', '%2', %3);")
                           .arg(value, code.left(codeType == QLatin1String("CHAR(1)") ? 1 : 8), amount);
        }
    }
    // A row without a date: the forms must also agree on how they treat it.
    inserts << QStringLiteral("INSERT INTO ACC_MAST VALUES (NULL, '4', 1);");
    QVERIFY2(ledger.run(inserts.join(QLatin1Char('\n'))), qPrintable(ledger.lastOutput()));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("sums"));
    db.setDatabaseName(ledger.databasePath());
    db.setUserName(QStringLiteral("SYSDBA"));
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));

    // Both forms of the statement that sums all classes at once, on the
    // same attachment, through the client API.
    isc_db_handle attachment = 0;
    QVERIFY(FirebirdClient::instance());
    QVERIFY(FirebirdClient::attachmentOf(db, &attachment));
    // The blank class has a counterpart in the code " 7", which starts with a blank.
    const QVector<QString> classes = {"4", "5", "6", "7", "8", " "};
    std::unique_ptr<FirebirdStatement> allAtOnce[] = {
        std::make_unique<FirebirdStatement>(FirebirdClient::instance(), attachment,
                                            MonthlySum::sumsSql(MonthlySum::Form::ExecuteBlock, classes.size())),
        std::make_unique<FirebirdStatement>(FirebirdClient::instance(), attachment,
                                            MonthlySum::sumsSql(MonthlySum::Form::Select, classes.size()))};
    // Runs parallel to allAtOnce: the same index must name the same form in both, as the
    // parameters are built from this one. Index 0 is also what the failure message calls "block".
    const MonthlySum::Form forms[] = {MonthlySum::Form::ExecuteBlock, MonthlySum::Form::Select};
    // One read-only transaction for every run, as the Query keeps one.
    const FirebirdClient *client = FirebirdClient::instance();
    const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
    ISC_STATUS_ARRAY status = {};
    isc_tr_handle transaction = 0;
    // Laid out as the client library's isc_start_multiple reads it: handle pointer, length of the
    // parameter buffer, then the buffer. The order and types of the members must stay as they are.
    struct
    {
        isc_db_handle *database;
        int tpbLength;
        const char *tpb;
    } block = {&attachment, int(sizeof tpb), tpb};
    QVERIFY(client->startMultiple(status, &transaction, 1, &block) == 0);

    const QStringList periods = {"2024/03", "2024/3", "2024/3 ", "2024/ 3", "2024/3/", "2024/",  "2024/0",
                                 "/",       "24/03",  "2024/  ", "2024/1",  "2024/12", "2023/03"};
    // Counts the period and class pairs with a sum, out of 13 * 6 = 78. Without it the test would
    // also pass if every form returned NULL throughout.
    int nonEmpty = 0;
    for (const QString &period : periods) {
        QVector<QString> sums[2];
        for (int form = 0; form < 2; ++form)
            QVERIFY2(allAtOnce[form]->execute(&transaction, MonthlySum::sumsParams(forms[form], period, classes),
                                              &sums[form]),
                     qPrintable(allAtOnce[form]->lastError()));
        for (int i = 0; i < classes.size(); ++i) {
            const QString &code = classes.at(i);
            QString error;
            const QString plain = sum(db, PlainMonthlySum::Sql, PlainMonthlySum::params(period, code), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const QString indexedSum = sum(db, MonthlySum::Sql, MonthlySum::params(period, code), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY2(plain == indexedSum, qPrintable(QStringLiteral("period '%1' code '%2': plain %3, indexed %4")
                                                         .arg(period, code, plain, indexedSum)));
            for (int form = 0; form < 2; ++form) {
                // value(i) gives a null string beyond the end, so a result with too few sums is
                // compared as NULL and fails wherever the plain form has a sum.
                const QString text = sums[form].value(i);
                const QString combined = text.isNull() ? QStringLiteral("NULL")
                                                       : QString::number(text.toDouble(), 'g', 17);
                QVERIFY2(plain == combined,
                         qPrintable(QStringLiteral("period '%1' code '%2': plain %3, all classes at once (%4) %5")
                                        .arg(period, code, plain, form == 0 ? "block" : "select", combined)));
            }
            nonEmpty += plain != QLatin1String("NULL");
        }
    }
    // The statements work on the attachment that db owns, so they are destroyed while it is still
    // open.
    for (auto &statement : allAtOnce)
        statement.reset();
    QVERIFY(client->commitTransaction(status, &transaction) == 0);
    // The cases are not all empty months.
    QVERIFY(nonEmpty > 10);
    db.close();
    // Qt wants no QSqlDatabase copy left when a connection is removed, hence the empty assignment
    // first. The name "sums" is then free for the next data row.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("sums"));
}

void TestMonthlySum::usesTheDateIndex()
{
    TestLedger ledger;
    QVERIFY(ledger.create(QLatin1String(TestLedger::DefaultSchema)
                          + QStringLiteral("CREATE INDEX ACC_MAST_DATE ON ACC_MAST (ACC_DATE);")));
    // isql binds no parameters: the block's inputs become variables with
    // values, declared ahead of the cursor that uses them.
    QString sql = QString::fromLatin1(MonthlySum::Sql);
    // The inputs lie between the first parenthesis and ") RETURNS". Searching for the longer text
    // skips the closing parenthesis of a type such as VARCHAR(8).
    const int open = sql.indexOf(QLatin1Char('('));
    const int close = sql.indexOf(QLatin1String(") RETURNS"));
    QVERIFY(open > 0 && close > open);
    const QStringList inputs = sql.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    const QStringList values = {QStringLiteral("'2024/03'"), QStringLiteral("'2024/03'"), QStringLiteral("'4'")};
    // The split is at every comma, so an input type with a comma of its own, such as
    // NUMERIC(15,2), would yield an extra piece and stop the test here.
    QCOMPARE(inputs.size(), values.size());
    QString declarations;
    for (int i = 0; i < inputs.size(); ++i)
        declarations += QStringLiteral(" DECLARE ")
                      + QString(inputs.at(i)).replace(QLatin1String("?"), values.at(i)).trimmed() + QLatin1Char(';');
    // Takes out both parentheses with the list. This comes before the insertion, while the two
    // positions still fit the text; the + 3 then puts the declarations right behind AS, and each
    // brings its own leading blank.
    sql.remove(open, close - open + 1);
    sql.insert(sql.indexOf(QLatin1String(" AS ")) + 3, declarations);
    // PLANONLY makes isql show the plan without running the block, so the empty table is enough.
    // The terminator is changed because the block itself contains semicolons.
    QVERIFY2(ledger.run(QStringLiteral("SET PLANONLY ON;\nSET TERM ^;\n") + sql + QStringLiteral("^\nSET TERM ;^\n")),
             qPrintable(ledger.lastOutput()));
    QVERIFY2(ledger.lastOutput().contains(QStringLiteral("INDEX (ACC_MAST_DATE)")), qPrintable(ledger.lastOutput()));
}

// False means any form but ExecuteBlock. The change comes between Firebird 2.1 and 2.5. The number
// alone does not decide: InterBase XE reports 10.0 and is still refused. Firebird 10.0 must be
// accepted, which a comparison as text would miss, since "10.0" sorts before "2.5". An empty
// version counts as a server without the block form.
void TestMonthlySum::formForServer_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("executeBlock");
    QTest::newRow("InterBase 6.5") << "WI-V6.5.0.28" << false;
    QTest::newRow("InterBase 6.5, named") << "WI-V6.5.0.28 InterBase" << false;
    QTest::newRow("InterBase XE") << "WI-V10.0.5.595" << false;
    QTest::newRow("InterBase 2020") << "WI-V14.0.0.137 InterBase 2020" << false;
    QTest::newRow("Firebird 1.0") << "WI-V1.0.3.972 Firebird 1.0" << false;
    QTest::newRow("Firebird 1.5") << "LI-V1.5.6.5026 Firebird 1.5" << false;
    QTest::newRow("Firebird 2.0") << "WI-V2.0.7.13318 Firebird 2.0" << false;
    QTest::newRow("Firebird 2.1") << "LI-V2.1.7.18553 Firebird 2.1" << false;
    QTest::newRow("Firebird 2.5") << "WI-V2.5.9.27139 Firebird 2.5" << true;
    QTest::newRow("Firebird 3.0") << "LI-V3.0.11.33703 Firebird 3.0" << true;
    QTest::newRow("Firebird 4.0") << "WI-V4.0.4.3010 Firebird 4.0" << true;
    QTest::newRow("Firebird 10.0") << "LI-V10.0.0.1 Firebird 10.0" << true;
    QTest::newRow("nothing said") << "" << false;
}

void TestMonthlySum::formForServer()
{
    QFETCH(QString, version);
    QFETCH(bool, executeBlock);
    QCOMPARE(MonthlySum::formFor(version) == MonthlySum::Form::ExecuteBlock, executeBlock);
}

QTEST_GUILESS_MAIN(TestMonthlySum)
#include "tst_monthlysum.moc"
