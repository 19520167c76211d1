/*
 * Reads a size-limited file whole, has it decoded into lines and feeds these one by one to
 * parseLine(); parse() takes the same path for text already in memory. Between lines the one thing
 * carried over is the current section, which later keys join. Sections and entries sit in lists
 * that keep file order, while hashes from case-folded names to list positions serve the lookups.
 * Both ways in drop the former contents first, so a failed load leaves the object empty.
 */
#include "profilefile.h"

#include "textcodec.h"

#include <QFile>

namespace {

QString encodingName(TextCodec::ProfileText::Encoding encoding)
{
    switch (encoding) {
    case TextCodec::ProfileText::Utf8Bom:
        return QStringLiteral("UTF-8 (as its byte order mark says)");
    case TextCodec::ProfileText::Utf16LittleEndian:
        return QStringLiteral("UTF-16 little-endian (as its byte order mark says)");
    case TextCodec::ProfileText::Utf16BigEndian:
        return QStringLiteral("UTF-16 big-endian (as its byte order mark says)");
    case TextCodec::ProfileText::Utf8OrBig5:
        break;
    }
    return QStringLiteral("UTF-8 or Big5");
}

bool isComment(const QString &line)
{
    const QString trimmed = line.trimmed();
    // Blank lines pass as comments too, matching what parseLine() skips.
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'));
}

} // namespace

void ProfileFile::clear()
{
    // The path and the error stay, which lets load() set its message first and clear afterwards.
    m_sections.clear();
    m_index.clear();
    m_current = -1;
}

bool ProfileFile::load(const QString &path)
{
    // Set even when the load fails, so that path() names the file that was tried.
    m_path = path;
    m_error.clear();
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    // The size first, so that a huge file is never read; then at most one
    // byte more than allowed, in case the file grows while it is read.
    const auto tooLarge = [](const QString &size) {
        // The size comes as text because one caller has no exact figure and passes "over 1048576".
        return QStringLiteral("the file is %1 bytes, more than the %2 bytes a configuration file may have.")
            .arg(size)
            .arg(MaxSize);
    };
    if (file.size() > MaxSize) {
        m_error = tooLarge(QString::number(file.size()));
        return false;
    }
    const QByteArray bytes = file.read(MaxSize + 1);
    if (bytes.size() > MaxSize) {
        m_error = tooLarge(QStringLiteral("over %1").arg(MaxSize));
        return false;
    }

    const TextCodec::ProfileText text = TextCodec::decodeProfile(bytes);
    for (int i = 0; i < text.lines.size(); ++i) {
        const TextCodec::ProfileText::Line &line = text.lines.at(i);
        // A comment that cannot be decoded is still a comment.
        if (!line.decoded && !isComment(line.text)) {
            m_error = QStringLiteral("line %1 cannot be decoded: it is not %2 text.")
                          .arg(i + 1)
                          .arg(encodingName(text.encoding));
            // Earlier lines have already been parsed into sections; this drops them.
            clear();
            return false;
        }
        parseLine(line.text);
    }
    return true;
}

void ProfileFile::parse(const QString &text)
{
    clear();
    // The test is <= so that a last line without a line feed is still taken. For "a\nb" (size 3)
    // the pieces start at 0 and 2, then from becomes 4 and the loop ends. A carriage return left
    // at a line's end goes when parseLine() trims it.
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        parseLine(text.mid(from, end - from));
        from = end + 1;
    }
}

void ProfileFile::parseLine(const QString &raw)
{
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
        return;
    if (line.startsWith(QLatin1Char('['))) {
        const int end = line.indexOf(QLatin1Char(']'));
        // "[ Main ] x" has its bracket at 7, so mid(1, 6) gives " Main ", trimmed to "Main"; what
        // follows the bracket is ignored. Without a closing bracket the rest of the line is the
        // name.
        const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
        // A repeated section header continues the first one.
        const QString folded = name.toCaseFolded();
        auto found = m_index.constFind(folded);
        if (found == m_index.constEnd()) {
            m_sections.append(Section{name, {}, {}});
            found = m_index.insert(folded, m_sections.size() - 1);
        }
        m_current = found.value();
        return;
    }
    const int eq = line.indexOf(QLatin1Char('='));
    // Dropped without an error: lines before the first section, lines without "=" and lines with
    // nothing before it. The first "=" divides, so "a=b=c" gives key "a" and value "b=c".
    if (m_current < 0 || eq <= 0)
        return;
    Section &current = m_sections[m_current];
    const QString key = line.left(eq).trimmed();
    const QString folded = key.toCaseFolded();
    if (current.keys.contains(folded))
        return;
    // The size before the append is the place the new entry will take.
    current.keys.insert(folded, current.entries.size());
    current.entries.append({key, line.mid(eq + 1).trimmed()});
}

const ProfileFile::Section *ProfileFile::find(const QString &section) const
{
    // The name asked for is folded but not trimmed, unlike names read from a file: " Main" does
    // not find "Main".
    const auto found = m_index.constFind(section.toCaseFolded());
    return found == m_index.constEnd() ? nullptr : &m_sections.at(found.value());
}

bool ProfileFile::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

ProfileFile::Entries ProfileFile::section(const QString &section) const
{
    const Section *s = find(section);
    return s ? s->entries : Entries();
}

QString ProfileFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const Section *s = find(section);
    if (!s)
        return fallback;
    const auto found = s->keys.constFind(key.toCaseFolded());
    // The fallback is for a missing key; a key with nothing after its "=" gives an empty value
    // instead.
    return found == s->keys.constEnd() ? fallback : s->entries.at(found.value()).second;
}
