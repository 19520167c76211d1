#include "sqlconnection.h"

#include "dbxconfig.h"
#include "firebirdclient.h"
#include "profilefile.h"
#include "vendorlibrary.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSqlError>
#include <QThread>

namespace {

// Driver libraries that name the InterBase/Firebird driver, and the Qt SQL
// driver that stands in for them here.
const char *const InterBaseLibraries[] = {"dbexpint.dll", "dbxint.dll", "dbxint30.dll", "libsqlib.so", "QIBASE"};
const char InterBaseEntry[] = "getSQLDriverINTERBASE";
const char QtInterBaseDriver[] = "QIBASE";

// The most each value passed at attachment may hold, in bytes of the text
// the client sends (UTF-8, or the ANSI code page where that is longer).
// Firebird 3 names are identifiers of at most 31 bytes: a longer user name
// makes a Firebird 3 server abort in its authentication code, dropping
// every user's attachment, and a longer role or character set names none.
// A password goes in one parameter item of at most 255 bytes, where Qt's
// driver would cut a longer one without a word; a database path longer
// than 4,095 bytes is longer than any file system takes.
struct ValueLimit
{
    const char *key;
    int maxBytes;
};
const ValueLimit ValueLimits[] = {
    {"Database", 4095}, {"User_Name", 31}, {"Password", 255}, {"RoleName", 31}, {"ServerCharSet", 31}};

int sentBytes(const QString &value)
{
    return qMax(int(value.toUtf8().size()), int(value.toLocal8Bit().size()));
}

// Qt SQL connection names are global to the process.
QMutex &connectionNamesMutex()
{
    static QMutex mutex;
    return mutex;
}

qint64 now()
{
    return QDeadlineTimer::current().deadline();
}

} // namespace

SqlConnection::SqlConnection(QObject *parent)
    : QObject(parent)
{
}

SqlConnection::~SqlConnection()
{
    close();
    closeOpenedHere();
}

QString SqlConnection::param(const QString &key) const
{
    for (const auto &entry : m_params) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return QString();
}

QString SqlConnection::sqlConnectionName() const
{
    const QString owner = parent() ? parent()->objectName() : QString();
    return owner.isEmpty() ? objectName() : owner + QLatin1Char('.') + objectName();
}

bool SqlConnection::isConnected() const
{
    QMutexLocker lock(&m_mutex);
    return m_connected;
}

QString SqlConnection::lastError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}

QString SqlConnection::serverVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_serverVersion;
}

QSqlDatabase SqlConnection::database() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_connected || m_openedOn != QThread::currentThread())
        return QSqlDatabase();
    return QSqlDatabase::database(m_openedAs, false);
}

void SqlConnection::close()
{
    QString name;
    bool here = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_openedAs.isEmpty())
            return;
        here = m_openedOn == QThread::currentThread();
    }
    emit closing();
    {
        QMutexLocker lock(&m_mutex);
        name = m_openedAs;
        if (!here)
            m_givenUp.append({m_openedAs, m_openedOn});
        m_openedAs.clear();
        m_openedOn = nullptr;
        m_attachment = 0;
        m_connected = false;
        m_serverVersion.clear();
    }
    if (here) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QMutexLocker names(&connectionNamesMutex());
        QSqlDatabase::removeDatabase(name);
    }
}

void SqlConnection::releaseGivenUp()
{
    QStringList names;
    {
        QMutexLocker lock(&m_mutex);
        for (int i = m_givenUp.size() - 1; i >= 0; --i) {
            if (m_givenUp.at(i).thread == QThread::currentThread())
                names << m_givenUp.takeAt(i).name;
        }
    }
    for (const QString &name : names) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QMutexLocker lock(&connectionNamesMutex());
        QSqlDatabase::removeDatabase(name);
    }
}

void SqlConnection::closeOpenedHere()
{
    bool here = false;
    {
        QMutexLocker lock(&m_mutex);
        here = !m_openedAs.isEmpty() && m_openedOn == QThread::currentThread();
    }
    if (here)
        close();
    releaseGivenUp();
}

bool SqlConnection::closeIfLost()
{
    if (!isConnected()) {
        close();
        return true;
    }
    // Without the client library at hand there is no asking: closed, as
    // a lost connection would be.
    const FirebirdClient *client = FirebirdClient::instance();
    isc_db_handle attachment = 0;
    if (client && FirebirdClient::attachmentOf(database(), &attachment) && client->answers(attachment))
        return false;
    close();
    return true;
}

bool SqlConnection::fail(const QString &message)
{
    QMutexLocker lock(&m_mutex);
    m_lastError = message;
    return false;
}

qint64 SqlConnection::connectingFor() const
{
    QMutexLocker lock(&m_mutex);
    return m_connecting ? now() - m_connectingSince : -1;
}

