#include "clientdataset.h"
#include "datasetprovider.h"
#include "frndatamod.h"
#include "monthlyquery.h"
#include "sqlconnection.h"
#include "sqldataset.h"
#include "testledger.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(MonthlySum::Form)

namespace {

const QVector<MonthlyCategory> Categories = {
    {"4", "營業收入"}, {"5", "營業成本"}, {"6", "營業費用"}, {"7", "營業外收益"}, {"8", "營業外費用"}};

// The Query's own parts as the window has them, over a data module of its
// own: no window, no skin.
struct QueryChain
{
    TDataModPub module;
    SqlDataSet dataSet;
    DataSetProvider provider;
    ClientDataSet client;
    std::unique_ptr<MonthlyQuery> query;

    QueryChain()
    {
        dataSet.setSqlConnection(QStringLiteral("DataModPub.SQLConnection1"));
        provider.setDataSet(&dataSet);
        provider.setAllowCommandText(true);
        client.setProvider(&provider);
        query = std::make_unique<MonthlyQuery>(&client, dataSet.sqlConnection());
    }
};

} // namespace

// The Query unit on real Firebird: the sums, and what happens
// when the one statement cannot give them.
class TestMonthlyQuery : public QObject
{
    Q_OBJECT
private slots:
    void sumsAndPoints_data();
    void sumsAndPoints();
    void failingClassFallsBackRowByRow_data();
    void failingClassFallsBackRowByRow();
    void noRowsNoStatement();
    void manyRowsEachGetTheirOwnSum();
    void refusedStatementIsRemembered();
    void keptTransactionWritesNothing();
};

void TestMonthlyQuery::sumsAndPoints_data()
{
    QTest::addColumn<bool>("forced");
    QTest::addColumn<MonthlySum::Form>("form");
    QTest::newRow("form this server's version asks for") << false << MonthlySum::Form::ExecuteBlock;
    QTest::newRow("plain SELECT of older servers") << true << MonthlySum::Form::Select;
}

void TestMonthlyQuery::sumsAndPoints()
{
    QFETCH(bool, forced);
    QFETCH(MonthlySum::Form, form);

    TestLedger ledger;
    QVERIFY(ledger.create());
    QVERIFY(ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 1234567.89);"
                                      "INSERT INTO ACC_MAST VALUES (2, '2024/03/02', '5101', -300.50);"
                                      "INSERT INTO ACC_MAST VALUES (3, '2024/03/09', '5102', 50);"
                                      "INSERT INTO ACC_MAST VALUES (4, '2024/03/31', '8101', 1000);"
                                      "INSERT INTO ACC_MAST VALUES (5, '2024/04/01', '4101', 99);")));
    ledger.writeConfig();
    QueryChain chain;
    if (forced)
        chain.query->forceForm(form);

    const MonthlyQuery::Result result = chain.query->run(QStringLiteral("2024/03"), Categories);
    QVERIFY2(result.succeeded(), qPrintable(result.error));
    QCOMPARE(result.sums, (QVector<QString>{"1234567.89", "-250.50", QString(), QString(), "1000.00"}));
    QVERIFY(result.sums.at(2).isNull());
    QCOMPARE(result.amounts, (QVector<double>{1234567.89, -250.5, 0, 0, 1000}));
    QCOMPARE(chain.query->fallbacks(), 0);

    // The server said what it is when the connection opened.
    const QString version = chain.module.SQLConnection1->serverVersion();
    QVERIFY2(version.contains(QStringLiteral("Firebird 3.0")), qPrintable(version));
    QCOMPARE(MonthlySum::formFor(version), MonthlySum::Form::ExecuteBlock);

    // Another month on the same statement.
    const MonthlyQuery::Result april = chain.query->run(QStringLiteral("2024/04"), Categories);
    QCOMPARE(april.amounts, (QVector<double>{99, 0, 0, 0, 0}));
    QCOMPARE(chain.module.SQLConnection1->openCount(), 1);
}

