/*
 * Adds up a month's amounts for a list of categories, many to a statement. run() opens the
 * connection first, since the server's version decides the statement's form, then sends the list
 * in chunks and appends the sums in list order. When a statement fails on its own, runRowByRow
 * takes over from that chunk's first category to the end of the list. Both use one
 * StatementRunner, whose driver path is the lambda below.
 */
#include "monthlyquery.h"

#include "clientdataset.h"
#include "sqlconnection.h"

#include <QLocale>

namespace {

// Qt's driver through the client data set, as the window's Query chain
// has it: the first row, each field as text.
StatementRunner::DriverPath throughClientDataSet(ClientDataSet *client)
{
    // The lambda holds the bare pointer, so the data set must outlive the runner that keeps it.
    return [client](const QString &sql, const QVector<QVariant> &params, QVector<StatementRunner::Row> *rows,
                    QString *error) {
        client->close();
        client->setCommandText(sql);
        client->setParams(params);
        if (!client->open()) {
            *error = client->lastError();
            return false;
        }
        StatementRunner::Row row;
        for (int i = 0; i < client->fieldCount(); ++i)
            row << client->fieldText(i);
        // Without a record the row of field texts is dropped and `rows` stays empty.
        if (client->recordCount() > 0)
            rows->append(row);
        return true;
    };
}

} // namespace

MonthlyQuery::MonthlyQuery(ClientDataSet *rowByRow, const QString &connectionPath)
    : m_rowByRow(rowByRow)
    , m_runner(connectionPath, throughClientDataSet(rowByRow))
{
}

double MonthlyQuery::amountFromText(const QString &text)
{
    bool ok = false;
    // The C locale reads "1234.50" as 1234.5 whatever the user's settings are. A null sum gives
    // 0.0 as well, so the text in `sums` is what tells it from a real zero.
    const double amount = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? amount : 0.0;
}

const char *MonthlyQuery::rowByRowSql(MonthlySum::Form form)
{
    return form == MonthlySum::Form::ExecuteBlock ? MonthlySum::Sql : MonthlySum::PrefilteredSql;
}

const char *MonthlyQuery::rowByRowSql(const QString &version)
{
    // formFor would answer Select for an empty version, so that case is caught before it.
    return version.isEmpty() ? MonthlySum::Sql : rowByRowSql(MonthlySum::formFor(version));
}

QString MonthlyQuery::serverVersion() const
{
    const SqlConnection *connection = m_runner.connection();
    return connection ? connection->serverVersion() : QString();
}

void MonthlyQuery::add(const QString &sum, Result *result) const
{
    result->sums << sum;
    result->amounts << amountFromText(sum);
}

MonthlyQuery::Result MonthlyQuery::run(const QString &period, const QVector<MonthlyCategory> &categories)
{
    Result result;
    if (categories.isEmpty())
        return result;
    // The first Query opens the connection; the statement's form depends
    // on the server.
    if (!m_runner.open(&result.error))
        return result;
    const MonthlySum::Form form = m_formForced ? m_forcedForm : MonthlySum::formFor(serverVersion());

    // With 120 categories, `first` is 0, 50 and 100, and mid() cuts the last chunk to 20.
    for (int first = 0; first < categories.size(); first += MonthlySum::MaxCodesPerStatement) {
        const QVector<MonthlyCategory> chunk = categories.mid(first, MonthlySum::MaxCodesPerStatement);
        QVector<QString> codes;
        for (const MonthlyCategory &category : chunk)
            codes << category.code;
        QVector<QVariant> params;
        for (const QString &value : MonthlySum::sumsParams(form, period, codes))
            params << value;
        const StatementRunner::Outcome outcome = m_runner.run(MonthlySum::sumsSql(form, chunk.size()), params,
                                                              StatementRunner::Shape::OneRow);
        switch (outcome.status) {
        case StatementRunner::Status::Done: {
            // value() gives a null text for a missing row or column, so each category of the chunk
            // still gets its entry and positions keep matching the list.
            const StatementRunner::Row row = outcome.rows.value(0);
            for (int i = 0; i < chunk.size(); ++i)
                add(row.value(i), &result);
            continue;
        }
        case StatementRunner::Status::ConnectionLost:
            result.error = outcome.error;
            return result;
        case StatementRunner::Status::Failed:
            ++m_fallbacks;
            // This covers all the categories left, not just this chunk, hence the return after it.
            // A failure is already in result.error.
            runRowByRow(period, categories.mid(first), &result);
            return result;
        }
    }
    return result;
}

bool MonthlyQuery::runRowByRow(const QString &period, const QVector<MonthlyCategory> &rows, Result *result)
{
    const char *sql = m_formForced ? rowByRowSql(m_forcedForm) : rowByRowSql(serverVersion());
    for (const MonthlyCategory &category : rows) {
        const StatementRunner::Outcome outcome = m_runner.run(
            QLatin1String(sql), MonthlySum::params(period, category.code), StatementRunner::Shape::OneRow);
        // One entry is added per category, so on failure the size of `sums` is the index of the
        // failing one.
        if (!outcome.succeeded()) {
            result->error = outcome.error;
            return false;
        }
        add(outcome.rows.value(0).value(0), result);
    }
    return true;
}
