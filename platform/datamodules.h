#pragma once

#include <QObject>
#include <QString>

// The live data modules of the process, found by name the way a window's
// definition refers to "DataModPub.SQLConnection1".
namespace DataModules {

void add(QObject *module);
void remove(QObject *module);
QObject *find(const QString &moduleName);

// Resolves "Module.Component" to that module's child of that name.
template<typename T>
T *findComponent(const QString &path)
{
    const int dot = path.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return nullptr;
    QObject *module = find(path.left(dot));
    return module ? module->findChild<T *>(path.mid(dot + 1), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace DataModules
