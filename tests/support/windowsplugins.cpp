#include <QCoreApplication>
#include <QDir>
#include <QStringList>

// The test programs find Qt's plugins in the prefix Qt was built for first,
// where its own InterBase driver imports fbclient.dll by name. The build's
// driver, which reaches the configured client through velmoraib.dll, is
// the one the product deploys: its folder goes first.
static void useBuildPlugins()
{
    const QString folder = QDir::cleanPath(QStringLiteral(VELMORA_PLUGIN_FOLDER));
    QStringList paths = QCoreApplication::libraryPaths();
    paths.removeAll(folder);
    paths.prepend(folder);
    QCoreApplication::setLibraryPaths(paths);
}
Q_COREAPP_STARTUP_FUNCTION(useBuildPlugins)
