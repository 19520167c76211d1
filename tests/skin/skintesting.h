#pragma once

#include <QByteArray>
#include <QFont>
#include <QStringList>
#include <QTemporaryDir>

// Counts the warnings about the skin while it lives.
class SkinWarnings
{
public:
    SkinWarnings();
    ~SkinWarnings();
    QStringList messages() const;
};

// A copy of the built-in skin in a folder of its own, to damage or change.
class SkinCopy
{
public:
    SkinCopy();
    QString folder() const { return m_dir.path(); }
    QByteArray read(const QString &name) const;
    // Whether the file could be changed or removed.
    bool write(const QString &name, const QByteArray &content);
    bool remove(const QString &name);

private:
    QTemporaryDir m_dir;
};

// The parts of a font that the skin sets, to compare in one go.
QString fontText(const QFont &font);
