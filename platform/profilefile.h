#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A file in the Windows profile ("INI") format, read the way the Windows
// profile functions read it: section and key names without regard to case,
// lines starting with ';' are comments, a value runs raw to the end of its
// line (only the white space around it is dropped; commas, quotes and
// backslashes mean nothing), and the first of two equal keys wins.
class ProfileFile
{
public:
    using Entries = QList<QPair<QString, QString>>;

    // Returns false when the file cannot be read; error() says why.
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
    };
    int indexOf(const QString &section) const;
    const Section *find(const QString &section) const;

    QString m_path;
    QString m_error;
    QList<Section> m_sections;
};
