#include "profilefile.h"

#include "textcodec.h"

#include <QFile>

bool ProfileFile::load(const QString &path)
{
    m_path = path;
    m_sections.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    parse(TextCodec::decodeProfile(file.readAll()));
    return true;
}

void ProfileFile::parse(const QString &text)
{
    m_sections.clear();
    Section *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            int end = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            // A repeated section header continues the first one.
            int index = indexOf(name);
            if (index < 0) {
                m_sections.append(Section{name, {}});
                index = m_sections.size() - 1;
            }
            current = &m_sections[index];
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        bool known = false;
        for (const auto &entry : current->entries)
            known = known || entry.first.compare(key, Qt::CaseInsensitive) == 0;
        if (!known)
            current->entries.append({key, line.mid(eq + 1).trimmed()});
    }
}

int ProfileFile::indexOf(const QString &section) const
{
    for (int i = 0; i < m_sections.size(); ++i) {
        if (m_sections.at(i).name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const ProfileFile::Section *ProfileFile::find(const QString &section) const
{
    const int index = indexOf(section);
    return index < 0 ? nullptr : &m_sections.at(index);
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
    for (const auto &entry : this->section(section)) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return fallback;
}
