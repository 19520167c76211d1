#pragma once

#include "firebirdclient.h"

#include <QString>
#include <QVector>

#include <memory>

// One statement prepared once on an attachment and kept, each run in a
// read-only, read-committed transaction of its own. execute() takes the
// one row of a statement that has one: start, execute, commit, three
// round trips to a server. fetchAll() takes every row of one that has
// several: the client library sends the execution with the first fetch,
// so that is three as well, and one more for each further batch of rows
// it asks for (it decides how many rows a batch holds).
// Parameters are text; results are text (OCTETS one character per byte)
// or whole numbers, given as text;
// a null QString is NULL.
class FirebirdStatement
{
public:
    FirebirdStatement(const FirebirdClient *client, isc_db_handle attachment, const QString &sql);
    ~FirebirdStatement();
    FirebirdStatement(const FirebirdStatement &) = delete;
    FirebirdStatement &operator=(const FirebirdStatement &) = delete;

    using Row = QVector<QString>;

    // The longest parameter, in UTF-8 bytes, that the client API can carry.
    static constexpr int MaxParameterBytes = 32767;

    // Both prepare on the first run. On failure the result is empty and
    // lastError() says why; connectionLost() tells whether the attachment
    // is gone.
    bool execute(const QVector<QString> &params, Row *row);
    bool fetchAll(const QVector<QString> &params, QVector<Row> *rows);

    bool isPrepared() const { return m_prepared; }
    QString lastError() const { return m_lastError; }
    bool connectionLost() const { return m_connectionLost; }

private:
    struct Sqlda;
    bool begin(const QVector<QString> &params, isc_tr_handle *transaction);
    bool prepareIn(isc_tr_handle *transaction);
    bool bind(const QVector<QString> &params);
    bool commit(isc_tr_handle *transaction);
    bool rollBack(isc_tr_handle *transaction);
    void closeCursor();
    Row currentRow() const;
    bool fail(const ISC_STATUS *status, const QString &context);
    bool outOfMemory();

    const FirebirdClient *m_client;
    isc_db_handle m_attachment;
    QString m_sql;
    isc_stmt_handle m_statement = 0;
    bool m_prepared = false;
    std::unique_ptr<Sqlda> m_input;
    std::unique_ptr<Sqlda> m_output;
    QString m_lastError;
    bool m_connectionLost = false;
};
