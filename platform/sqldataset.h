#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class SqlConnection;

// Runs one SQL statement with bound values on a connection that it finds by
// name ("DataModPub.SQLConnection1") when it runs, opening it if needed.
class SqlDataSet : public QObject
{
    Q_OBJECT
public:
    using Row = QVector<QVariant>;

    explicit SqlDataSet(QObject *parent = nullptr);

    QString sqlConnection() const { return m_sqlConnection; }
    void setSqlConnection(const QString &path) { m_sqlConnection = path; }

    // Runs the statement; numbers come back as exact text. On failure the
    // rows are empty and lastError() says why.
    bool execute(const QString &commandText, const QVector<QVariant> &params, QVector<Row> *rows);
    QString lastError() const { return m_lastError; }

private:
    QString m_sqlConnection;
    QString m_lastError;
};
