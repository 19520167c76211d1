#pragma once

#include "monthlysum.h"
#include "statementrunner.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

class ClientDataSet;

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
// The sums of up to MonthlySum::MaxCodesPerStatement rows come from one
// statement that reads the month once, run by a StatementRunner: kept
// prepared in a transaction kept open, one round trip to a server once
// the connection is open. Where the client API does not give the sums,
// Qt's driver runs the same statement through the client data set. When
// the statement fails on its own there too (a class whose sum overflows,
// say), the rows from the first one of that statement on are asked one by
// one, as a row-by-row Query would, so that the rows before the failing one get
// their amounts and the message is that row's. A lost connection is
// reported at once, without a second attempt.
class MonthlyQuery
{
    Q_DECLARE_TR_FUNCTIONS(MonthlyQuery)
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

    // Runs on the connection that `rowByRow`'s provider uses; what Qt's
    // driver runs goes through `rowByRow` itself.
    MonthlyQuery(ClientDataSet *rowByRow, const QString &connectionPath);

    Result run(const QString &period, const QVector<MonthlyCategory> &categories);

    // A sum read as text; empty or not a number counts as 0.
    static double amountFromText(const QString &text);

    // The statement that asks one row, for a server that reports
    // `version` (see MonthlySum::formFor): the EXECUTE BLOCK, unless the
    // server is known to be one without it. A server that said nothing
    // keeps the block the row-by-row loop has always used.
    static const char *rowByRowSql(const QString &version);
    static const char *rowByRowSql(MonthlySum::Form form);

    // The statement form used on the current connection; tests may choose
    // one (unset: from the server's version).
    void forceForm(MonthlySum::Form form)
    {
        m_forcedForm = form;
        m_formForced = true;
    }
    // How many times the rows were asked one by one.
    int fallbacks() const { return m_fallbacks; }
    // The runner, for what tests count.
    const StatementRunner &runner() const { return m_runner; }

private:
    bool runRowByRow(const QString &period, const QVector<MonthlyCategory> &rows, Result *result);
    QString serverVersion() const;
    void add(const QString &sum, Result *result) const;

    ClientDataSet *m_rowByRow;
    StatementRunner m_runner;
    bool m_formForced = false;
    MonthlySum::Form m_forcedForm = MonthlySum::Form::ExecuteBlock;
    int m_fallbacks = 0;
};