void TestMonthlyQuery::failingClassFallsBackRowByRow_data()
{
    sumsAndPoints_data();
}

void TestMonthlyQuery::failingClassFallsBackRowByRow()
{
    QFETCH(bool, forced);
    QFETCH(MonthlySum::Form, form);

    // Class 6's amount divides by zero: the statement for all classes fails,
    // the rows asked one by one give 4 and 5 and then the error of 6.
    TestLedger ledger;
    QVERIFY(ledger.create(
        QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), AMT NUMERIC(15,2),"
                       " R_AMOUNT COMPUTED BY (CASE WHEN ACC_NO STARTING WITH '6' THEN AMT / 0 ELSE AMT END));")));
    QVERIFY(
        ledger.run(QStringLiteral("INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/01', '4101', 10);"
                                  "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/01', '5101', 20);"
                                  "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/01', '6101', 30);")));
    ledger.writeConfig();
    QueryChain chain;
    if (forced)
        chain.query->forceForm(form);

    const MonthlyQuery::Result result = chain.query->run(QStringLiteral("2024/03"), Categories);
    QVERIFY(!result.succeeded());
    QVERIFY2(result.error.contains(QStringLiteral("divide"), Qt::CaseInsensitive), qPrintable(result.error));
    QCOMPARE(result.amounts, (QVector<double>{10, 20}));
    QCOMPARE(chain.query->fallbacks(), 1);
    // The class's own error: the connection stays open for the next Query.
    QVERIFY(chain.module.SQLConnection1->isConnected());

    QVERIFY(ledger.exec({QStringLiteral("DELETE FROM ACC_MAST WHERE ACC_NO STARTING WITH '6'")}));
    const MonthlyQuery::Result again = chain.query->run(QStringLiteral("2024/03"), Categories);
    QVERIFY2(again.succeeded(), qPrintable(again.error));
    QCOMPARE(again.amounts, (QVector<double>{10, 20, 0, 0, 0}));
    QCOMPARE(chain.query->fallbacks(), 1);
    QCOMPARE(chain.module.SQLConnection1->openCount(), 1);
}

void TestMonthlyQuery::noRowsNoStatement()
{
    // An emptied table asks nothing, not even for the connection.
    TestLedger ledger;
    ledger.writeConfig(ledger.folder() + QStringLiteral("/missing.fdb"));
    QueryChain chain;
    const MonthlyQuery::Result result = chain.query->run(QStringLiteral("2024/03"), {});
    QVERIFY(result.succeeded());
    QVERIFY(result.sums.isEmpty());
    QCOMPARE(chain.module.SQLConnection1->openCount(), 0);
}

void TestMonthlyQuery::manyRowsEachGetTheirOwnSum()
{
    // Sixty rows, two statements: each row's class has an amount of its
    // own, so that a sum given to the wrong row shows.
    QVector<MonthlyCategory> rows;
    const QString codes = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx");
    QStringList inserts;
    for (int i = 0; i < codes.size(); ++i) {
        rows.append({codes.at(i), QStringLiteral("row %1").arg(i)});
        inserts << QStringLiteral("INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/01', '%1', %2);")
                       .arg(codes.at(i) + QStringLiteral("101"))
                       .arg(i + 1);
    }
    // Class "t" (row 55) divides by zero once its amount is 0.
    TestLedger ledger;
    QVERIFY(ledger.create(
        QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), AMT NUMERIC(15,2),"
                       " R_AMOUNT COMPUTED BY (CASE WHEN AMT = 0 THEN 1 / AMT ELSE AMT END));")));
    QVERIFY2(ledger.run(inserts.join(QLatin1Char('\n'))), qPrintable(ledger.lastOutput()));
    ledger.writeConfig();
    QueryChain chain;
    QVector<double> expected;
    for (int i = 0; i < rows.size(); ++i)
        expected << i + 1;

    const MonthlyQuery::Result result = chain.query->run(QStringLiteral("2024/03"), rows);
    QVERIFY2(result.succeeded(), qPrintable(result.error));
    QCOMPARE(result.amounts, expected);
    QCOMPARE(chain.query->fallbacks(), 0);

    // The second statement fails: rows from its first one on are asked one
    // by one, up to the failing row; the first fifty keep their sums.
    QVERIFY(ledger.exec({QStringLiteral("UPDATE ACC_MAST SET AMT = 0 WHERE ACC_NO STARTING WITH 't'")}));
    const MonthlyQuery::Result failed = chain.query->run(QStringLiteral("2024/03"), rows);
    QVERIFY2(failed.error.contains(QStringLiteral("divide"), Qt::CaseInsensitive), qPrintable(failed.error));
    QCOMPARE(failed.amounts, expected.mid(0, 55));
    QCOMPARE(chain.query->fallbacks(), 1);
    QCOMPARE(chain.module.SQLConnection1->openCount(), 1);
}

