#include "firebirdclient.h"

#include "vendorlibrary.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <algorithm>

namespace {

template<typename Function>
bool resolveInto(const char *name, Function *function)
{
    *function = reinterpret_cast<Function>(VendorLibrary::resolve(name));
    return *function != nullptr;
}

} // namespace

const FirebirdClient *FirebirdClient::instance()
{
    // Looked up again when the client changes, or when the last look-up
    // found it lacking: a client without one of these functions is used
    // through Qt's driver alone.
    static FirebirdClient client;
    static void *resolvedFor = nullptr;
    static bool resolved = false;
    if (!resolved || resolvedFor != VendorLibrary::module()) {
        resolvedFor = VendorLibrary::module();
        resolved = client.resolve();
    }
    return resolved ? &client : nullptr;
}

bool FirebirdClient::resolve()
{
    // The client Qt's InterBase driver runs on, so that the driver's
    // attachment handle is valid here too.
    resolveInto("fb_cancel_operation", &cancelOperation);
    return resolveInto("isc_start_multiple", &startMultiple)
        && resolveInto("isc_commit_transaction", &commitTransaction)
        && resolveInto("isc_rollback_transaction", &rollbackTransaction)
        && resolveInto("isc_dsql_allocate_statement", &allocateStatement) && resolveInto("isc_dsql_prepare", &prepare)
        && resolveInto("isc_dsql_describe", &describe) && resolveInto("isc_dsql_describe_bind", &describeBind)
        && resolveInto("isc_dsql_execute2", &execute2) && resolveInto("isc_dsql_exec_immed2", &executeImmediate2)
        && resolveInto("isc_dsql_fetch", &fetch) && resolveInto("isc_dsql_free_statement", &freeStatement)
        && resolveInto("isc_database_info", &databaseInfo) && resolveInto("fb_interpret", &interpret)
        && resolveInto("isc_vax_integer", &vaxInteger);
}

bool FirebirdClient::attachmentOf(const QSqlDatabase &database, isc_db_handle *handle)
{
    const QVariant value = database.driver() ? database.driver()->handle() : QVariant();
    // Qt 5 names the type "isc_db_handle", Qt 6 by what it is (uint).
    if (!value.isValid() || value.userType() != qMetaTypeId<isc_db_handle>())
        return false;
    *handle = *static_cast<const isc_db_handle *>(value.constData());
    return *handle != 0;
}

QString FirebirdClient::serverVersion(isc_db_handle attachment) const
{
    // Firebird names itself in isc_info_firebird_version; InterBase only
    // answers isc_info_version. Both are lists of strings, the engine's first.
    const char items[] = {isc_info_firebird_version, isc_info_version, isc_info_end};
    char buffer[1024] = {};
    ISC_STATUS_ARRAY status = {};
    if (databaseInfo(status, &attachment, short(sizeof items), items, short(sizeof buffer), buffer) != 0)
        return QString();
    QString firebird;
    QString version;
    for (const char *p = buffer; p < buffer + sizeof buffer - 3 && *p != isc_info_end;) {
        const char item = *p;
        const int length = int(vaxInteger(reinterpret_cast<const ISC_SCHAR *>(p + 1), 2));
        const char *data = p + 3;
        if (length < 0 || data + length > buffer + sizeof buffer)
            break;
        if ((item == isc_info_firebird_version || item == isc_info_version) && length >= 2) {
            const int first = static_cast<unsigned char>(data[1]);
            if (first + 2 <= length)
                (item == isc_info_version ? version : firebird) = QString::fromLatin1(data + 2, first);
        }
        if (item == isc_info_truncated || item == isc_info_error)
            break;
        p = data + length;
    }
    return firebird.isEmpty() ? version : firebird;
}

int FirebirdClient::statusLength(const ISC_STATUS *status)
{
    // A clause is a type and its value; a counted string has two values.
    int length = 0;
    while (length < ISC_STATUS_LENGTH && status[length] != isc_arg_end) {
        const int clause = status[length] == isc_arg_cstring ? 3 : 2;
        if (length + clause > ISC_STATUS_LENGTH)
            break;
        length += clause;
    }
    return length;
}

bool FirebirdClient::answers(isc_db_handle attachment) const
{
    const char items[] = {isc_info_attachment_id, isc_info_end};
    char buffer[32] = {};
    ISC_STATUS_ARRAY status = {};
    return databaseInfo(status, &attachment, short(sizeof items), items, short(sizeof buffer), buffer) == 0;
}

QString FirebirdClient::errorText(const ISC_STATUS *status) const
{
    // fb_interpret walks to the vector's end: it gets a copy that has one.
    ISC_STATUS bounded[ISC_STATUS_LENGTH + 1] = {};
    const int length = statusLength(status);
    std::copy(status, status + length, bounded);
    bounded[length] = isc_arg_end;

    QString text;
    char buffer[512];
    const ISC_STATUS *cursor = bounded;
    while (cursor < bounded + length && interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += QString::fromUtf8(buffer);
    }
    return text;
}

bool FirebirdClient::hasError(const ISC_STATUS *status, ISC_STATUS code)
{
    // Codes follow isc_arg_gds; warnings, after isc_arg_warning, do not count.
    const int length = statusLength(status);
    for (int i = 0; i < length && status[i] != isc_arg_warning;) {
        if (status[i] == isc_arg_gds && status[i + 1] == code)
            return true;
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

bool FirebirdClient::connectionLost(const ISC_STATUS *status)
{
    for (ISC_STATUS code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                            isc_conn_lost, isc_shutdown, isc_att_shutdown, isc_unavailable}) {
        if (hasError(status, code))
            return true;
    }
    return false;
}
