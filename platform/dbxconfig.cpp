/*
 * Builds the ordered list of folders for the configuration files and returns the first match. The
 * list is built anew for each look-up, so a file added while the program runs is found by the next
 * call.
 */
#include "dbxconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

QString libraryFolder()
{
#ifdef Q_OS_WIN
    HMODULE module = nullptr;
    // An address inside this code tells the system which loaded module holds it. The reference
    // count is left alone, so there is no handle to release.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&libraryFolder), &module))
        return QString();
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    return QFileInfo(QString::fromWCharArray(path, int(n))).absolutePath();
#else
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&libraryFolder), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
}

} // namespace

namespace DbxConfig {

QStringList searchFolders()
{
    QStringList folders;
    // Skips the empty result of a failed look-up and folders already listed; paths are cleaned
    // first so that two spellings of one folder compare equal.
    auto add = [&folders](const QString &folder) {
        if (!folder.isEmpty() && !folders.contains(QDir::cleanPath(folder)))
            folders.append(QDir::cleanPath(folder));
    };
    add(QCoreApplication::applicationDirPath());
    add(libraryFolder());
    for (const QString &base : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        add(base + QStringLiteral("/Velmora"));
    return folders;
}

QString locate(const QString &fileName)
{
    for (const QString &folder : searchFolders()) {
        const QFileInfo info(folder + QLatin1Char('/') + fileName);
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}

} // namespace DbxConfig
