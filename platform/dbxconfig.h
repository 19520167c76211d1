#pragma once

#include <QString>
#include <QStringList>

// Where the database layer's two configuration files are looked for, in
// order: beside the host program, beside this library, then the per-user
// and the system configuration folders ("Velmora" under each). The first
// folder that holds a file wins, for each file on its own.
namespace DbxConfig {

inline const char ConnectionsFile[] = "dbxconnections.ini";
inline const char DriversFile[] = "dbxdrivers.ini";

QStringList searchFolders();
// The full path of the first existing file of that name, or empty.
QString locate(const QString &fileName);

} // namespace DbxConfig
