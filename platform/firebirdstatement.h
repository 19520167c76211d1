#pragma once

#include "firebirdclient.h"

#include <QString>
#include <QVector>

#include <memory>

// One statement prepared once on an attachment and kept, run in a
// transaction its caller keeps. execute() takes the one row of a
// statement that has one: one round trip to a server (the first run also
// prepares: one more). fetchAll() takes every row of one that has several:
// the client library sends the execution with the first fetch, so that is
// one as well, and one more for each further batch of rows it asks for
// (it asks for as many rows as its buffer holds of the widest row the
// statement can give, so narrow rows come in fewer batches).
// Parameters are text; results are text (OCTETS one character per byte)
// or numbers without a fraction in their type, given as exact text
// ("-12.50" for a NUMERIC(18,2)); a null QString is NULL.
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

    // Both prepare on the first run, in `transaction`. On failure the
    // result is empty and lastError() says why; connectionLost() tells
    // whether the attachment is gone. isPrepared() stays false when the
    // server refused the statement or its results cannot be read here.
    bool execute(isc_tr_handle *transaction, const QVector<QString> &params, Row *row);
    bool fetchAll(isc_tr_handle *transaction, const QVector<QString> &params, QVector<Row> *rows);

    // A statement of one row of `columns` whole numbers, run once without
    // keeping it: prepared and executed together, one round trip. NULL
    // reads as -1.
    static bool selectNumbers(const FirebirdClient *client, isc_db_handle attachment, isc_tr_handle *transaction,
                              const QString &sql, int columns, QVector<qint64> *values, QString *error,
                              bool *connectionLost);

    bool isPrepared() const { return m_prepared; }
    QString lastError() const { return m_lastError; }
    bool connectionLost() const { return m_connectionLost; }
    // The user lacks a privilege, which the server reads when connecting.
    bool refusedPermission() const { return m_refusedPermission; }

private:
    struct Sqlda;
    bool begin(const QVector<QString> &params, isc_tr_handle *transaction);
    bool prepareIn(isc_tr_handle *transaction);
    bool bind(const QVector<QString> &params);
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
    bool m_refusedPermission = false;
};
