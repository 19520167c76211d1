#include "preparedstatementwatch.h"

#include "sqlconnection.h"

PreparedStatementWatch::PreparedStatementWatch(std::function<void()> dropStatements, QObject *parent)
    : QObject(parent)
    , m_dropStatements(std::move(dropStatements))
{
}

PreparedStatementWatch::~PreparedStatementWatch()
{
    if (m_connection)
        disconnect(m_connection, nullptr, this, nullptr);
}

void PreparedStatementWatch::follow(SqlConnection *connection)
{
    if (m_connection == connection)
        return;
    m_dropStatements();
    if (m_connection)
        disconnect(m_connection, nullptr, this, nullptr);
    m_connection = connection;
    // Direct: the connection closes on the thread that uses the statements,
    // and the statements go before it detaches.
    connect(
        connection, &SqlConnection::closing, this, [this] { m_dropStatements(); }, Qt::DirectConnection);
}

SqlConnection *PreparedStatementWatch::connection() const
{
    return m_connection;
}
