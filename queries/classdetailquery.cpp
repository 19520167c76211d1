#include "classdetailquery.h"

#include "datamodules.h"
#include "firebirdstatement.h"
#include "preparedstatementwatch.h"
#include "sqlconnection.h"
#include "sqldataset.h"

ClassDetailQuery::ClassDetailQuery(const QString &connectionPath, QObject *parent)
    : QObject(parent)
    , m_connectionPath(connectionPath)
    , m_driver(new SqlDataSet(this))
    , m_watch(new PreparedStatementWatch([this] { dropStatements(); }, this))
{
    m_driver->setObjectName(QStringLiteral("DetailDataSet"));
    m_driver->setSqlConnection(connectionPath);
}

ClassDetailQuery::~ClassDetailQuery() = default;

bool ClassDetailQuery::accounts(const QString &period, const QString &code, AccountBreakdown::Result *result,
                                QString *error)
{
    *result = AccountBreakdown::Result();
    Rows rows;
    bool packed = false;
    if (!run(m_accounts, {AccountBreakdown::PackedSql, AccountBreakdown::Sql}, AccountBreakdown::params(period, code),
             &rows, &packed, error))
        return false;
    *result = packed ? AccountBreakdown::fromPackedRows(rows) : AccountBreakdown::fromRows(rows);
    return true;
}

bool ClassDetailQuery::twelveMonths(const QString &period, const QString &code, QVector<TwelveMonths::Month> *months,
                                    QString *error)
{
    months->clear();
    const QStringList periods = TwelveMonths::periods(period);
    Rows rows;
    bool onClient = false;
    if (!run(m_months, {TwelveMonths::Sql, TwelveMonths::Sql}, TwelveMonths::params(periods, code), &rows, &onClient,
             error))
        return false;
    *months = TwelveMonths::fromRows(periods, rows);
    return true;
}

bool ClassDetailQuery::run(std::unique_ptr<FirebirdStatement> &statement, Texts sql, const QVector<QVariant> &params,
                           Rows *rows, bool *onClient, QString *error)
{
    *onClient = false;
    SqlConnection *connection = DataModules::findComponent<SqlConnection>(m_connectionPath);
    if (!m_driverOnly && connection) {
        if (!connection->open()) {
            *error = connection->lastError();
            return false;
        }
        m_watch->follow(connection);
        QVector<QString> texts;
        for (const QVariant &value : params)
            texts << value.toString();
        switch (runOnClient(connection, statement, sql.client, texts, rows, error)) {
        case Outcome::Done:
            *onClient = true;
            return true;
        case Outcome::ConnectionLost:
            return false;
        case Outcome::Failed:
            break;
        }
    }
    ++m_fallbacks;
    return runOnDriver(sql.driver, params, rows, error);
}

ClassDetailQuery::Outcome ClassDetailQuery::runOnClient(SqlConnection *connection,
                                                        std::unique_ptr<FirebirdStatement> &statement, const char *sql,
                                                        const QVector<QString> &params, Rows *rows, QString *error)
{
    const FirebirdClient *client = FirebirdClient::instance();
    isc_db_handle attachment = 0;
    if (!client || !FirebirdClient::attachmentOf(connection->database(), &attachment))
        return Outcome::Failed;
    if (statement && !statement->isPrepared())
        return Outcome::Failed;
    if (!statement)
        statement = std::make_unique<FirebirdStatement>(client, attachment, QLatin1String(sql));
    if (statement->fetchAll(params, rows))
        return Outcome::Done;
    if (statement->connectionLost()) {
        *error = statement->lastError();
        connection->close();
        return Outcome::ConnectionLost;
    }
    return Outcome::Failed;
}

bool ClassDetailQuery::runOnDriver(const char *sql, const QVector<QVariant> &params, Rows *rows, QString *error)
{
    QVector<SqlDataSet::Row> values;
    if (!m_driver->execute(QLatin1String(sql), params, &values)) {
        *error = m_driver->lastError();
        return false;
    }
    for (const SqlDataSet::Row &row : values) {
        QVector<QString> texts;
        for (const QVariant &value : row)
            texts << (value.isNull() ? QString() : value.toString());
        rows->append(texts);
    }
    return true;
}

void ClassDetailQuery::dropStatements()
{
    m_accounts.reset();
    m_months.reset();
}
