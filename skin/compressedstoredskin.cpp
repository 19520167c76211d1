#include "compressedstoredskin.h"

#include <QDir>

// Outside any namespace, as Q_INIT_RESOURCE requires; a static library's
// resources are only linked in when something asks for them.
static void initSkinResource()
{
    Q_INIT_RESOURCE(velmora);
}

CompressedStoredSkin::CompressedStoredSkin(QObject *parent)
    : QObject(parent)
{
    initSkinResource();
    m_folder = builtInFolder();
}

QString CompressedStoredSkin::builtInFolder()
{
    return QStringLiteral(":/skins/velmora");
}

void CompressedStoredSkin::setFolder(const QString &folder)
{
    m_folder = folder;
    emit changed();
}

QString CompressedStoredSkin::filePath(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}