QString SqlConnection::connectingTo() const
{
    QMutexLocker lock(&m_mutex);
    return m_connectingTo;
}

bool SqlConnection::abandonConnect(const QString &reason)
{
    QMutexLocker lock(&m_mutex);
    if (!m_connecting)
        return false;
    m_abandoned.append(m_connecting);
    m_connecting = 0;
    m_lastError = reason;
    return true;
}

void SqlConnection::cancel(bool abort)
{
    isc_db_handle attachment = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_cancelled = true;
        attachment = m_attachment;
    }
    // The client library takes a cancel from any thread: that is what it
    // is for. The handle is the driver's, valid until the connection closes
    // on its own thread, which a cancel does not wait for.
    const FirebirdClient *client = FirebirdClient::instance();
    if (attachment && client && client->cancelOperation) {
        ISC_STATUS_ARRAY status = {};
        client->cancelOperation(status, &attachment, abort ? fb_cancel_abort : fb_cancel_raise);
    }
}

bool SqlConnection::isCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

void SqlConnection::beginJob()
{
    QMutexLocker lock(&m_mutex);
    m_cancelled = false;
}

QString SqlConnection::freeConnectionName() const
{
    const QString base = sqlConnectionName();
    QString name = base;
    for (int n = 2; QSqlDatabase::contains(name); ++n)
        name = base + QStringLiteral("#%1").arg(n);
    return name;
}

bool SqlConnection::open()
{
    releaseGivenUp();
    {
        QMutexLocker lock(&m_mutex);
        if (m_cancelled) {
            m_lastError = tr("The Query was cancelled.");
            return false;
        }
        if (m_connected && m_openedOn == QThread::currentThread())
            return true;
    }
    // Open on another thread, or closed: whatever is left goes first.
    close();
    {
        QMutexLocker lock(&m_mutex);
        m_lastError.clear();
    }

    if (m_loadParamsOnConnect && !loadConfiguration())
        return false;
    QString qtDriver;
    if (!resolveDriver(&qtDriver))
        return false;

    const QString database = param(QStringLiteral("Database")).trimmed();
    if (database.isEmpty())
        return fail(tr("Connection \"%1\" names no Database.").arg(m_connectionName));
    const QString dialect = param(QStringLiteral("SQLDialect")).trimmed();
    if (!dialect.isEmpty() && dialect != QLatin1String("3"))
        return fail(tr("Connection \"%1\": SQL dialect %2 is not supported; only dialect 3 is.")
                        .arg(m_connectionName, dialect));

    // Qt's InterBase driver takes the role and the character set as options,
    // one string with ";" between them: a value holding one would be read
    // as the start of another option, so it is refused.
    QStringList options;
    const QString role = param(QStringLiteral("RoleName")).trimmed();
    const QString charSet = param(QStringLiteral("ServerCharSet")).trimmed();
    for (const QString &key : {QStringLiteral("RoleName"), QStringLiteral("ServerCharSet")}) {
        if (param(key).contains(QLatin1Char(';')))
            return fail(tr("Connection \"%1\": %2 holds a \";\", which no role or character set has.")
                            .arg(m_connectionName, key));
    }
    // Values the server cannot take never reach it. Their text stays out of
    // the message: one of them is the password.
    for (const ValueLimit &limit : ValueLimits) {
        const QString key = QLatin1String(limit.key);
        const QString value = key == QLatin1String("Password") || key == QLatin1String("User_Name")
                                ? param(key)
                                : param(key).trimmed();
        if (value.contains(QChar()))
            return fail(tr("Connection \"%1\": %2 holds a NUL character.").arg(m_connectionName, key));
        const int bytes = sentBytes(value);
        if (bytes > limit.maxBytes)
            return fail(tr("Connection \"%1\": %2 is %3 bytes long, more than the %4 the server takes.")
                            .arg(m_connectionName, key)
                            .arg(bytes)
                            .arg(limit.maxBytes));
    }

    if (!role.isEmpty() && role.compare(QLatin1String("RoleName"), Qt::CaseInsensitive) != 0)
        options << QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + role;
    if (!charSet.isEmpty())
        options << QStringLiteral("ISC_DPB_LC_CTYPE=") + charSet;

    quint64 attempt = 0;
    {
        QMutexLocker lock(&m_mutex);
        // Cancelled while the configuration was read: nothing to wait for.
        if (m_cancelled) {
            m_lastError = tr("The Query was cancelled.");
            return false;
        }
        m_connectingTo = database;
        attempt = ++m_attempts;
        m_connecting = attempt;
        m_connectingSince = now();
    }
    QString name;
    QSqlDatabase db;
    {
        QMutexLocker names(&connectionNamesMutex());
        name = freeConnectionName();
        db = QSqlDatabase::addDatabase(qtDriver, name);
    }
    db.setDatabaseName(database);
    db.setUserName(param(QStringLiteral("User_Name")));
    db.setPassword(param(QStringLiteral("Password")));
    db.setConnectOptions(options.join(QLatin1Char(';')));
    // The wait for the server: Qt's driver gives the client library no
    // time limit, so whoever waits for this thread keeps one and may give
    // the attempt up (abandonConnect()).
    const bool opened = db.open();
    const QString error = opened ? QString() : db.lastError().text();

    bool abandoned = false;
    {
        QMutexLocker lock(&m_mutex);
        abandoned = m_abandoned.removeOne(attempt);
        if (m_connecting == attempt)
            m_connecting = 0;
    }
    if (abandoned || !opened) {
        db.close();
        db = QSqlDatabase();
        QMutexLocker names(&connectionNamesMutex());
        QSqlDatabase::removeDatabase(name);
    }
    // Given up: the caller's work is over, whatever the server said.
    if (abandoned)
        return false;
    if (!opened)
        return fail(
            tr("Cannot connect to database \"%1\" (connection \"%2\"): %3").arg(database, m_connectionName, error));

    ++m_openCount;
    isc_db_handle attachment = 0;
    const FirebirdClient *client = FirebirdClient::instance();
    const bool reachable = client && FirebirdClient::attachmentOf(db, &attachment);
    {
        // Open from here on, so that a cancel reaches what follows.
        QMutexLocker lock(&m_mutex);
        m_openedAs = name;
        m_openedOn = QThread::currentThread();
        m_attachment = attachment;
        m_connected = true;
    }
    // One round trip, once per connection: the statements chosen for the
    // server depend on it.
    const QString version = reachable ? client->serverVersion(attachment) : QString();
    bool cancelled = false;
    {
        QMutexLocker lock(&m_mutex);
        m_serverVersion = version;
        cancelled = m_cancelled;
    }
    // A cancel that came while connecting found nothing to stop yet.
    if (cancelled) {
        close();
        return fail(tr("The Query was cancelled."));
    }
    return true;
}

