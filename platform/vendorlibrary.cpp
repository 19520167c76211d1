#include "vendorlibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QStringList>

#ifdef Q_OS_WIN
#include <velmoraib.h>
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VendorLibrary", text);
}

void *g_module = nullptr;

#ifdef Q_OS_WIN

// Whether a connection is open on the driver, which holds handles of the
// client it is bound to.
bool driverInUse()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driverName() == QLatin1String("QIBASE") && db.isOpen())
            return true;
    }
    return false;
}

#else

// The Firebird client that Qt's InterBase driver is linked with.
const char DriverClient[] = "libfbclient.so.2";

QString platformName(const QString &name)
{
    // The Windows names of the client library mean the Firebird client here.
    if (name.compare(QLatin1String("gds32.dll"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("fbclient.dll"), Qt::CaseInsensitive) == 0)
        return QLatin1String(DriverClient);
    return name;
}

#endif

} // namespace

#ifdef Q_OS_WIN

bool VendorLibrary::load(const QString &name, QString *error)
{
    const auto wideName = reinterpret_cast<const wchar_t *>(name.utf16());
    HMODULE module = GetModuleHandleW(wideName);
    const bool loadedHere = !module;
    if (!module)
        module = LoadLibraryW(wideName);
    if (!module) {
        *error = tr("Vendor library \"%1\" could not be loaded: Cannot load library %1: %2")
                     .arg(name, qt_error_string(int(GetLastError())));
        return false;
    }
    if (module == velmoraib_client()) {
        // Already bound: this load's reference is not needed.
        if (loadedHere)
            FreeLibrary(module);
        return true;
    }
    if (velmoraib_client() && driverInUse()) {
        if (loadedHere)
            FreeLibrary(module);
        *error =
            tr("Vendor library \"%1\" cannot be used while connections are open on another client library.").arg(name);
        return false;
    }
    if (const char *missing = velmoraib_bind(module)) {
        if (loadedHere)
            FreeLibrary(module);
        *error = tr("Vendor library \"%1\" has no function %2, which the InterBase driver calls.")
                     .arg(name, QLatin1String(missing));
        return false;
    }
    // Bound for the rest of the process: the reference stays.
    g_module = module;
    return true;
}

void *VendorLibrary::resolve(const char *function)
{
    HMODULE module = velmoraib_client();
    return module ? reinterpret_cast<void *>(GetProcAddress(module, function)) : nullptr;
}

#else

bool VendorLibrary::load(const QString &name, QString *error)
{
    const QByteArray file = QFile::encodeName(platformName(name));
    void *module = dlopen(file.constData(), RTLD_NOW);
    if (!module) {
        *error = tr("Vendor library \"%1\" could not be loaded: Cannot load library %2: %3")
                     .arg(name, platformName(name), QString::fromLocal8Bit(dlerror()));
        return false;
    }
    // One reference is kept, whichever library it is.
    if (module == g_module)
        dlclose(module);
    else
        g_module = module;
    return true;
}

void *VendorLibrary::resolve(const char *function)
{
    // The driver's handles are valid only in the driver's client: another
    // library named here serves nothing directly.
    void *driverClient = dlopen(DriverClient, RTLD_NOW | RTLD_NOLOAD);
    if (!driverClient)
        return nullptr;
    void *found = g_module && g_module != driverClient ? nullptr : dlsym(driverClient, function);
    dlclose(driverClient);
    return found;
}

#endif

void *VendorLibrary::module()
{
    return g_module;
}
