#include "monthlyquery.h"

#include "clientdataset.h"
#include "datamodules.h"
#include "firebirdstatement.h"
#include "preparedstatementwatch.h"
#include "sqlconnection.h"

#include <QLocale>

MonthlyQuery::MonthlyQuery(ClientDataSet *rowByRow, const QString &connectionPath, QObject *parent)
    : QObject(parent)
    , m_rowByRow(rowByRow)
    , m_connectionPath(connectionPath)
    , m_watch(new PreparedStatementWatch([this] { dropStatements(); }, this))
{
}

MonthlyQuery::~MonthlyQuery() = default;

double MonthlyQuery::amountFromText(const QString &text)
{
    bool ok = false;
    const double amount = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? amount : 0.0;
}

void MonthlyQuery::add(const QString &sum, Result *result) const
{
    const double amount = amountFromText(sum);
    result->sums << sum;
    result->amounts << amount;
}

void MonthlyQuery::dropStatements()
{
    m_statements.clear();
    m_unusable.clear();
}

MonthlyQuery::Result MonthlyQuery::run(const QString &period, const QVector<MonthlyCategory> &categories)
{
    Result result;
    if (categories.isEmpty())
        return result;

    SqlConnection *connection = DataModules::findComponent<SqlConnection>(m_connectionPath);
    if (!connection) {
        result.error = tr("Connection \"%1\" does not exist.").arg(m_connectionPath);
        return result;
    }
    // The first Query opens the connection.
    if (!connection->open()) {
        result.error = connection->lastError();
        return result;
    }
    m_watch->follow(connection);

    for (int first = 0; first < categories.size(); first += MonthlySum::MaxCodesPerStatement) {
        const QVector<MonthlyCategory> chunk = categories.mid(first, MonthlySum::MaxCodesPerStatement);
        switch (runStatement(connection, period, chunk, &result)) {
        case Outcome::Done:
            continue;
        case Outcome::ConnectionLost:
            return result;
        case Outcome::Failed:
            ++m_fallbacks;
            runRowByRow(period, categories.mid(first), &result);
            return result;
        }
    }
    return result;
}

MonthlyQuery::Outcome MonthlyQuery::runStatement(SqlConnection *connection, const QString &period,
                                                 const QVector<MonthlyCategory> &chunk, Result *result)
{
    const FirebirdClient *client = FirebirdClient::instance();
    isc_db_handle attachment = 0;
    if (!client || !FirebirdClient::attachmentOf(connection->database(), &attachment))
        return Outcome::Failed;
    if (m_unusable.count(chunk.size()))
        return Outcome::Failed;
    const MonthlySum::Form form = m_formForced ? m_forcedForm : MonthlySum::formFor(connection->serverVersion());

    std::unique_ptr<FirebirdStatement> &statement = m_statements[chunk.size()];
    if (!statement)
        statement = std::make_unique<FirebirdStatement>(client, attachment, MonthlySum::sumsSql(form, chunk.size()));

    QVector<QString> codes;
    for (const MonthlyCategory &category : chunk)
        codes << category.code;
    QVector<QString> sums;
    if (!statement->execute(MonthlySum::sumsParams(form, period, codes), &sums)) {
        if (statement->connectionLost()) {
            result->error = statement->lastError();
            // Closed, so that the next Query connects afresh.
            connection->close();
            return Outcome::ConnectionLost;
        }
        if (!statement->isPrepared())
            m_unusable.insert(chunk.size());
        return Outcome::Failed;
    }
    for (int i = 0; i < chunk.size(); ++i)
        add(sums.value(i), result);
    return Outcome::Done;
}

const char *MonthlyQuery::rowByRowSql() const
{
    if (m_formForced)
        return m_forcedForm == MonthlySum::Form::ExecuteBlock ? MonthlySum::Sql : MonthlySum::PrefilteredSql;
    // A version nobody could ask for (the client library out of reach)
    // keeps the statement the loop has always used.
    const QString version = m_watch->connection() ? m_watch->connection()->serverVersion() : QString();
    if (version.isEmpty() || MonthlySum::formFor(version) == MonthlySum::Form::ExecuteBlock)
        return MonthlySum::Sql;
    return MonthlySum::PrefilteredSql;
}

bool MonthlyQuery::runRowByRow(const QString &period, const QVector<MonthlyCategory> &rows, Result *result)
{
    const char *sql = rowByRowSql();
    for (const MonthlyCategory &category : rows) {
        m_rowByRow->close();
        m_rowByRow->setCommandText(QLatin1String(sql));
        m_rowByRow->setParams(MonthlySum::params(period, category.code));
        if (!m_rowByRow->open()) {
            result->error = m_rowByRow->lastError();
            return false;
        }
        add(m_rowByRow->fieldText(0), result);
    }
    return true;
}
