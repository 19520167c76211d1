// Speed figures of the window's Query and of the detail window's statements, on the
// ledger that the configuration entry Quandor names.
//
//   velmora-bench query [--runs R] [--plain yes|no] [--last YYYY/MM] [--delay MS] [--tag TEXT]
//     The window's Query unit (MonthlyQuery: five classes, one statement)
//     against the five statements of the row-by-row loop (one EXECUTE
//     BLOCK per class) and the same five sums in the plain SUBSTRING form,
//     through the same connection, for the months LAST, LAST-1, ... (one
//     month per run, every form; --plain no leaves the plain form out).
//     --delay MS puts a relay in front of the server that holds every
//     message back MS milliseconds each way and counts round trips.
//   velmora-bench detail [--runs R] [--last YYYY/MM] [--delay MS] [--tag TEXT]
//     The two statements of the class detail window (a class's month account
//     by account; its twelve months), as the window runs them and through
//     Qt's driver alone, beside the window's Query, for the months LAST,
//     LAST-1, ... and the classes 4..8 in turn, on one open connection; each
//     run checks the accounts against the Query's sum for the class to the
//     cent. --delay MS puts the relay in front of the server and counts the
//     round trips of each view.
//
// Every figure is printed as median [min..max] n=count; a line starting with
// "SUMMARY" repeats the main ones for scripts. It links the queries and
// what is below them only: no widgets, no charts (ShowDlg's figures come
// from velmora-bench-dialog).
#include "benchoptions.h"
#include "figures.h"

#include "accountbreakdown.h"
#include "classdetailquery.h"
#include "clientdataset.h"
#include "datasetprovider.h"
#include "dbxconfig.h"
#include "frndatamod.h"
#include "monthlyquery.h"
#include "monthlysum.h"
#include "plainmonthlysum.h"
#include "profilefile.h"
#include "roundtripproxy.h"
#include "sqlconnection.h"
#include "sqldataset.h"
#include "twelvemonths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Bench;

namespace {

// Amounts to the cent: the two statements hand their sums over in different
// forms, whose conversions to double may differ in the last bit.
QVector<qint64> cents(const QVector<double> &values)
{
    QVector<qint64> result;
    for (double v : values)
        result << qRound64(v * 100.0);
    return result;
}

QString amountsText(const QVector<double> &values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'f', 2);
    return parts.join(QLatin1Char(' '));
}

const QVector<MonthlyCategory> Categories = {
    {"4", "營業收入"}, {"5", "營業成本"}, {"6", "營業費用"}, {"7", "營業外收益"}, {"8", "營業外費用"}};

// One sum per class through the client data set, as the row-by-row loop
// asks them: `sql` with the values `params` makes of the period and code.
QVector<double> rowByRow(ClientDataSet *client, const char *sql,
                         QVector<QVariant> (*params)(const QString &, const QString &), const QString &period)
{
    QVector<double> amounts;
    for (const MonthlyCategory &category : Categories) {
        client->close();
        client->setCommandText(QLatin1String(sql));
        client->setParams(params(period, category.code));
        if (!client->open())
            fail(QStringLiteral("row-by-row statement failed: %1").arg(client->lastError()));
        amounts << MonthlyQuery::amountFromText(client->fieldText(0));
    }
    return amounts;
}

// Rows the connection's attachment has read so far, by index and in table
// order, from the engine's own monitoring tables.
struct Reads
{
    qint64 indexed = 0;
    qint64 sequential = 0;
};

