#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// A file in the Windows profile ("INI") format, read the way the Windows
// profile functions read it: section and key names without regard to case,
// lines starting with ';' are comments, a value runs raw to the end of its
// line (only the white space around it is dropped; commas, quotes and
// backslashes mean nothing), and the first of two equal keys wins.
// Reading takes time in proportion to the file's size, and a file larger
// than MaxSize is refused without being read.
class ProfileFile
{
public:
    using Entries = QList<QPair<QString, QString>>;

    // Real configuration files are a few kilobytes.
    static constexpr qint64 MaxSize = 1024 * 1024;

    // Returns false when the file cannot be read, is larger than MaxSize or
    // has a line that is not a comment and cannot be decoded; error() says
    // why. Nothing of such a file is kept.
    bool load(const QString &path);
    void parse(const QString &text);

    QString path() const { return m_path; }
    QString error() const { return m_error; }

    bool hasSection(const QString &section) const;
    // The section's keys and values in file order, without duplicates.
    Entries section(const QString &section) const;
    QString value(const QString &section, const QString &key, const QString &fallback = QString()) const;

private:
    struct Section
    {
        QString name;
        Entries entries;
        // Case-folded key -> its place in entries.
        QHash<QString, int> keys;
    };
    void clear();
    void parseLine(const QString &raw);
    const Section *find(const QString &section) const;

    QString m_path;
    QString m_error;
    QList<Section> m_sections;
    // Case-folded section name -> its place in m_sections.
    QHash<QString, int> m_index;
    int m_current = -1;
};
