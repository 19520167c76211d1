/*
 * Runs SQL on a connection found by its path, through Firebird's client API first and through the
 * given driver function when that does not answer. run() and runOnce() both start with open(),
 * which has the watch follow the connection before any handle is used, and both share one
 * transaction. run() also keeps its statements, keyed by their SQL text. When the connection
 * closes or changes, dropStatements() clears all of this, so kept handles belong to the current
 * attachment.
 */
#include "statementrunner.h"

#include "datamodules.h"
#include "firebirdclient.h"
#include "firebirdstatement.h"
#include "preparedstatementwatch.h"
#include "sqlconnection.h"

#include <QCoreApplication>

namespace {

// Read only, read committed, reading the last committed version of a row:
// it never waits for a writer, and Firebird starts it pre-committed.
const char ReadOnlyReadCommitted[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                      isc_tpb_wait};

// What isc_start_multiple takes for each database of a transaction.
struct TransactionBlock
{
    // The client library reads this struct as raw memory, so the order and types of the fields
    // must stay as they are.
    isc_db_handle *database;
    int tpbLength;
    const char *tpb;
};

} // namespace

StatementRunner::StatementRunner(const QString &connectionPath, DriverPath driver)
    : m_connectionPath(connectionPath)
    , m_driver(std::move(driver))
    , m_watch(std::make_unique<PreparedStatementWatch>([this] { dropStatements(); }))
{
}

// The transaction handle is a plain value that no member's destructor would end, so it is
// committed here while the members still exist.
StatementRunner::~StatementRunner()
{
    dropStatements();
}

SqlConnection *StatementRunner::connection() const
{
    return m_watch->connection();
}

void StatementRunner::dropStatements()
{
    // Raised on each drop, even when nothing was prepared, so that a value stored with an older
    // count is seen to be out of date.
    ++m_generation;
    // Statements first: they belong to the attachment, not the transaction.
    m_statements.clear();
    // A new connection may accept what the last one refused, so each statement gets another try
    // there.
    m_refused.clear();
    if (m_transaction) {
        // Ended before the connection detaches, which it could not do with
        // a transaction open. A server that is gone ends it on its side.
        ISC_STATUS_ARRAY ignored = {};
        if (const FirebirdClient *client = FirebirdClient::instance())
            client->commitTransaction(ignored, &m_transaction);
        // Zeroed whether or not the commit worked: startTransaction takes any other value for a
        // transaction still in use.
        m_transaction = 0;
    }
}

SqlConnection *StatementRunner::open(QString *error)
{
    // Looked up at each call instead of being kept, so a connection object that has been replaced
    // is found under the same path.
    SqlConnection *connection = DataModules::findComponent<SqlConnection>(m_connectionPath);
    if (!connection) {
        *error =
            QCoreApplication::translate("StatementRunner", "Connection \"%1\" does not exist.").arg(m_connectionPath);
        return nullptr;
    }
    if (!connection->open()) {
        *error = connection->lastError();
        return nullptr;
    }
    // This must come before any use of m_statements or m_transaction: if the connection is another
    // one than last time, it drops those of the old one.
    m_watch->follow(connection);
    return connection;
}

StatementRunner::Outcome StatementRunner::run(const QString &sql, const QVector<QVariant> &params, Shape shape,
                                              const QString &driverSql)
{
    Outcome outcome;
    SqlConnection *connection = open(&outcome.error);
    if (!connection) {
        outcome.status = Status::Failed;
        return outcome;
    }

    // Refusals are recorded under `sql`, also when the driver is given `driverSql` in its place.
    if (!m_driverOnly && !m_refused.count(sql)) {
        switch (runOnClient(connection, sql, params, shape, &outcome)) {
        case ClientRun::Done:
            return outcome;
        // The statement stays prepared and is not marked as refused, so the next run tries the
        // client API first again.
        case ClientRun::Failed:
            break;
        case ClientRun::ConnectionLost:
            outcome.status = Status::ConnectionLost;
            // Closed, so that the next run connects afresh.
            connection->close();
            return outcome;
        // The driver is not asked here, as it would use the same connection with the same
        // privileges.
        case ClientRun::NoPermission:
            outcome.status = Status::Failed;
            connection->close();
            return outcome;
        case ClientRun::Unavailable:
            break;
        }
    }
    // Of the client's attempt just the error text goes on, and it becomes the new outcome's
    // clientError.
    return runOnDriver(connection, driverSql.isNull() ? sql : driverSql, params, outcome.error);
}

