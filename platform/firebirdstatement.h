#pragma once

#include "firebirdclient.h"

#include <QString>
#include <QVector>

#include <memory>

// One statement that returns a single row, prepared once on an attachment
// and kept, each run in a read-only, read-committed transaction of its own
// (start, execute, commit: three round trips to a server). Parameters and
// results are text; a null QString is NULL.
class FirebirdStatement
{
public:
    FirebirdStatement(const FirebirdClient *client, isc_db_handle attachment, const QString &sql);
    ~FirebirdStatement();
    FirebirdStatement(const FirebirdStatement &) = delete;
    FirebirdStatement &operator=(const FirebirdStatement &) = delete;

    // Prepares on the first run. On failure `row` is empty and lastError()
    // says why; connectionLost() tells whether the attachment is gone.
    bool execute(const QVector<QString> &params, QVector<QString> *row);

    bool isPrepared() const { return m_prepared; }
    QString lastError() const { return m_lastError; }
    bool connectionLost() const { return m_connectionLost; }

private:
    struct Sqlda;
    bool prepareIn(isc_tr_handle *transaction);
    bool fail(const ISC_STATUS *status, const QString &context);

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
