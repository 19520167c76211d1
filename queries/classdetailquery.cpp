/*
 * Fetches a class's month account by account, and its sums over a run of months, through one
 * shared statement runner. Each query empties its output before running, so a failure leaves it
 * empty, returns false and passes the error text on. The account query first needs the number
 * column's length and character set, which are kept between calls.
 */
#include "classdetailquery.h"

#include "sqlconnection.h"
#include "sqldataset.h"

namespace {

// Qt's driver through a data set of the detail window's own.
StatementRunner::DriverPath throughDataSet(SqlDataSet *dataSet)
{
    // The function holds a bare pointer, so the data set must outlive every call of it. It appends
    // to rows and does not clear them.
    return [dataSet](const QString &sql, const QVector<QVariant> &params, QVector<StatementRunner::Row> *rows,
                     QString *error) {
        QVector<SqlDataSet::Row> values;
        if (!dataSet->execute(sql, params, &values)) {
            *error = dataSet->lastError();
            return false;
        }
        for (const SqlDataSet::Row &row : values) {
            // NULL has to stay a null QString, distinct from empty text:
            // AccountBreakdown::fromRows takes a row with a null first value as the total.
            StatementRunner::Row texts;
            // OCTETS one character per byte, as the client API gives them.
            for (const QVariant &value : row)
                texts << (value.isNull()                              ? QString()
                          : value.userType() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray())
                                                                      : value.toString());
            rows->append(texts);
        }
        return true;
    };
}

std::unique_ptr<SqlDataSet> detailDataSet(const QString &connectionPath)
{
    auto dataSet = std::make_unique<SqlDataSet>();
    dataSet->setObjectName(QStringLiteral("DetailDataSet"));
    dataSet->setSqlConnection(connectionPath);
    return dataSet;
}

} // namespace

// The runner's function is built from m_driver.get(), so m_driver must be declared before
// m_runner: members are initialised in declaration order, whatever the order written here.
ClassDetailQuery::ClassDetailQuery(const QString &connectionPath)
    : m_driver(detailDataSet(connectionPath))
    , m_runner(connectionPath, throughDataSet(m_driver.get()))
{
}

ClassDetailQuery::~ClassDetailQuery() = default;

bool ClassDetailQuery::accounts(const QString &period, const QString &code, AccountBreakdown::Result *result,
                                QString *error)
{
    *result = AccountBreakdown::Result();
    // Has to come before sql(), which writes m_numberBytes into the statement: a length of 10
    // makes the number VARCHAR(10) CHARACTER SET OCTETS.
    if (!lookUpNumberColumn(error))
        return false;
    // Two forms of one statement are handed over, numbers as bytes and, from sql(0), as text. The
    // outcome's viaDriver then decides how they are read, -1 meaning text already.
    const StatementRunner::Outcome outcome = m_runner.run(AccountBreakdown::sql(m_numberBytes),
                                                          AccountBreakdown::params(period, code),
                                                          StatementRunner::Shape::Rows, AccountBreakdown::sql(0));
    if (!outcome.succeeded()) {
        *error = outcome.error;
        return false;
    }
    *result = AccountBreakdown::fromRows(outcome.rows, outcome.viaDriver ? -1 : m_numberCharacterSet);
    return true;
}

bool ClassDetailQuery::lookUpNumberColumn(QString *error)
{
    // Once per connection: the column may be another on the next one.
    if (m_numberGeneration == m_runner.connectionGeneration() && m_runner.connection()
        && m_runner.connection()->isConnected())
        return true;
    const StatementRunner::Outcome outcome = m_runner.runOnce(QLatin1String(AccountBreakdown::NumberColumnSql), 2);
    if (!outcome.succeeded()) {
        *error = outcome.error;
        return false;
    }
    // With no row, value() yields null strings and toInt() gives 0 for both: sql() then uses the
    // column's own type, and the decoder falls back to UTF-8.
    const StatementRunner::Row row = outcome.rows.value(0);
    m_numberBytes = row.value(0).toInt();
    m_numberCharacterSet = row.value(1).toInt();
    // Recorded only after success, so a failed lookup does not mark the new connection as known.
    m_numberGeneration = m_runner.connectionGeneration();
    return true;
}

bool ClassDetailQuery::twelveMonths(const QString &period, const QString &code, QVector<TwelveMonths::Month> *months,
                                    QString *error)
{
    months->clear();
    // The same list supplies the bound values and is passed to fromRows with the rows, so both
    // work from the same months.
    const QStringList periods = TwelveMonths::periods(period);
    const StatementRunner::Outcome outcome = m_runner.run(
        QLatin1String(TwelveMonths::Sql), TwelveMonths::params(periods, code), StatementRunner::Shape::Rows);
    if (!outcome.succeeded()) {
        *error = outcome.error;
        return false;
    }
    *months = TwelveMonths::fromRows(periods, outcome.rows);
    return true;
}
