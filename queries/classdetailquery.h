#pragma once

#include "accountbreakdown.h"
#include "statementrunner.h"
#include "twelvemonths.h"

#include <QString>
#include <QVector>

#include <memory>

class SqlDataSet;

// The two statements behind the class detail window, run by a
// StatementRunner as the Query's are: through Firebird's client API, kept
// prepared in a transaction kept open while the connection is (one round
// trip each once prepared, and one more for each further batch of
// accounts), through Qt's driver where that cannot be done.
class ClassDetailQuery
{
public:
    explicit ClassDetailQuery(const QString &connectionPath);
    ~ClassDetailQuery();

    // False with the database's message in `error` when the statement fails.
    bool accounts(const QString &period, const QString &code, AccountBreakdown::Result *result, QString *error);
    bool twelveMonths(const QString &period, const QString &code, QVector<TwelveMonths::Month> *months, QString *error);

    // Tests may take Qt's driver alone.
    void setDriverOnly(bool on) { m_runner.setDriverOnly(on); }
    // How many statements went through Qt's driver.
    int fallbacks() const { return m_runner.driverRuns(); }

private:
    // ACC_NO's length and character set on the current connection.
    bool lookUpNumberColumn(QString *error);

    std::unique_ptr<SqlDataSet> m_driver;
    StatementRunner m_runner;
    int m_numberGeneration = -1;
    int m_numberBytes = 0;
    int m_numberCharacterSet = 0;
};
