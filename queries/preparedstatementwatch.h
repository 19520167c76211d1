#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class SqlConnection;

// Statements prepared through Firebird's client API belong to the
// attachment of the connection they were prepared on. Whoever keeps them
// calls follow() with the connection before each use; they are dropped
// when that connection closes or another one takes its place, on
// whatever thread closes it.
class PreparedStatementWatch : public QObject
{
    Q_OBJECT
public:
    explicit PreparedStatementWatch(std::function<void()> dropStatements, QObject *parent = nullptr);
    ~PreparedStatementWatch() override;

    void follow(SqlConnection *connection);
    // The connection followed last, null when it is gone.
    SqlConnection *connection() const;

private:
    std::function<void()> m_dropStatements;
    QPointer<SqlConnection> m_connection;
};
