#pragma once

#include <QString>

#include <ibase.h>

class QSqlDatabase;

// The Firebird client library that Qt's InterBase driver runs on, reached
// directly for what the driver cannot do: ask the server for its version,
// and keep a statement prepared while each run gets a read-only,
// read-committed transaction of its own. The entry points are looked up
// at run time in the same library the driver loaded, so that the
// driver's attachment handle is valid here too.
class FirebirdClient
{
public:
    // The library's entry points, or null when it cannot be loaded.
    static const FirebirdClient *instance();

    // The attachment of a connection open on Qt's InterBase driver.
    static bool attachmentOf(const QSqlDatabase &database, isc_db_handle *handle);

    // The engine's version string, such as "LI-V3.0.11.33637 Firebird 3.0"
    // or "WI-V6.5.0.28" for InterBase; empty when the server does not say.
    QString serverVersion(isc_db_handle attachment) const;

    // Whether the server still answers on the attachment: one round trip.
    bool answers(isc_db_handle attachment) const;

    // A status vector is read no further than ISC_STATUS_LENGTH entries
    // (what ISC_STATUS_ARRAY holds), even if it does not end by then.
    // The status vector's messages, as fb_interpret words them.
    QString errorText(const ISC_STATUS *status) const;
    // Whether the error means the attachment is gone (network, shutdown).
    static bool connectionLost(const ISC_STATUS *status);
    static bool hasError(const ISC_STATUS *status, ISC_STATUS code);
    // How many entries of the vector hold whole clauses before its end.
    static int statusLength(const ISC_STATUS *status);

    decltype(&isc_start_multiple) startMultiple = nullptr;
    decltype(&isc_commit_transaction) commitTransaction = nullptr;
    decltype(&isc_rollback_transaction) rollbackTransaction = nullptr;
    decltype(&isc_dsql_allocate_statement) allocateStatement = nullptr;
    decltype(&isc_dsql_prepare) prepare = nullptr;
    decltype(&isc_dsql_describe) describe = nullptr;
    decltype(&isc_dsql_describe_bind) describeBind = nullptr;
    decltype(&isc_dsql_execute2) execute2 = nullptr;
    decltype(&isc_dsql_exec_immed2) executeImmediate2 = nullptr;
    decltype(&isc_dsql_fetch) fetch = nullptr;
    decltype(&isc_dsql_free_statement) freeStatement = nullptr;
    decltype(&isc_database_info) databaseInfo = nullptr;
    decltype(&fb_interpret) interpret = nullptr;
    decltype(&isc_vax_integer) vaxInteger = nullptr;
    // Firebird 2.5 and later; null with an older client.
    decltype(&fb_cancel_operation) cancelOperation = nullptr;

private:
    FirebirdClient() = default;
    bool resolve();
};
