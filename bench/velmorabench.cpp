// Speed and memory figures of the window's Query and of ShowDlg, on the
// ledger that the configuration entry Quandor names.
//
//   velmora-bench query [--runs R] [--plain yes|no] [--last YYYY/MM] [--tag TEXT]
//     The window's Query (five classes, points added) against the same five
//     sums in the plain SUBSTRING form, through the same connection, for the
//     months LAST, LAST-1, ... (one month per run, both forms; --plain no
//     leaves the plain form out).
//   velmora-bench detail [--runs R] [--last YYYY/MM] [--tag TEXT]
//     The two statements of the class detail window (a class's month account
//     by account; its twelve months), for the months LAST, LAST-1, ... and
//     the classes 4..8 in turn, on one open connection; each run checks the
//     accounts against the Query's sum for the class to the cent.
//   velmora-bench dialog [--cycles C] [--queries Q] [--last YYYY/MM] [--tag TEXT]
//     C calls of ShowDlg in one process, each shown, queried Q times (2) and closed:
//     time from the call to the painted window, resident memory after the
//     first and the last call.
//
// Every figure is printed as median [min..max] n=count; a line starting with
// "SUMMARY" repeats the main ones for scripts.
#include "figures.h"

#include "accountbreakdown.h"
#include "chartpoints.h"
#include "clientdataset.h"
#include "dbxconfig.h"
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "monthlysum.h"
#include "showdlg.h"
#include "sqlconnection.h"
#include "sqldataset.h"
#include "twelvemonths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

struct Options
{
    QString mode;
    int runs = 9;
    int cycles = 50;
    int queriesPerDialog = 2;
    bool plain = true;
    int lastMonth = 2025 * 12 + 11; // months since year 0
    QString tag;
};

bool g_dialogMode = false;
int g_queriesPerDialog = 2;
// Started just before each ShowDlg call.
QElapsedTimer g_call;
// The month the dialogs query.
QString g_year;
QString g_month;

void fail(const QString &message)
{
    std::fprintf(stderr, "velmora-bench: %s\n", qPrintable(message));
    std::exit(1);
}

QString year(int month) { return QStringLiteral("%1").arg(month / 12, 4, 10, QLatin1Char('0')); }
QString monthText(int month) { return QStringLiteral("%1").arg(month % 12 + 1, 2, 10, QLatin1Char('0')); }

Options parse(int argc, char **argv)
{
    Options options;
    if (argc < 2)
        fail(QStringLiteral("usage: velmora-bench query|detail|dialog [--runs R] [--cycles C] [--last YYYY/MM] [--tag TEXT]"));
    options.mode = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i + 1 < argc; i += 2) {
        const QString key = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (key == QLatin1String("--runs"))
            options.runs = value.toInt();
        else if (key == QLatin1String("--cycles"))
            options.cycles = value.toInt();
        else if (key == QLatin1String("--queries"))
            options.queriesPerDialog = value.toInt();
        else if (key == QLatin1String("--plain") && (value == QLatin1String("yes") || value == QLatin1String("no")))
            options.plain = value == QLatin1String("yes");
        else if (key == QLatin1String("--tag"))
            options.tag = value;
        else if (key == QLatin1String("--last") && value.size() == 7 && value.at(4) == QLatin1Char('/'))
            options.lastMonth = value.left(4).toInt() * 12 + value.mid(5).toInt() - 1;
        else
            fail(QStringLiteral("bad option %1 %2").arg(key, value));
    }
    if (options.runs < 1 || options.cycles < 1)
        fail(QStringLiteral("--runs and --cycles must be at least 1"));
    if (options.mode != QLatin1String("query") && options.mode != QLatin1String("detail")
        && options.mode != QLatin1String("dialog"))
        fail(QStringLiteral("unknown mode %1").arg(options.mode));
    return options;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// A Query that fails shows a message box and waits for the user; nobody is
// there to close it, so the run stops with its text.
void watchForMessageBoxes()
{
    auto timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            fail(QStringLiteral("the window reported an error: %1").arg(box->text()));
    });
    timer->start(50);
}

QVector<double> amounts(const MemoryTable *table)
{
    QVector<double> values;
    for (int row = 0; row < table->rowCount(); ++row)
        values << table->data(table->index(row, 2), Qt::EditRole).toDouble();
    return values;
}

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

