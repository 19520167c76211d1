/*
 * Runs the plain and the indexed SQL of the monthly sum over one ledger and requires the same text
 * from both; a separate test checks that the indexed SQL is planned on the date index. Each data
 * row picks the column types and whether an index exists. From these a ledger is built and filled
 * by script, then read over a QIBASE connection. The plan check opens no such connection and
 * searches the script's output instead.
 */
#include "monthlysum.h"
#include "testledger.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The indexed form of the monthly sum must give exactly what the plain
// comparison gives, over dates and codes chosen to trip a prefix filter.
class TestMonthlySum : public QObject
{
    Q_OBJECT
private slots:
    void sameSumsAsPlainForm_data();
    void sameSumsAsPlainForm();
    void usesTheDateIndex();

private:
    // Writes to error only on failure. A sum that is SQL NULL comes back as the text NULL, which
    // keeps it apart from a sum of zero.
    static QString sum(QSqlDatabase db, const char *sql, const QVector<QVariant> &params, QString *error);
};

QString TestMonthlySum::sum(QSqlDatabase db, const char *sql, const QVector<QVariant> &params, QString *error)
{
    QSqlQuery query(db);
    // Set before prepare, so that amounts are compared by their digits and not after rounding to a
    // double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.prepare(QLatin1String(sql));
    for (const QVariant &value : params)
        query.addBindValue(value);
    if (!query.exec() || !query.next()) {
        *error = query.lastError().text();
        return QString();
    }
    return query.value(0).isNull() ? QStringLiteral("NULL") : query.value(0).toString();
}

void TestMonthlySum::sameSumsAsPlainForm_data()
{
    QTest::addColumn<QString>("dateType");
    QTest::addColumn<QString>("codeType");
    QTest::addColumn<bool>("indexed");
    QTest::newRow("VARCHAR, no index") << "VARCHAR(16)" << "VARCHAR(8)" << false;
    QTest::newRow("VARCHAR, indexed") << "VARCHAR(16)" << "VARCHAR(8)" << true;
    QTest::newRow("CHAR, indexed") << "CHAR(16)" << "CHAR(4)" << true;
    // CHAR pads with blanks, but "2024/03" fills seven characters exactly, so this row has a date
    // with no blank after it.
    QTest::newRow("CHAR(7) exactly, indexed") << "CHAR(7)" << "CHAR(1)" << true;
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

    const QStringList dates = {"2024/03/05", "2024/03/31", "2024/03", "2024/3", "2024/3 ", "2024/3/05", "2024/ 3/01",
                               "2024/03 ", " 2024/03", "2024/031", "2024/0", "2024/", "24/03/05", "", "2024/03/05 10:00",
                               "2023/03/05", "2024/12/01", "2024/1", "2024/1/2"};
    const QStringList codes = {"4101", "4", "5", "6x", " 7", "8", ""};
    QStringList inserts;
    int n = 0;
    for (const QString &date : dates) {
        for (const QString &code : codes) {
            ++n;
            // The factor runs from -2 to 2: n = 1 gives -99.25, n = 4 gives 204.50. With seven
            // codes per date, each NULL falls on the last code, the empty one.
            const QString amount = n % 7 == 0 ? QStringLiteral("NULL") : QString::number((n % 5 - 2) * 100.25 + n, 'f', 2);
            // Cut to fit, as the server refuses a string too long for its column: in CHAR(7),
            // "2024/03/05" is stored as "2024/03".
            const QString value = date.left(dateType == QLatin1String("CHAR(7)") ? 7 : 16);
            inserts << QStringLiteral("INSERT INTO ACC_MAST VALUES ('%1', '%2', %3);")
                           .arg(value, code.left(codeType == QLatin1String("CHAR(1)") ? 1 : 8), amount);
        }
    }
    inserts << QStringLiteral("INSERT INTO ACC_MAST VALUES (NULL, '4', 1);");
    QVERIFY2(ledger.run(inserts.join(QLatin1Char('\n'))), qPrintable(ledger.lastOutput()));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("sums"));
    db.setDatabaseName(ledger.databasePath());
    db.setUserName(QStringLiteral("SYSDBA"));
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));

    // "2024/1" also begins "2024/12/01", so a bare prefix match could mix months.
    const QStringList periods = {"2024/03", "2024/3", "2024/3 ", "2024/ 3", "2024/3/", "2024/", "2024/0",
                                 "/", "24/03", "2024/  ", "2024/1", "2024/12", "2023/03"};
    int nonEmpty = 0;
    for (const QString &period : periods) {
        for (const QString &code : QStringList{"4", "5", "6", "7", "8", " "}) {
            QString error;
            const QString plain = sum(db, MonthlySum::PlainSql, MonthlySum::plainParams(period, code), &error);
            // Checked before comparing: two failed sums would both be empty strings and pass as
            // equal.
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const QString indexedSum = sum(db, MonthlySum::Sql, MonthlySum::params(period, code), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY2(plain == indexedSum,
                     qPrintable(QStringLiteral("period '%1' code '%2': plain %3, indexed %4")
                                    .arg(period, code, plain, indexedSum)));
            nonEmpty += plain != QLatin1String("NULL");
        }
    }
    // The cases are not all empty months.
    QVERIFY(nonEmpty > 10);
    db.close();
    // The handle must let go before removeDatabase, or Qt warns that the connection is still in
    // use. The next data row adds the same name again.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("sums"));
}

void TestMonthlySum::usesTheDateIndex()
{
    TestLedger ledger;
    QVERIFY(ledger.create(QLatin1String(TestLedger::DefaultSchema)
                          + QStringLiteral("CREATE INDEX ACC_MAST_DATE ON ACC_MAST (ACC_DATE);")));
    QString sql = QString::fromLatin1(MonthlySum::Sql);
    // A script has no values to bind, so literals take the place of the parameters. PLANONLY then
    // prints the plan without running the sum.
    sql.replace(QStringLiteral("STARTING WITH ?"), QStringLiteral("STARTING WITH '2024/03'"));
    sql.replace(QStringLiteral("= ?"), QStringLiteral("= '4'"));
    QVERIFY(ledger.run(QStringLiteral("SET PLANONLY ON;\n") + sql + QStringLiteral(";")));
    QVERIFY2(ledger.lastOutput().contains(QStringLiteral("INDEX (ACC_MAST_DATE)")), qPrintable(ledger.lastOutput()));
}

QTEST_GUILESS_MAIN(TestMonthlySum)
#include "tst_monthlysum.moc"