Reads readsSoFar(SqlConnection *connection)
{
    QSqlQuery query(connection->database());
    if (!query.exec(QStringLiteral("SELECT r.MON$RECORD_IDX_READS, r.MON$RECORD_SEQ_READS FROM MON$ATTACHMENTS a"
                                   " JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = a.MON$STAT_ID"
                                   " WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
        || !query.next())
        fail(QStringLiteral("cannot read the monitoring tables"));
    return {query.value(0).toLongLong(), query.value(1).toLongLong()};
}

qint64 scalar(SqlConnection *connection, const QString &sql, const QVariant &param = QVariant())
{
    QSqlQuery query(connection->database());
    query.prepare(sql);
    if (param.isValid())
        query.addBindValue(param);
    if (!query.exec() || !query.next())
        fail(QStringLiteral("cannot run %1").arg(sql));
    return query.value(0).toLongLong();
}

SqlConnection::Params throughRelay(int relayPort, int *serverPort)
{
    ProfileFile file;
    if (!file.load(DbxConfig::locate(QLatin1String(DbxConfig::ConnectionsFile)))
        || !file.hasSection(QStringLiteral("Quandor")))
        fail(QStringLiteral("no entry Quandor to put the relay in front of"));
    SqlConnection::Params params;
    for (const auto &entry : file.section(QStringLiteral("Quandor"))) {
        QString value = entry.second;
        if (entry.first.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0) {
            static const QRegularExpression address(QStringLiteral("^127\\.0\\.0\\.1/(\\d+):(.+)$"));
            const QRegularExpressionMatch match = address.match(value.trimmed());
            if (!match.hasMatch())
                fail(QStringLiteral("--delay needs a Database on 127.0.0.1/PORT:PATH, not %1").arg(value));
            *serverPort = match.captured(1).toInt();
            value = QStringLiteral("127.0.0.1/%1:%2").arg(relayPort).arg(match.captured(2));
        }
        params.append({entry.first, value});
    }
    return params;
}

int runQueries(const Options &options)
{
    int argc = 1;
    char name[] = "velmora-bench";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    // The Query's parts as the window has them, without the window.
    DataModPub = new TDataModPub;
    SqlConnection *connection = DataModPub->SQLConnection1;
    SqlDataSet dataSet;
    dataSet.setSqlConnection(QStringLiteral("DataModPub.SQLConnection1"));
    DataSetProvider provider;
    provider.setDataSet(&dataSet);
    provider.setAllowCommandText(true);
    ClientDataSet client;
    client.setProvider(&provider);
    MonthlyQuery query(&client, dataSet.sqlConnection());

    std::unique_ptr<RoundTripProxy> relay;
    if (options.delayMs >= 0) {
        // The relay needs the server's port, which the entry names.
        int serverPort = 0;
        throughRelay(0, &serverPort);
        relay = std::make_unique<RoundTripProxy>(serverPort, options.delayMs);
        if (!relay->start())
            fail(QStringLiteral("cannot start the relay"));
        connection->setParams(throughRelay(relay->port(), &serverPort));
        connection->setLoadParamsOnConnect(false);
    }
    auto trips = [&relay] { return relay ? relay->roundTrips() : -1; };
    auto resetTrips = [&relay] {
        if (relay)
            relay->resetRoundTrips();
    };

    auto period = [&options](int run) {
        const int month = options.lastMonth - run;
        return year(month) + QLatin1Char('/') + monthText(month);
    };
    auto runQuery = [&query](const QString &month) {
        const MonthlyQuery::Result result = query.run(month, Categories);
        if (!result.succeeded())
            fail(QStringLiteral("the Query failed: %1").arg(result.error));
        return result.amounts;
    };

    // The first Query opens the connection.
    QElapsedTimer timer;
    resetTrips();
    timer.start();
    runQuery(period(0));
    const double first = milliseconds(timer);
    const int firstTrips = trips();
    if (!connection->isConnected())
        fail(QStringLiteral("the first Query left the connection closed"));
    resetTrips();
    timer.start();
    runQuery(period(0));
    const double second = milliseconds(timer);
    const int queryTrips = trips();
    resetTrips();
    rowByRow(&client, MonthlySum::Sql, MonthlySum::params, period(0));
    const int fiveTrips = trips();

    // What each form reads, counted by the engine; this also warms the
    // other forms up.
    const Reads before = readsSoFar(connection);
    runQuery(period(0));
    const Reads afterQuery = readsSoFar(connection);
    rowByRow(&client, MonthlySum::Sql, MonthlySum::params, period(0));
    const Reads afterFive = readsSoFar(connection);
    if (options.plain)
        rowByRow(&client, PlainMonthlySum::Sql, PlainMonthlySum::params, period(0));
    const Reads afterPlain = readsSoFar(connection);

    // One month per run, every form; the order turns round each run.
    Figures full;
    Figures five;
    Figures plain;
    Figures ratio;
    QStringList checked;
    const int forms = options.plain ? 3 : 2;
    for (int run = 0; run < options.runs; ++run) {
        const QString month = period(run);
        double ms[3] = {};
        QVector<double> amounts[3];
        for (int turn = 0; turn < forms; ++turn) {
            const int form = (turn + run) % forms;
            timer.start();
            if (form == 0)
                amounts[form] = runQuery(month);
            else if (form == 1)
                amounts[form] = rowByRow(&client, MonthlySum::Sql, MonthlySum::params, month);
            else
                amounts[form] = rowByRow(&client, PlainMonthlySum::Sql, PlainMonthlySum::params, month);
            ms[form] = milliseconds(timer);
        }
        for (int form = 1; form < forms; ++form) {
            if (cents(amounts[0]) != cents(amounts[form]))
                fail(QStringLiteral("%1: the Query gave %2, the %3 %4")
                         .arg(month, amountsText(amounts[0]), form == 1 ? "five statements" : "plain form",
                              amountsText(amounts[form])));
        }
        if (run == 0)
            checked << amountsText(amounts[0]);
        full.add(ms[0]);
        five.add(ms[1]);
        ratio.add(ms[0] / ms[1]);
        if (options.plain)
            plain.add(ms[2]);
    }
    const int opens = connection->openCount();

    const qint64 tableRows = scalar(connection, QStringLiteral("SELECT COUNT(*) FROM ACC_MAST"));
    const qint64 monthRows = scalar(
        connection, QStringLiteral("SELECT COUNT(*) FROM ACC_MAST WHERE ACC_DATE STARTING WITH ?"), period(0));
    const qint64 indexes = scalar(
        connection,
        QStringLiteral(
            "SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS s JOIN RDB$INDICES i ON i.RDB$INDEX_NAME = s.RDB$INDEX_NAME"
            " WHERE i.RDB$RELATION_NAME = 'ACC_MAST' AND s.RDB$FIELD_NAME = 'ACC_DATE'"
            " AND COALESCE(i.RDB$INDEX_INACTIVE, 0) = 0"));

    std::printf("Query  %s\n", qPrintable(options.tag));
    std::printf("  database      %s (%s)\n", qPrintable(connection->param(QStringLiteral("Database"))),
                qPrintable(connection->serverVersion()));
    if (relay)
        std::printf("  relay         %d ms each way\n", options.delayMs);
    std::printf("  ledger        %lld rows, %lld in %s, index on ACC_DATE: %s\n", tableRows, monthRows,
                qPrintable(period(0)), indexes ? "yes" : "no");
    std::printf("  first Query   %.1f ms (opens the connection); second %.1f ms\n", first, second);
    if (relay)
        std::printf("  round trips   first Query %d (connection included), Query %d, five statements %d\n", firstTrips,
                    queryTrips, fiveTrips);
    std::printf("  Query         %s ms\n", qPrintable(full.text(1)));
    std::printf("  5 statements  %s ms\n", qPrintable(five.text(1)));
    std::printf("  Query / 5     %s\n", qPrintable(ratio.text(2)));
    if (options.plain)
        std::printf("  plain form    %s ms\n", qPrintable(plain.text(1)));
    std::printf(
        "  rows read     Query: %lld by index, %lld in table order; five statements: %lld, %lld; plain: %lld, %lld\n",
        afterQuery.indexed - before.indexed, afterQuery.sequential - before.sequential,
        afterFive.indexed - afterQuery.indexed, afterFive.sequential - afterQuery.sequential,
        afterPlain.indexed - afterFive.indexed, afterPlain.sequential - afterFive.sequential);
    std::printf("  connection    opened %d time(s); Query fell back row by row %d time(s)\n", opens, query.fallbacks());
    std::printf("  amounts       %s: %s (%s agree in every run, to the cent)\n", qPrintable(period(0)),
                qPrintable(checked.value(0)), options.plain ? "all three forms" : "Query and five statements");
    std::printf("SUMMARY query|%s|%lld|%lld|%s|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.3f|%.2f|%d|%d|%d|%d|%d\n",
                qPrintable(options.tag), tableRows, monthRows, indexes ? "yes" : "no", full.median(), full.min(),
                full.max(), five.median(), five.min(), five.max(), ratio.median(), plain.median(), opens,
                options.delayMs, firstTrips, queryTrips, fiveTrips);
    std::fflush(stdout);

    delete DataModPub;
    DataModPub = nullptr;
    return 0;
}

int runDetails(const Options &options)
{
    int argc = 1;
    char name[] = "velmora-bench";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    DataModPub = new TDataModPub;
    SqlConnection *connection = DataModPub->SQLConnection1;
    const QString connectionPath = QStringLiteral("DataModPub.SQLConnection1");
    SqlDataSet dataSet;
    dataSet.setSqlConnection(connectionPath);
    DataSetProvider provider;
    provider.setDataSet(&dataSet);
    provider.setAllowCommandText(true);
    ClientDataSet client;
    client.setProvider(&provider);
    // The window's Query, the detail window's statements as it runs them,
    // and the same statements through Qt's driver alone, as it ran them
    // before.
    MonthlyQuery query(&client, connectionPath);
    ClassDetailQuery detail(connectionPath);
    ClassDetailQuery driverDetail(connectionPath);
    driverDetail.setDriverOnly(true);

    std::unique_ptr<RoundTripProxy> relay;
    if (options.delayMs >= 0) {
        int serverPort = 0;
        throughRelay(0, &serverPort);
        relay = std::make_unique<RoundTripProxy>(serverPort, options.delayMs);
        if (!relay->start())
            fail(QStringLiteral("cannot start the relay"));
        connection->setParams(throughRelay(relay->port(), &serverPort));
        connection->setLoadParamsOnConnect(false);
    }
    auto resetTrips = [&relay] {
        if (relay)
            relay->resetRoundTrips();
    };
    auto trips = [&relay] { return relay ? relay->roundTrips() : -1; };

    auto periodOf = [](int month) { return year(month) + QLatin1Char('/') + monthText(month); };
    auto runQuery = [&query](const QString &period) {
        const MonthlyQuery::Result result = query.run(period, Categories);
        if (!result.succeeded())
            fail(QStringLiteral("the Query failed: %1").arg(result.error));
        return result.amounts;
    };
    // One view after the other, timed and counted.
    struct Timings
    {
        Figures accountMs;
        Figures monthMs;
        Figures accountTrips;
        Figures monthTrips;
    };
    struct Detail
    {
        AccountBreakdown::Result accounts;
        QVector<TwelveMonths::Month> months;
    };
    auto runDetail = [&](ClassDetailQuery *unit, const QString &period, const QString &code, Timings *timings) {
        Detail result;
        QString error;
        QElapsedTimer timer;
        resetTrips();
        timer.start();
        if (!unit->accounts(period, code, &result.accounts, &error))
            fail(error);
        timings->accountMs.add(milliseconds(timer));
        timings->accountTrips.add(trips());
        resetTrips();
        timer.start();
        if (!unit->twelveMonths(period, code, &result.months, &error))
            fail(error);
        timings->monthMs.add(milliseconds(timer));
        timings->monthTrips.add(trips());
        return result;
    };

    // The first Query opens the connection; one run of everything warms up
    // and prepares the statements.
    Timings warmUp;
    runQuery(periodOf(options.lastMonth));
    runDetail(&detail, periodOf(options.lastMonth), QStringLiteral("4"), &warmUp);
    runDetail(&driverDetail, periodOf(options.lastMonth), QStringLiteral("4"), &warmUp);

    Figures queryMs;
    Timings ours;
    Timings driver;
    Figures accountCounts;
    QElapsedTimer timer;
    for (int run = 0; run < options.runs; ++run) {
        const QString period = periodOf(options.lastMonth - run);
        const int category = run % 5;
        const QString code = Categories.at(category).code;
        timer.start();
        const qint64 queryCents = qRound64(runQuery(period).at(category) * 100.0);
        queryMs.add(milliseconds(timer));

        // Which path goes first alternates, so that neither always finds
        // the pages the other has just read.
        Detail viaDriver;
        if (run % 2 == 1)
            viaDriver = runDetail(&driverDetail, period, code, &driver);
        const Detail result = runDetail(&detail, period, code, &ours);
        if (run % 2 == 0)
            viaDriver = runDetail(&driverDetail, period, code, &driver);
        accountCounts.add(result.accounts.accounts.size());

        // To the cent: the accounts, their total and the twelfth month are
        // the Query's sum for the class; both paths give the same.
        qint64 cents = 0;
        for (const AccountBreakdown::Account &account : result.accounts.accounts)
            cents += qRound64(account.amount * 100.0);
        const QString twelfth = result.months.value(result.months.size() - 1).amountText;
        if (cents != queryCents || qRound64(result.accounts.total * 100.0) != queryCents
            || qRound64(MonthlyQuery::amountFromText(twelfth) * 100.0) != queryCents
            || result.months.size() != TwelveMonths::Count)
            fail(QStringLiteral("%1 class %2: accounts %3, total %4, twelfth month %5, Query %6")
                     .arg(period, code)
                     .arg(cents)
                     .arg(result.accounts.totalText, twelfth)
                     .arg(queryCents));
        if (viaDriver.accounts.accounts.size() != result.accounts.accounts.size()
            || viaDriver.accounts.totalText != result.accounts.totalText
            || viaDriver.months.value(TwelveMonths::Count - 1).amountText != twelfth)
            fail(QStringLiteral("%1 class %2: the client path and Qt's driver disagree").arg(period, code));
    }
    if (detail.fallbacks() != 0)
        fail(QStringLiteral("the detail statements went through Qt's driver %1 time(s)").arg(detail.fallbacks()));

    std::printf("Detail  %s\n", qPrintable(options.tag));
    std::printf("  database      %s\n", qPrintable(connection->param(QStringLiteral("Database"))));
    std::printf("  accounts      %s ms (%s accounts in the month's class)\n", qPrintable(ours.accountMs.text(1)),
                qPrintable(accountCounts.text(0)));
    std::printf("  twelve months %s ms\n", qPrintable(ours.monthMs.text(1)));
    std::printf("  Qt's driver   accounts %s ms, twelve months %s ms\n", qPrintable(driver.accountMs.text(1)),
                qPrintable(driver.monthMs.text(1)));
    std::printf("  Query         %s ms (five classes)\n", qPrintable(queryMs.text(1)));
    if (relay)
        std::printf("  round trips   accounts %s, twelve months %s; Qt's driver %s, %s\n",
                    qPrintable(ours.accountTrips.text(0)), qPrintable(ours.monthTrips.text(0)),
                    qPrintable(driver.accountTrips.text(0)), qPrintable(driver.monthTrips.text(0)));
    std::printf("  connection    opened %d time(s); every run agreed with the Query to the cent\n",
                connection->openCount());
    std::printf("SUMMARY "
                "detail|%s|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.0f|%d|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%d|%.0f|%"
                ".0f|%.0f|%.0f\n",
                qPrintable(options.tag), ours.accountMs.median(), ours.accountMs.min(), ours.accountMs.max(),
                ours.monthMs.median(), ours.monthMs.min(), ours.monthMs.max(), accountCounts.median(),
                connection->openCount(), queryMs.median(), queryMs.min(), queryMs.max(), driver.accountMs.median(),
                driver.accountMs.min(), driver.accountMs.max(), driver.monthMs.median(), driver.monthMs.min(),
                driver.monthMs.max(), options.delayMs, ours.accountTrips.median(), ours.monthTrips.median(),
                driver.accountTrips.median(), driver.monthTrips.median());
    std::fflush(stdout);
    delete DataModPub;
    DataModPub = nullptr;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv, {QStringLiteral("query"), QStringLiteral("detail")});
    if (options.mode == QLatin1String("query"))
        return runQueries(options);
    return runDetails(options);
}
