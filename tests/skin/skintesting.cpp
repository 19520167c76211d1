/*
 * Supports the skin tests in two ways: it gathers the warnings that mention the skin while a
 * SkinWarnings lives, and it lays out a private copy of the built-in skin for a test to damage.
 * The copy's temporary folder goes when its SkinCopy does.
 */
#include "skintesting.h"

#include "compressedstoredskin.h"

#include <QDir>
#include <QFile>

namespace {

// Qt's message handler is a plain function without an object, so its state is global. This allows
// one SkinWarnings at a time: a second would clear the first one's list.
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("skin")))
        g_messages << message;
    // Collected warnings are passed on too, so they still show in the test's output.
    g_previous(type, context, message);
}

} // namespace

SkinWarnings::SkinWarnings()
{
    g_messages.clear();
    g_previous = qInstallMessageHandler(collect);
}

SkinWarnings::~SkinWarnings()
{
    qInstallMessageHandler(g_previous);
}

QStringList SkinWarnings::messages() const
{
    return g_messages;
}

SkinCopy::SkinCopy()
{
    CompressedStoredSkin builtIn;
    const QDir source(CompressedStoredSkin::builtInFolder());
    for (const QString &name : source.entryList(QDir::Files)) {
        // A copy of a resource is read-only, and Windows deletes no
        // read-only file: make each one ours to change and to remove.
        const QString copy = QDir(m_dir.path()).filePath(name);
        QFile::copy(source.filePath(name), copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    }
}

QByteArray SkinCopy::read(const QString &name) const
{
    QFile file(QDir(m_dir.path()).filePath(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

bool SkinCopy::write(const QString &name, const QByteArray &content)
{
    QFile file(QDir(m_dir.path()).filePath(name));
    // A write that stores fewer bytes than given counts as failed.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

bool SkinCopy::remove(const QString &name)
{
    return QFile::remove(QDir(m_dir.path()).filePath(name));
}

QString fontText(const QFont &font)
{
    // QFont reports -1 for the unit it was not set in, so a 12-pixel font reads "12px -1pt".
    return QStringLiteral("%1 %2px %3pt%4")
        .arg(font.family())
        .arg(font.pixelSize())
        .arg(font.pointSize())
        .arg(font.bold() ? QStringLiteral(" bold") : QString());
}
