/*
 * Prepares a statement on its first run and keeps it for later ones, which just bind new values.
 * Both execute and fetchAll go through begin, which prepares if needed and then binds; the client
 * then fills the output buffers, and currentRow turns them into strings. The caller supplies the
 * transaction and ends it, as nothing here commits or rolls back. A failed run leaves its message
 * and flags in the object until the next begin clears them. One-off queries for whole numbers go
 * through selectNumbers, which uses none of this state.
 */
#include "firebirdstatement.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

namespace {

// Character set UTF8, in which parameters are sent whatever the
// connection's character set; the server converts them.
const short Utf8 = 4;
// Character set OCTETS: bytes the server never converts.
const short Octets = 1;

// Text as the client receives it: OCTETS one character per byte, so that
// the caller gets every byte back with toLatin1(); other text as UTF-8.
QString text(const XSQLVAR &var, const char *data, int length)
{
    // The low byte of the subtype is the character set; the byte above it holds the collation and
    // is masked off.
    if ((var.sqlsubtype & 0xff) == Octets)
        return QString::fromLatin1(data, length);
    return QString::fromUtf8(data, length);
}

// A whole number of `scale` (0 or less) as the exact decimal text a
// NUMERIC of that scale reads as: -1250 at scale -2 is "-12.50".
QString scaledText(qint64 value, int scale)
{
    if (scale >= 0)
        return QString::number(value);
    // Digits of the magnitude; INT64_MIN has none of its own as a qint64.
    QString digits = QString::number(quint64(value < 0 ? 0 - quint64(value) : quint64(value)));
    const int places = -scale;
    // Zeros in front keep a digit before the point: 5 at scale -2 has one digit for two places, so
    // it becomes "005" and then "0.05".
    if (digits.size() <= places)
        digits = QString(places - digits.size() + 1, QLatin1Char('0')) + digits;
    digits.insert(digits.size() - places, QLatin1Char('.'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

// An XSQLDA with room for its variables and their data.
struct FirebirdStatement::Sqlda
{
    ~Sqlda() { std::free(sqlda); }

    // False when there is no memory for it.
    bool resize(int count)
    {
        // Nothing is carried over from the old area, so it must be described again afterwards. If
        // the allocation fails the pointer is null, which the destructor can still free.
        std::free(sqlda);
        sqlda = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(qMax(1, count))));
        if (!sqlda)
            return false;
        sqlda->version = SQLDA_VERSION1;
        // Tells the client how many variables fit. At least one is given, so a statement without
        // results or parameters still has a valid descriptor.
        sqlda->sqln = short(qMax(1, count));
        return true;
    }

    XSQLDA *sqlda = nullptr;
    // The descriptor's variables point into these two vectors, so resizing either one means
    // setting the pointers again.
    QVector<QByteArray> data;
    QVector<short> nulls;
};

FirebirdStatement::FirebirdStatement(const FirebirdClient *client, isc_db_handle attachment, const QString &sql)
    : m_client(client)
    , m_attachment(attachment)
    , m_sql(sql)
{
}

FirebirdStatement::~FirebirdStatement()
{
    if (m_statement) {
        ISC_STATUS_ARRAY status = {};
        m_client->freeStatement(status, &m_statement, DSQL_drop);
    }
}

// Runs the query once without a prepared handle and has the client write each column straight into
// the caller's vector. The query must return as many columns as the caller asks for.
bool FirebirdStatement::selectNumbers(const FirebirdClient *client, isc_db_handle attachment,
                                      isc_tr_handle *transaction, const QString &sql, int columns,
                                      QVector<qint64> *values, QString *error, bool *connectionLost)
{
    Sqlda output;
    if (!output.resize(columns)) {
        *error = QStringLiteral("Out of memory for a statement's results");
        *connectionLost = false;
        return false;
    }
    // Filled in by hand, since no describe call does it here.
    output.sqlda->sqld = short(columns);
    values->fill(0, columns);
    QVector<short> nulls(columns, 0);
    for (int i = 0; i < columns; ++i) {
        XSQLVAR &var = output.sqlda->sqlvar[i];
        // The low bit marks the variable as nullable, which makes the client report NULL through
        // the indicator. Asking for a 64-bit integer of scale 0 leaves the conversion to the
        // client and server.
        var.sqltype = SQL_INT64 | 1;
        var.sqlscale = 0;
        var.sqllen = sizeof(qint64);
        var.sqldata = reinterpret_cast<char *>(values->data() + i);
        var.sqlind = nulls.data() + i;
    }
    ISC_STATUS_ARRAY status = {};
    const QByteArray text = sql.toUtf8();
    if (client->executeImmediate2(status, &attachment, transaction, 0, text.constData(), SQL_DIALECT_V6, nullptr,
                                  output.sqlda)
        != 0) {
        *error = client->errorText(status);
        *connectionLost = FirebirdClient::connectionLost(status);
        return false;
    }
    // NULL comes back as -1, so the caller sees it as the same value as a real -1.
    for (int i = 0; i < columns; ++i) {
        if (nulls.at(i))
            (*values)[i] = -1;
    }
    return true;
}

// Takes message and flags from the same status vector, so it must run before another call reuses
// that vector. The result is false so that callers can return it directly.
bool FirebirdStatement::fail(const ISC_STATUS *status, const QString &context)
{
    m_lastError = m_client->errorText(status) + QLatin1Char(' ') + context;
    m_connectionLost = FirebirdClient::connectionLost(status);
    m_refusedPermission = FirebirdClient::hasError(status, isc_no_priv);
    return false;
}

bool FirebirdStatement::outOfMemory()
{
    m_lastError = QStringLiteral("Out of memory for the statement's descriptors.");
    return false;
}

// The prepared flag is set at the very end, so a failure at any step makes the next run start
// again. A handle already allocated is kept and reused.
bool FirebirdStatement::prepareIn(isc_tr_handle *transaction)
{
    ISC_STATUS_ARRAY status = {};
    if (!m_statement && m_client->allocateStatement(status, &m_attachment, &m_statement) != 0)
        return fail(status, QStringLiteral("Could not allocate statement"));

    m_output = std::make_unique<Sqlda>();
    // Room for eight columns is a first guess. The prepare call also describes the results; if
    // there are more, it still reports their number, and the area is enlarged to it.
    if (!m_output->resize(8))
        return outOfMemory();
    const QByteArray text = m_sql.toUtf8();
    if (m_client->prepare(status, transaction, &m_statement, 0, text.constData(), SQL_DIALECT_V6, m_output->sqlda) != 0)
        return fail(status, QStringLiteral("Could not prepare statement"));
    if (m_output->sqlda->sqld > m_output->sqlda->sqln) {
        // Described again into room enough, from what the prepare fetched.
        if (!m_output->resize(m_output->sqlda->sqld))
            return outOfMemory();
        if (m_client->describe(status, &m_statement, SQL_DIALECT_V6, m_output->sqlda) != 0)
            return fail(status, QStringLiteral("Could not describe statement"));
    }
    m_input = std::make_unique<Sqlda>();
    if (!m_input->resize(8))
        return outOfMemory();
    if (m_client->describeBind(status, &m_statement, SQL_DIALECT_V6, m_input->sqlda) != 0)
        return fail(status, QStringLiteral("Could not describe input statement"));
    if (m_input->sqlda->sqld > m_input->sqlda->sqln) {
        if (!m_input->resize(m_input->sqlda->sqld))
            return outOfMemory();
        if (m_client->describeBind(status, &m_statement, SQL_DIALECT_V6, m_input->sqlda) != 0)
            return fail(status, QStringLiteral("Could not describe input statement"));
    }

    // Results come back as the text the statement makes of them, or as
    // whole numbers (a flag, a row's number).
    XSQLDA *out = m_output->sqlda;
    // Sized before the loop, because the variables keep pointers to the elements.
    m_output->data.resize(out->sqld);
    m_output->nulls.resize(out->sqld);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        const int type = var.sqltype & ~1;
        const bool text = type == SQL_VARYING || type == SQL_TEXT;
        // A positive scale is turned away here, so scaledText gets only 0 or less from currentRow.
        const bool number = (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && var.sqlscale <= 0;
        if (!text && !number) {
            m_lastError = QStringLiteral("Result %1 of the statement is neither text nor an exact number.").arg(i + 1);
            return false;
        }
        // A varying text starts with a two-byte length, so a column of 40 bytes needs 42. The
        // other types leave the extra bytes unused.
        m_output->data[i] = QByteArray(var.sqllen + int(sizeof(short)), '\0');
        var.sqldata = m_output->data[i].data();
        var.sqlind = &m_output->nulls[i];
        // Setting the nullable bit on every column means the indicator is filled in each time, and
        // currentRow can rely on it.
        var.sqltype = short(type | 1);
    }
    m_prepared = true;
    return true;
}

// The first run's transaction serves for preparing as well. Binding comes second because it needs
// the input descriptor that preparing creates.
bool FirebirdStatement::begin(const QVector<QString> &params, isc_tr_handle *transaction)
{
    m_lastError.clear();
    m_connectionLost = false;
    m_refusedPermission = false;
    return (m_prepared || prepareIn(transaction)) && bind(params);
}

bool FirebirdStatement::bind(const QVector<QString> &params)
{
    XSQLDA *in = m_input->sqlda;
    // A count that differs is refused before any buffer is touched; the loop below reads one value
    // for each parameter.
    if (params.size() != in->sqld) {
        m_lastError = QStringLiteral("The statement takes %1 values, %2 given.").arg(in->sqld).arg(params.size());
        return false;
    }
    // Every parameter as UTF-8 text of its own length.
    m_input->data.resize(in->sqld);
    m_input->nulls.resize(in->sqld);
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR &var = in->sqlvar[i];
        const QByteArray bytes = params.at(i).toUtf8();
        // The length goes in a short: a longer value would wrap.
        if (bytes.size() > MaxParameterBytes) {
            m_lastError = QStringLiteral(
                              "Value %1 of the statement is %2 bytes long, more than the %3 a parameter may have.")
                              .arg(i + 1)
                              .arg(bytes.size())
                              .arg(MaxParameterBytes);
            return false;
        }
        QByteArray &data = m_input->data[i];
        // Two bytes of length, then the text: "abc" takes five bytes, with 3 stored in the first
        // two.
        data = QByteArray(int(sizeof(short)), '\0') + bytes;
        const short length = short(bytes.size());
        std::memcpy(data.data(), &length, sizeof length);
        // Replaces the type the server described, so it converts the text to what the parameter
        // needs. All fields are set again on each run, as length and buffer address change with
        // the value.
        var.sqltype = SQL_VARYING | 1;
        var.sqlsubtype = Utf8;
        var.sqlscale = 0;
        var.sqllen = length;
        var.sqldata = data.data();
        // A null string is sent as NULL, while an empty string that is not null is sent as empty
        // text.
        m_input->nulls[i] = params.at(i).isNull() ? -1 : 0;
        var.sqlind = &m_input->nulls[i];
    }
    return true;
}

void FirebirdStatement::closeCursor()
{
    // The statement stays prepared for the next run; a server that is gone
    // is reported by the call that found it.
    ISC_STATUS_ARRAY ignored = {};
    m_client->freeStatement(ignored, &m_statement, DSQL_close);
}

FirebirdStatement::Row FirebirdStatement::currentRow() const
{
    Row row;
    const XSQLDA *out = m_output->sqlda;
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR &var = out->sqlvar[i];
        // NULL becomes a null string, which keeps it apart from a number's text such as "0".
        if (*var.sqlind) {
            row.append(QString());
            continue;
        }
        // The nullable bit is masked off to compare the bare type.
        switch (var.sqltype & ~1) {
        case SQL_VARYING: {
            short length = 0;
            // Copied byte by byte, since the buffer need not be aligned for the type read from it.
            std::memcpy(&length, var.sqldata, sizeof length);
            // Never past the room the value was given.
            length = qBound(short(0), length, var.sqllen);
            row.append(text(var, var.sqldata + sizeof length, length));
            break;
        }
        case SQL_TEXT:
            // Fixed-length text carries no length of its own, so the full declared width is taken,
            // padding included.
            row.append(text(var, var.sqldata, var.sqllen));
            break;
        case SQL_SHORT: {
            qint16 value = 0;
            std::memcpy(&value, var.sqldata, sizeof value);
            row.append(scaledText(value, var.sqlscale));
            break;
        }
        case SQL_LONG: {
            qint32 value = 0;
            std::memcpy(&value, var.sqldata, sizeof value);
            row.append(scaledText(value, var.sqlscale));
            break;
        }
        // This is SQL_INT64, the one type left after the check in prepareIn.
        default: {
            qint64 value = 0;
            std::memcpy(&value, var.sqldata, sizeof value);
            row.append(scaledText(value, var.sqlscale));
            break;
        }
        }
    }
    return row;
}

