#pragma once

#include <QObject>
#include <QString>

// The window's skin as it is stored in the library: SKIN.INI and the images
// it names, kept as zlib-compressed resources under one folder. Another
// folder (a resource or a real one) can stand in for it.
class CompressedStoredSkin : public QObject
{
    Q_OBJECT
public:
    explicit CompressedStoredSkin(QObject *parent = nullptr);

    // The folder of the skin built into the library.
    static QString builtInFolder();

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    QString filePath(const QString &name) const;

signals:
    void changed();

private:
    QString m_folder;
};
