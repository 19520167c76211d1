#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include <ibase.h>

class FirebirdStatement;
class PreparedStatementWatch;
class SqlConnection;

// Runs the queries' statements on the connection a path names
// ("DataModPub.SQLConnection1"), opening it on first use. One rule for
// every statement:
//
// - Through Firebird's client API on the connection's attachment, each
//   statement prepared once and kept while the connection is open, in one
//   read-only read-committed transaction that is started once and kept
//   too: a later run of a one-row statement is one round trip to a server.
//   Firebird starts such a transaction pre-committed, so keeping it holds
//   back no garbage collection, and read committed sees at each run what
//   other connections committed before it.
// - Through Qt's driver (the DriverPath given) where the client API does
//   not give the rows for any reason but a lost connection: the client
//   library or the attachment out of reach, a statement the server refused
//   to prepare or whose results cannot be read here (remembered: it goes
//   to the driver at once from then on), or one that failed there on its
//   own; what the driver gives is the answer, or its message.
// - A lost connection is closed and reported, without a second attempt;
//   the next run connects afresh. A statement's own error (an overflow, a
//   division by zero) is reported and the connection kept, on either path.
//   A privilege the user lacks is the one error a new connection can
//   mend (the server reads privileges when connecting): after it the
//   connection is closed too, so that a GRANT works for the next run.
//
// A run is synchronous and makes no objects, timers or signals of its
// own, so that it can run on any one thread.
class StatementRunner
{
public:
    using Row = QVector<QString>;
    enum class Status { Done, Failed, ConnectionLost };
    struct Outcome
    {
        Status status = Status::Done;
        // Each value as text, a null QString for NULL; OCTETS one
        // character per byte.
        QVector<Row> rows;
        QString error;
        bool viaDriver = false;
        // Why the client API did not give the rows, when it did not.
        QString clientError;

        bool succeeded() const { return status == Status::Done; }
    };
    // Runs `sql` through Qt's driver on the same connection; false with
    // the database's message on failure.
    using DriverPath =
        std::function<bool(const QString &sql, const QVector<QVariant> &params, QVector<Row> *rows, QString *error)>;

    enum class Shape {
        // A statement with exactly one row: executed as a singleton.
        OneRow,
        // Any number of rows, fetched.
        Rows,
    };

    StatementRunner(const QString &connectionPath, DriverPath driver);
    ~StatementRunner();
    StatementRunner(const StatementRunner &) = delete;
    StatementRunner &operator=(const StatementRunner &) = delete;

    // `driverSql`, when given, is the same statement in the form Qt's
    // driver reads.
    Outcome run(const QString &sql, const QVector<QVariant> &params, Shape shape, const QString &driverSql = QString());
    // A statement of one row of `columns` whole numbers that is run once
    // on a connection: through the client API prepared and executed in one
    // round trip and not kept; through Qt's driver where that cannot be.
    Outcome runOnce(const QString &sql, int columns);
    // Counts the connections the runner has been on: a value it gave stays
    // true while this is unchanged.
    int connectionGeneration() const { return m_generation; }

    // Opens the connection, as a run does first; null with the message in
    // `error` when it cannot.
    SqlConnection *open(QString *error);

    // Tests may take Qt's driver alone.
    void setDriverOnly(bool on) { m_driverOnly = on; }
    // How many runs went through Qt's driver.
    int driverRuns() const { return m_driverRuns; }
    // Whether the server refused `sql` on the current connection.
    bool refused(const QString &sql) const { return m_refused.count(sql) > 0; }
    // The connection of the last run, null before one or once it is gone.
    SqlConnection *connection() const;

private:
    enum class ClientRun { Done, Failed, Unavailable, ConnectionLost, NoPermission };
    ClientRun runOnClient(SqlConnection *connection, const QString &sql, const QVector<QVariant> &params, Shape shape,
                          Outcome *outcome);
    Outcome runOnDriver(SqlConnection *connection, const QString &sql, const QVector<QVariant> &params,
                        const QString &clientError);
    bool startTransaction(isc_db_handle attachment, QString *error, bool *lost);
    void dropStatements();

    QString m_connectionPath;
    DriverPath m_driver;
    std::unique_ptr<PreparedStatementWatch> m_watch;
    std::map<QString, std::unique_ptr<FirebirdStatement>> m_statements;
    std::set<QString> m_refused;
    isc_tr_handle m_transaction = 0;
    bool m_driverOnly = false;
    int m_driverRuns = 0;
    int m_generation = 0;
};