bool FirebirdStatement::execute(isc_tr_handle *transaction, const QVector<QString> &params, Row *row)
{
    row->clear();
    if (!begin(params, transaction))
        return false;
    ISC_STATUS_ARRAY status = {};
    // With an output descriptor the client returns the single row in this call, so there is no
    // cursor to fetch from or close.
    if (m_client->execute2(status, transaction, &m_statement, SQL_DIALECT_V6, m_input->sqlda, m_output->sqlda) != 0)
        return fail(status, QStringLiteral("Unable to execute query"));
    *row = currentRow();
    return true;
}

// Gives all rows or none: an error midway clears those already read.
bool FirebirdStatement::fetchAll(isc_tr_handle *transaction, const QVector<QString> &params, QVector<Row> *rows)
{
    rows->clear();
    if (!begin(params, transaction))
        return false;
    ISC_STATUS_ARRAY status = {};
    // Without an output descriptor the call opens a cursor, which must be closed before the
    // statement can run again; both ways out below do so.
    if (m_client->execute2(status, transaction, &m_statement, SQL_DIALECT_V6, m_input->sqlda, nullptr) != 0)
        return fail(status, QStringLiteral("Unable to execute query"));
    // 100 is the end of the rows; anything else but 0 an error.
    ISC_STATUS fetched = 0;
    while ((fetched = m_client->fetch(status, &m_statement, SQL_DIALECT_V6, m_output->sqlda)) == 0)
        rows->append(currentRow());
    if (fetched != 100) {
        rows->clear();
        // The error is recorded before the cursor is closed, and closing uses a status vector of
        // its own, so the message stays that of the fetch.
        fail(status, QStringLiteral("Unable to fetch row"));
        closeCursor();
        return false;
    }
    closeCursor();
    return true;
}
