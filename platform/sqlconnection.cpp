#include "sqlconnection.h"

#include "dbxconfig.h"
#include "firebirdclient.h"
#include "profilefile.h"

#include <QLibrary>
#include <QSqlError>

namespace {

// Driver libraries that name the InterBase/Firebird driver, and the Qt SQL
// driver that stands in for them here.
const char *const InterBaseLibraries[] = {"dbexpint.dll", "dbxint.dll", "dbxint30.dll", "libsqlib.so", "QIBASE"};
const char InterBaseEntry[] = "getSQLDriverINTERBASE";
const char QtInterBaseDriver[] = "QIBASE";

QString platformVendorLibrary(const QString &name)
{
#ifdef Q_OS_WIN
    return name;
#else
    // The Windows names of the client library mean the Firebird client here.
    if (name.compare(QLatin1String("gds32.dll"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("fbclient.dll"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("libfbclient.so.2");
    return name;
#endif
}

} // namespace

SqlConnection::SqlConnection(QObject *parent)
    : QObject(parent)
{
}

SqlConnection::~SqlConnection()
{
    close();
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
    return !m_openedAs.isEmpty() && QSqlDatabase::database(m_openedAs, false).isOpen();
}

QSqlDatabase SqlConnection::database() const
{
    return m_openedAs.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_openedAs, false);
}

void SqlConnection::close()
{
    if (m_openedAs.isEmpty())
        return;
    emit closing();
    m_serverVersion.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_openedAs, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_openedAs);
    m_openedAs.clear();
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
    m_lastError = message;
    return false;
}

bool SqlConnection::open()
{
    if (isConnected())
        return true;
    close();
    m_lastError.clear();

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
    if (!role.isEmpty() && role.compare(QLatin1String("RoleName"), Qt::CaseInsensitive) != 0)
        options << QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + role;
    if (!charSet.isEmpty())
        options << QStringLiteral("ISC_DPB_LC_CTYPE=") + charSet;

    const QString name = sqlConnectionName();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver, name);
        db.setDatabaseName(database);
        db.setUserName(param(QStringLiteral("User_Name")));
        db.setPassword(param(QStringLiteral("Password")));
        db.setConnectOptions(options.join(QLatin1Char(';')));
        if (!db.open())
            error = db.lastError().text();
    }
    if (!error.isEmpty()) {
        QSqlDatabase::removeDatabase(name);
        return fail(
            tr("Cannot connect to database \"%1\" (connection \"%2\"): %3").arg(database, m_connectionName, error));
    }
    m_openedAs = name;
    ++m_openCount;
    // One round trip, once per connection: the statements chosen for the
    // server depend on it.
    isc_db_handle attachment = 0;
    const FirebirdClient *client = FirebirdClient::instance();
    if (client && FirebirdClient::attachmentOf(this->database(), &attachment))
        m_serverVersion = client->serverVersion(attachment);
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
    QLibrary vendor(platformVendorLibrary(vendorLib));
    if (!vendor.load())
        return fail(tr("Vendor library \"%1\" could not be loaded: %2").arg(vendorLib, vendor.errorString()));

    *qtDriver = QLatin1String(QtInterBaseDriver);
    return true;
}
