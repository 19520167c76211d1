#include "datamodules.h"

#include <QList>
#include <QPointer>

namespace {
QList<QPointer<QObject>> &modules()
{
    static QList<QPointer<QObject>> list;
    return list;
}
} // namespace

namespace DataModules {

void add(QObject *module)
{
    modules().append(module);
}

void remove(QObject *module)
{
    modules().removeAll(module);
    modules().removeAll(nullptr);
}

QObject *find(const QString &moduleName)
{
    for (const QPointer<QObject> &module : modules()) {
        if (module && module->objectName().compare(moduleName, Qt::CaseInsensitive) == 0)
            return module;
    }
    return nullptr;
}

} // namespace DataModules