// The window's Query with the plain form of the monthly sum: the same steps
// as TFormVelmora::bsSkinButton1Click, only the statement differs.
void plainQuery(TFormVelmora &form)
{
    ChartPoints::clear(form.Chart1->chart());
    ChartPoints::clear(form.Chart2->chart());
    MemoryTable *table = form.CDS_TMP;
    table->first();
    while (!table->eof()) {
        const QString period = TFormVelmora::periodText(form.bsSkinEdit1->text(), form.bsSkinEdit2->text());
        form.ClientDataSet1->close();
        form.ClientDataSet1->setCommandText(QLatin1String(MonthlySum::PlainSql));
        form.ClientDataSet1->setParams(MonthlySum::plainParams(period, table->fieldText(0)));
        if (!form.ClientDataSet1->open())
            fail(QStringLiteral("plain query failed: %1").arg(form.ClientDataSet1->lastError()));
        table->edit();
        table->setFieldValue(QStringLiteral("ramt"), TFormVelmora::amountFromText(form.ClientDataSet1->fieldText(0)));
        table->post();
        const double value = table->fieldValue(2).toDouble();
        const QString label = table->fieldText(0) + table->fieldText(1);
        ChartPoints::addBar(form.Chart1->chart(), value, label);
        ChartPoints::addSlice(form.Chart2->chart(), value, label);
        table->next();
    }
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
    if (!query.exec(QStringLiteral(
            "SELECT r.MON$RECORD_IDX_READS, r.MON$RECORD_SEQ_READS FROM MON$ATTACHMENTS a"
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

double milliseconds(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e6; }

int runQueries(const Options &options)
{
    int argc = 1;
    char name[] = "velmora-bench";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    TFormVelmora form;
    DataModPub = new TDataModPub;
    SqlConnection *connection = DataModPub->SQLConnection1;
    form.show();
    QCoreApplication::processEvents();

    auto setMonth = [&form, &options](int run) {
        const int month = options.lastMonth - run;
        form.bsSkinEdit1->setText(year(month));
        form.bsSkinEdit2->setText(monthText(month));
    };

    // The first Query opens the connection.
    setMonth(0);
    QElapsedTimer timer;
    timer.start();
    form.bsSkinButton1Click();
    const double first = milliseconds(timer);
    if (!connection->isConnected())
        fail(QStringLiteral("the first Query left the connection closed"));
    timer.start();
    form.bsSkinButton1Click();
    const double second = milliseconds(timer);
    QCoreApplication::processEvents();

    // What each form reads, counted by the engine; this also warms the
    // plain form up.
    const Reads before = readsSoFar(connection);
    form.bsSkinButton1Click();
    const Reads afterFull = readsSoFar(connection);
    if (options.plain)
        plainQuery(form);
    const Reads afterPlain = readsSoFar(connection);

    // One month per run, both forms; which goes first alternates.
    Figures full;
    Figures plain;
    Figures ratio;
    QStringList checked;
    for (int run = 0; run < options.runs; ++run) {
        setMonth(run);
        double fullMs = 0;
        double plainMs = 0;
        QVector<double> fullAmounts;
        QVector<double> plainAmounts;
        for (int turn = 0; turn < (options.plain ? 2 : 1); ++turn) {
            const bool fullTurn = !options.plain || (turn == 0) == (run % 2 == 0);
            timer.start();
            if (fullTurn)
                form.bsSkinButton1Click();
            else
                plainQuery(form);
            const double ms = milliseconds(timer);
            (fullTurn ? fullMs : plainMs) = ms;
            (fullTurn ? fullAmounts : plainAmounts) = amounts(form.CDS_TMP);
            // Let the window paint the result, as it would for the user.
            QCoreApplication::processEvents();
        }
        if (options.plain && cents(fullAmounts) != cents(plainAmounts))
            fail(QStringLiteral("%1/%2: the Query gave %3, the plain form %4")
                     .arg(form.bsSkinEdit1->text(), form.bsSkinEdit2->text(), amountsText(fullAmounts),
                          amountsText(plainAmounts)));
        if (run == 0)
            checked << amountsText(fullAmounts);
        full.add(fullMs);
        if (options.plain) {
            plain.add(plainMs);
            ratio.add(plainMs / fullMs);
        }
    }
    const int opens = connection->openCount();
    const int queries = options.plain ? 4 + 2 * options.runs : 3 + options.runs;

    const qint64 tableRows = scalar(connection, QStringLiteral("SELECT COUNT(*) FROM ACC_MAST"));
    const qint64 monthRows = scalar(connection, QStringLiteral("SELECT COUNT(*) FROM ACC_MAST WHERE ACC_DATE STARTING WITH ?"),
                                    QStringLiteral("%1/%2").arg(year(options.lastMonth), monthText(options.lastMonth)));
    const qint64 indexes = scalar(connection, QStringLiteral(
        "SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS s JOIN RDB$INDICES i ON i.RDB$INDEX_NAME = s.RDB$INDEX_NAME"
        " WHERE i.RDB$RELATION_NAME = 'ACC_MAST' AND s.RDB$FIELD_NAME = 'ACC_DATE'"
        " AND COALESCE(i.RDB$INDEX_INACTIVE, 0) = 0"));

    std::printf("Query  %s\n", qPrintable(options.tag));
    std::printf("  database      %s (config %s)\n", qPrintable(connection->param(QStringLiteral("Database"))),
                qPrintable(DbxConfig::locate(QLatin1String(DbxConfig::ConnectionsFile))));
    std::printf("  ledger        %lld rows, %lld in %s/%s, index on ACC_DATE: %s\n", tableRows, monthRows,
                qPrintable(year(options.lastMonth)), qPrintable(monthText(options.lastMonth)), indexes ? "yes" : "no");
    std::printf("  first Query   %.1f ms (opens the connection); second %.1f ms\n", first, second);
    std::printf("  full Query    %s ms\n", qPrintable(full.text(1)));
    if (options.plain) {
        std::printf("  plain form    %s ms\n", qPrintable(plain.text(1)));
        std::printf("  plain / full  %s\n", qPrintable(ratio.text(1)));
    }
    std::printf("  rows read     full: %lld by index, %lld in table order; plain: %lld by index, %lld in table order\n",
                afterFull.indexed - before.indexed, afterFull.sequential - before.sequential,
                afterPlain.indexed - afterFull.indexed, afterPlain.sequential - afterFull.sequential);
    std::printf("  connection    opened %d time(s) for %d Queries\n", opens, queries);
    std::printf("  amounts       %s/%s: %s%s\n", qPrintable(year(options.lastMonth)),
                qPrintable(monthText(options.lastMonth)), qPrintable(checked.value(0)),
                options.plain ? " (both forms agree in every run)" : "");
    std::printf("SUMMARY query|%s|%lld|%lld|%s|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.1f|%d\n", qPrintable(options.tag),
                tableRows, monthRows, indexes ? "yes" : "no", full.median(), full.min(), full.max(), plain.median(),
                plain.min(), plain.max(), ratio.median(), opens);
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
    QApplication app(argc, argv);

    DataModPub = new TDataModPub;
    SqlConnection *connection = DataModPub->SQLConnection1;
    SqlDataSet dataSet;
    dataSet.setSqlConnection(QStringLiteral("DataModPub.SQLConnection1"));

    auto periodOf = [](int month) { return year(month) + QLatin1Char('/') + monthText(month); };
    auto monthlySum = [&dataSet](const QString &period, const QString &code) {
        QVector<SqlDataSet::Row> rows;
        if (!dataSet.execute(QLatin1String(MonthlySum::Sql), MonthlySum::params(period, code), &rows))
            fail(QStringLiteral("monthly sum failed: %1").arg(dataSet.lastError()));
        return TFormVelmora::amountFromText(rows.value(0).value(0).toString());
    };

    // The first statement opens the connection; one more of each warms up.
    QString error;
    AccountBreakdown::Result accounts;
    QVector<TwelveMonths::Month> months;
    monthlySum(periodOf(options.lastMonth), QStringLiteral("4"));
    if (!AccountBreakdown::fetch(&dataSet, periodOf(options.lastMonth), QStringLiteral("4"), &accounts, &error)
        || !TwelveMonths::fetch(&dataSet, periodOf(options.lastMonth), QStringLiteral("4"), &months, &error))
        fail(error);

    Figures accountMs;
    Figures monthMs;
    Figures accountCounts;
    QElapsedTimer timer;
    for (int run = 0; run < options.runs; ++run) {
        const QString period = periodOf(options.lastMonth - run);
        const QString code = QString::number(4 + run % 5);
        timer.start();
        if (!AccountBreakdown::fetch(&dataSet, period, code, &accounts, &error))
            fail(error);
        accountMs.add(milliseconds(timer));
        timer.start();
        if (!TwelveMonths::fetch(&dataSet, period, code, &months, &error))
            fail(error);
        monthMs.add(milliseconds(timer));
        accountCounts.add(accounts.accounts.size());

        // To the cent: the accounts, their total and the twelfth month are
        // the Query's sum for the class.
        qint64 cents = 0;
        for (const AccountBreakdown::Account &account : accounts.accounts)
            cents += qRound64(account.amount * 100.0);
        const qint64 query = qRound64(monthlySum(period, code) * 100.0);
        if (cents != query || qRound64(accounts.total * 100.0) != query
            || qRound64(months.value(months.size() - 1).amount * 100.0) != query || months.size() != TwelveMonths::Count)
            fail(QStringLiteral("%1 class %2: accounts %3, total %4, twelfth month %5, Query %6")
                     .arg(period, code)
                     .arg(cents)
                     .arg(accounts.totalText, months.value(months.size() - 1).amountText)
                     .arg(query));
    }

    std::printf("Detail  %s\n", qPrintable(options.tag));
    std::printf("  database      %s\n", qPrintable(connection->param(QStringLiteral("Database"))));
    std::printf("  accounts      %s ms (%s accounts in the month's class)\n", qPrintable(accountMs.text(1)),
                qPrintable(accountCounts.text(0)));
    std::printf("  twelve months %s ms\n", qPrintable(monthMs.text(1)));
    std::printf("  connection    opened %d time(s); every run agreed with the Query to the cent\n",
                connection->openCount());
    std::printf("SUMMARY detail|%s|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.0f|%d\n", qPrintable(options.tag), accountMs.median(),
                accountMs.min(), accountMs.max(), monthMs.median(), monthMs.min(), monthMs.max(), accountCounts.median(),
                connection->openCount());
    std::fflush(stdout);
    delete DataModPub;
    DataModPub = nullptr;
    return 0;
}

// Times one ShowDlg from the call to its window's first paint, then runs a
// Query in it and closes it.
class DialogWatcher : public QObject
{
public:
    using QObject::QObject;

    double shownMs = -1;
    int opens = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && shownMs < 0) {
            auto widget = qobject_cast<QWidget *>(watched);
            auto form = widget ? qobject_cast<TFormVelmora *>(widget->window()) : nullptr;
            if (form) {
                shownMs = 0;
                // After the whole window has painted.
                QTimer::singleShot(0, form, [this, form] {
                    shownMs = milliseconds(g_call);
                    form->bsSkinEdit1->setText(g_year);
                    form->bsSkinEdit2->setText(g_month);
                    for (int i = 0; i < g_queriesPerDialog; ++i)
                        form->bsSkinButton1Click();
                    opens = DataModPub->SQLConnection1->openCount();
                    form->reject();
                });
            }
        }
        return false;
    }
};

DialogWatcher *g_watcher = nullptr;

// The first ShowDlg creates the application, as it does in a host without
// Qt; the watcher joins as soon as it exists.
void onApplicationStart()
{
    watchForMessageBoxes();
    if (g_dialogMode)
        QCoreApplication::instance()->installEventFilter(g_watcher = new DialogWatcher(QCoreApplication::instance()));
}
Q_COREAPP_STARTUP_FUNCTION(onApplicationStart)

int runDialogs(const Options &options)
{
    g_dialogMode = true;
    g_queriesPerDialog = options.queriesPerDialog;
    g_year = year(options.lastMonth);
    g_month = monthText(options.lastMonth);
    Figures later;
    double firstMs = 0;
    double rssFirst = 0;
    double rssLast = 0;
    for (int cycle = 1; cycle <= options.cycles; ++cycle) {
        if (g_watcher)
            g_watcher->shownMs = -1;
        g_call.start();
        Velmora::showDialog();
        if (!g_watcher)
            fail(QStringLiteral("ShowDlg did not start the application"));
        const double shown = g_watcher->shownMs;
        if (shown <= 0)
            fail(QStringLiteral("ShowDlg returned before its window was painted"));
        if (g_watcher->opens != (options.queriesPerDialog ? 1 : 0))
            fail(QStringLiteral("call %1 opened its connection %2 times for %3 Queries")
                     .arg(cycle).arg(g_watcher->opens).arg(options.queriesPerDialog));
        if (cycle == 1) {
            firstMs = shown;
            rssFirst = residentMegabytes();
        } else {
            later.add(shown);
        }
        rssLast = residentMegabytes();
    }
    std::printf("ShowDlg  %s\n", qPrintable(options.tag));
    std::printf("  first call    %.1f ms to the painted window (starts the application)\n", firstMs);
    std::printf("  later calls   %s ms\n", qPrintable(later.text(1)));
    std::printf("  connection    opened %s in each of the %d windows (%d Queries each)\n",
                options.queriesPerDialog ? "once" : "never", options.cycles, options.queriesPerDialog);
    std::printf("  memory        %.1f MB after 1 call, %.1f MB after %d, growth %.2f MB\n", rssFirst, rssLast,
                options.cycles, rssLast - rssFirst);
    std::printf("SUMMARY dialog|%s|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%d\n", qPrintable(options.tag), firstMs,
                later.median(), later.min(), later.max(), rssFirst, rssLast, options.cycles);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    if (options.mode == QLatin1String("query"))
        return runQueries(options);
    if (options.mode == QLatin1String("detail"))
        return runDetails(options);
    return runDialogs(options);
}