void TestMonthlyQuery::refusedStatementIsRemembered()
{
    // No R_AMOUNT: the server refuses to prepare the statement, which goes
    // to Qt's driver at once from then on, and fails there with the
    // database's message.
    TestLedger ledger;
    QVERIFY(ledger.create(QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8));")));
    ledger.writeConfig();
    QueryChain chain;
    const QString sql = MonthlySum::sumsSql(MonthlySum::Form::ExecuteBlock, Categories.size());
    for (int run = 1; run <= 2; ++run) {
        const MonthlyQuery::Result result = chain.query->run(QStringLiteral("2024/03"), Categories);
        QVERIFY2(result.error.contains(QLatin1String("R_AMOUNT")), qPrintable(result.error));
        QVERIFY(chain.query->runner().refused(sql));
        // Each Query: the statement for all rows, then the first row alone,
        // both through the driver.
        QCOMPARE(chain.query->runner().driverRuns(), 2 * run);
    }
    QVERIFY(chain.module.SQLConnection1->isConnected());
    QCOMPARE(chain.module.SQLConnection1->openCount(), 1);
}

void TestMonthlyQuery::keptTransactionWritesNothing()
{
    TestLedger ledger;
    QVERIFY(ledger.create());
    QVERIFY(ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);")));
    ledger.writeConfig();
    QueryChain chain;
    QVERIFY(chain.query->run(QStringLiteral("2024/03"), Categories).succeeded());

    // The transaction the statements run in is read only: a write through
    // it is refused, and the connection stays. (What the runner then asks
    // of Qt's driver, here one that refuses everything, does not count.)
    int driverCalls = 0;
    StatementRunner runner(
        QStringLiteral("DataModPub.SQLConnection1"),
        [&driverCalls](const QString &, const QVector<QVariant> &, QVector<StatementRunner::Row> *, QString *error) {
            ++driverCalls;
            *error = QStringLiteral("not through the driver");
            return false;
        });
    for (const char *sql : {"UPDATE ACC_MAST SET R_AMOUNT = 0", "INSERT INTO ACC_MAST VALUES (2, '2024/03/02', '4', 1)",
                            "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN DELETE FROM ACC_MAST; N = 1; SUSPEND; END"}) {
        const StatementRunner::Outcome outcome = runner.run(QLatin1String(sql), {}, StatementRunner::Shape::OneRow);
        QCOMPARE(outcome.status, StatementRunner::Status::Failed);
        QVERIFY2(outcome.clientError.contains(QLatin1String("read-only")), qPrintable(outcome.clientError));
        QCOMPARE(outcome.error, QStringLiteral("not through the driver"));
    }
    QCOMPARE(driverCalls, 3);
    QVERIFY(chain.module.SQLConnection1->isConnected());
    const MonthlyQuery::Result after = chain.query->run(QStringLiteral("2024/03"), Categories);
    QCOMPARE(after.amounts, (QVector<double>{10, 0, 0, 0, 0}));
}

QTEST_GUILESS_MAIN(TestMonthlyQuery)
#include "tst_monthlyquery.moc"
