#pragma once

#include "monthlysum.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <set>

class ClientDataSet;
class FirebirdStatement;
class PreparedStatementWatch;
class SqlConnection;

// One category row as the Query reads it: the code its account numbers
// start with, and its name.
struct MonthlyCategory
{
    QString code;
    QString name;
};

// The window's Query without the window: for a period and the category
// rows, the sum of each row's account class in that month.
//
// The sums of all rows come from one statement that reads the month once,
// kept prepared on the connection while it is open and run in a read-only
// read-committed transaction: three round trips to the server. When that
// statement fails, the rows are asked one by one through the client data
// set, as a row-by-row Query would, so that the rows before the failing
// one get their amounts and the message is that row's. A connection that
// is lost is reported at once, without a second attempt.
class MonthlyQuery : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        // The sum as the server wrote it (null: no entries), for each row
        // reached, in order.
        QVector<QString> sums;
        // Their amounts.
        QVector<double> amounts;
        // Empty when every row was reached.
        QString error;

        bool succeeded() const { return error.isEmpty(); }
    };

    // Runs on the connection that `rowByRow`'s provider uses; the rows
    // one by one go through `rowByRow` itself.
    explicit MonthlyQuery(ClientDataSet *rowByRow, const QString &connectionPath, QObject *parent = nullptr);
    ~MonthlyQuery() override;

    Result run(const QString &period, const QVector<MonthlyCategory> &categories);

    // A sum read as text; empty or not a number counts as 0.
    static double amountFromText(const QString &text);

    // The statement form used on the current connection; tests may choose
    // one (unset: from the server's version).
    void forceForm(MonthlySum::Form form)
    {
        m_forcedForm = form;
        m_formForced = true;
    }
    // How many times the one statement was not usable and the rows were
    // asked one by one.
    int fallbacks() const { return m_fallbacks; }

private:
    enum class Outcome { Done, Failed, ConnectionLost };
    Outcome runStatement(SqlConnection *connection, const QString &period, const QVector<MonthlyCategory> &chunk,
                         Result *result);
    bool runRowByRow(const QString &period, const QVector<MonthlyCategory> &rows, Result *result);
    const char *rowByRowSql() const;
    void add(const QString &sum, Result *result) const;
    void dropStatements();

    ClientDataSet *m_rowByRow;
    QString m_connectionPath;
    PreparedStatementWatch *m_watch;
    // Prepared statements by the number of classes they sum, and the
    // numbers whose statement the server refused to prepare.
    std::map<int, std::unique_ptr<FirebirdStatement>> m_statements;
    std::set<int> m_unusable;
    bool m_formForced = false;
    MonthlySum::Form m_forcedForm = MonthlySum::Form::ExecuteBlock;
    int m_fallbacks = 0;
};
