#include "sqldataset.h"

#include "datamodules.h"
#include "sqlconnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

SqlDataSet::SqlDataSet(QObject *parent)
    : QObject(parent)
{
}

bool SqlDataSet::execute(const QString &commandText, const QVector<QVariant> &params, QVector<Row> *rows)
{
    rows->clear();
    m_lastError.clear();
    SqlConnection *connection = DataModules::findComponent<SqlConnection>(m_sqlConnection);
    if (!connection) {
        m_lastError = tr("%1: connection \"%2\" does not exist.").arg(objectName(), m_sqlConnection);
        return false;
    }
    if (!connection->open()) {
        m_lastError = connection->lastError();
        return false;
    }

    QSqlQuery query(connection->database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = query.prepare(commandText);
    if (ok) {
        for (const QVariant &value : params)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok) {
        m_lastError = query.lastError().text();
        // A statement can fail because the server went away: then the
        // connection goes, so that the next statement connects afresh.
        query = QSqlQuery();
        connection->closeIfLost();
        return false;
    }
    // Once: for a scaled number Qt's driver asks the system tables for its
    // precision each time it describes the record, four round trips.
    const int columns = query.record().count();
    while (query.next()) {
        Row row;
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows->append(row);
    }
    if (query.lastError().isValid()) {
        m_lastError = query.lastError().text();
        rows->clear();
        query = QSqlQuery();
        connection->closeIfLost();
        return false;
    }
    return true;
}
