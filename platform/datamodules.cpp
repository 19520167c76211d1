/*
 * Keeps the process's modules in one list behind one mutex. Entries are guarded pointers, so a
 * module destroyed without being removed reads as null and is skipped by the search.
 */
#include "datamodules.h"

#include <QList>
#include <QMutex>
#include <QPointer>

namespace {
// Statements look their connection up from the database's thread.
QMutex &modulesMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<QPointer<QObject>> &modules()
{
    static QList<QPointer<QObject>> list;
    return list;
}
} // namespace

namespace DataModules {

void add(QObject *module)
{
    QMutexLocker lock(&modulesMutex());
    modules().append(module);
}

void remove(QObject *module)
{
    QMutexLocker lock(&modulesMutex());
    modules().removeAll(module);
    // Drops the entries whose objects have been destroyed since the last removal.
    modules().removeAll(nullptr);
}

QObject *find(const QString &moduleName)
{
    QMutexLocker lock(&modulesMutex());
    for (const QPointer<QObject> &module : modules()) {
        if (module && module->objectName().compare(moduleName, Qt::CaseInsensitive) == 0)
            return module;
    }
    return nullptr;
}

} // namespace DataModules