StatementRunner::Outcome StatementRunner::runOnce(const QString &sql, int columns)
{
    Outcome outcome;
    SqlConnection *connection = open(&outcome.error);
    if (!connection) {
        outcome.status = Status::Failed;
        return outcome;
    }
    const FirebirdClient *client = FirebirdClient::instance();
    isc_db_handle attachment = 0;
    bool lost = false;
    // The order matters: attachmentOf fills in the handle that startTransaction needs, and the
    // transaction must exist before selectNumbers uses it.
    if (!m_driverOnly && client && FirebirdClient::attachmentOf(connection->database(), &attachment)
        && startTransaction(attachment, &outcome.error, &lost)) {
        QVector<qint64> values;
        if (FirebirdStatement::selectNumbers(client, attachment, &m_transaction, sql, columns, &values, &outcome.error,
                                             &lost)) {
            Row row;
            // Numbers become text so that callers read the same kind of row from either path.
            for (qint64 value : values)
                row << QString::number(value);
            outcome.rows = {row};
            return outcome;
        }
        if (lost) {
            outcome.status = Status::ConnectionLost;
            connection->close();
            return outcome;
        }
        return runOnDriver(connection, sql, {}, outcome.error);
    }
    // `lost` can be true here just when startTransaction failed; if an earlier condition was
    // false, the driver gets its turn.
    if (lost) {
        outcome.status = Status::ConnectionLost;
        connection->close();
        return outcome;
    }
    return runOnDriver(connection, sql, {}, outcome.error);
}

// Needs open() to have run and the client library to be loaded, which both callers check. An open
// transaction is reused as it is, because dropStatements() zeroes the handle when its connection
// goes.
bool StatementRunner::startTransaction(isc_db_handle attachment, QString *error, bool *lost)
{
    if (m_transaction)
        return true;
    const FirebirdClient *client = FirebirdClient::instance();
    ISC_STATUS_ARRAY status = {};
    TransactionBlock block = {&attachment, int(sizeof ReadOnlyReadCommitted), ReadOnlyReadCommitted};
    if (client->startMultiple(status, &m_transaction, 1, &block) == 0)
        return true;
    m_transaction = 0;
    *error = client->errorText(status) + QStringLiteral(" Could not start transaction");
    *lost = FirebirdClient::connectionLost(status);
    return false;
}

StatementRunner::ClientRun StatementRunner::runOnClient(SqlConnection *connection, const QString &sql,
                                                        const QVector<QVariant> &params, Shape shape, Outcome *outcome)
{
    const FirebirdClient *client = FirebirdClient::instance();
    isc_db_handle attachment = 0;
    if (!client || !FirebirdClient::attachmentOf(connection->database(), &attachment))
        return ClientRun::Unavailable;

    bool lost = false;
    if (!startTransaction(attachment, &outcome->error, &lost))
        return lost ? ClientRun::ConnectionLost : ClientRun::Unavailable;

    // A reference into the map: a new SQL text gets an empty slot that is filled at once, a known
    // one finds its kept statement.
    std::unique_ptr<FirebirdStatement> &statement = m_statements[sql];
    if (!statement)
        statement = std::make_unique<FirebirdStatement>(client, attachment, sql);
    QVector<QString> texts;
    // A null value stays a null QString, distinct from an empty text.
    for (const QVariant &value : params)
        texts << (value.isNull() ? QString() : value.toString());
    bool ok = false;
    if (shape == Shape::OneRow) {
        Row row;
        ok = statement->execute(&m_transaction, texts, &row);
        if (ok)
            outcome->rows = {row};
    } else {
        ok = statement->fetchAll(&m_transaction, texts, &outcome->rows);
    }
    if (ok)
        return ClientRun::Done;

    // Copied now, since the erase below destroys the object that `statement` refers to.
    outcome->error = statement->lastError();
    if (statement->connectionLost())
        return ClientRun::ConnectionLost;
    // Asked before isPrepared(), so that a missing privilege does not put the statement into
    // m_refused; run() closes the connection and the next run starts anew.
    if (statement->refusedPermission())
        return ClientRun::NoPermission;
    if (!statement->isPrepared()) {
        // Refused, or results this side cannot read: the driver's turn,
        // now and for the rest of this connection.
        m_statements.erase(sql);
        m_refused.insert(sql);
        return ClientRun::Unavailable;
    }
    return ClientRun::Failed;
}

StatementRunner::Outcome StatementRunner::runOnDriver(SqlConnection *connection, const QString &sql,
                                                      const QVector<QVariant> &params, const QString &clientError)
{
    Outcome outcome;
    outcome.viaDriver = true;
    outcome.clientError = clientError;
    // Counted before the call, so failed runs count too.
    ++m_driverRuns;
    if (m_driver(sql, params, &outcome.rows, &outcome.error))
        return outcome;
    // Rows read before the failure are not handed out as an answer.
    outcome.rows.clear();
    // The driver's side closed the connection if its server is gone.
    outcome.status = connection->isConnected() ? Status::Failed : Status::ConnectionLost;
    return outcome;
}
