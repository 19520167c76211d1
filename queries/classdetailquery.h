#pragma once

#include "accountbreakdown.h"
#include "twelvemonths.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class FirebirdStatement;
class PreparedStatementWatch;
class SqlConnection;
class SqlDataSet;

// The two statements behind the class detail window, run as the Query
// runs its own: through Firebird's client API on the attachment of the
// connection, each kept prepared while the connection is open and run in a
// read-only read-committed transaction of its own, three round trips to a
// server. Where that cannot be done (the client library or the attachment
// out of reach, a result it cannot read) or the statement fails there for
// any reason but a lost connection, it runs through Qt's driver as it did
// before, and what that gives is the answer, or the message. A lost
// connection is reported at once and closed, so that the next statement
// connects afresh.
class ClassDetailQuery : public QObject
{
    Q_OBJECT
public:
    explicit ClassDetailQuery(const QString &connectionPath, QObject *parent = nullptr);
    ~ClassDetailQuery() override;

    // False with the database's message in `error` when the statement fails.
    bool accounts(const QString &period, const QString &code, AccountBreakdown::Result *result, QString *error);
    bool twelveMonths(const QString &period, const QString &code, QVector<TwelveMonths::Month> *months, QString *error);

    // Tests may take Qt's driver alone.
    void setDriverOnly(bool on) { m_driverOnly = on; }
    // How many statements went through Qt's driver.
    int fallbacks() const { return m_fallbacks; }

private:
    using Rows = QVector<QVector<QString>>;
    enum class Outcome { Done, Failed, ConnectionLost };
    // A view's statement as the client API runs it and as Qt's driver does.
    struct Texts
    {
        const char *client;
        const char *driver;
    };
    // `onClient` tells which of the two gave the rows.
    bool run(std::unique_ptr<FirebirdStatement> &statement, Texts sql, const QVector<QVariant> &params, Rows *rows,
             bool *onClient, QString *error);
    Outcome runOnClient(SqlConnection *connection, std::unique_ptr<FirebirdStatement> &statement, const char *sql,
                        const QVector<QString> &params, Rows *rows, QString *error);
    bool runOnDriver(const char *sql, const QVector<QVariant> &params, Rows *rows, QString *error);
    void dropStatements();

    QString m_connectionPath;
    SqlDataSet *m_driver;
    PreparedStatementWatch *m_watch;
    // Null until first run on the connection; kept when the server refused
    // to prepare it, so that the driver is asked at once next time.
    std::unique_ptr<FirebirdStatement> m_accounts;
    std::unique_ptr<FirebirdStatement> m_months;
    bool m_driverOnly = false;
    int m_fallbacks = 0;
};