bool SqlConnection::loadFile(const char *fileName, ProfileFile *file)
{
    const QString path = DbxConfig::locate(QLatin1String(fileName));
    if (path.isEmpty())
        return fail(tr("The configuration file %1 was not found; looked in: %2.")
                        .arg(QLatin1String(fileName), DbxConfig::searchFolders().join(QLatin1String(", "))));
    if (!file->load(path))
        return fail(tr("Cannot read %1: %2").arg(path, file->error()));
    return true;
}

bool SqlConnection::loadConfiguration()
{
    ProfileFile file;
    if (!loadFile(DbxConfig::ConnectionsFile, &file))
        return false;
    if (!file.hasSection(m_connectionName))
        return fail(tr("Connection \"%1\" is not defined in %2.").arg(m_connectionName, file.path()));

    m_params.clear();
    for (const auto &entry : file.section(m_connectionName))
        m_params.append(entry);
    const QString driver = param(QStringLiteral("DriverName"));
    if (!driver.isEmpty())
        m_driverName = driver;
    return true;
}

bool SqlConnection::resolveDriver(QString *qtDriver)
{
    ProfileFile file;
    if (!loadFile(DbxConfig::DriversFile, &file))
        return false;
    if (!file.hasSection(m_driverName))
        return fail(tr("Driver \"%1\" is not defined in %2.").arg(m_driverName, file.path()));

    const QString libraryName = file.value(m_driverName, QStringLiteral("LibraryName"));
    const QString getDriverFunc = file.value(m_driverName, QStringLiteral("GetDriverFunc"));
    const QString vendorLib = file.value(m_driverName, QStringLiteral("VendorLib"));

    bool known = false;
    for (const char *library : InterBaseLibraries)
        known = known || libraryName.compare(QLatin1String(library), Qt::CaseInsensitive) == 0;
    if (!known)
        return fail(tr("Driver library \"%1\" of driver \"%2\" is not available.").arg(libraryName, m_driverName));
    if (getDriverFunc.compare(QLatin1String(InterBaseEntry), Qt::CaseInsensitive) != 0)
        return fail(tr("Driver library \"%1\" has no entry \"%2\".").arg(libraryName, getDriverFunc));
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(QtInterBaseDriver)))
        return fail(tr("Driver library \"%1\": the Qt SQL driver %2 is not installed.")
                        .arg(libraryName, QLatin1String(QtInterBaseDriver)));

    if (vendorLib.isEmpty())
        return fail(tr("Driver \"%1\" names no VendorLib.").arg(m_driverName));
    QString error;
    if (!VendorLibrary::load(vendorLib, &error))
        return fail(error);

    *qtDriver = QLatin1String(QtInterBaseDriver);
    return true;
}
