/*
 * Keeps rows of cells beside two field lists: the declared one, and the one in force, which is
 * replaced by the declared one on creation. Cell access checks its position against the rows and
 * the fields in force. Single values are converted by their field before they are written, while
 * whole rows are put back unconverted.
 */
#include "tablerows.h"

#include <QCoreApplication>

namespace {

// The table's messages, under the table's name.
QString tr(const char *text)
{
    return QCoreApplication::translate("MemoryTable", text);
}

} // namespace

void TableRows::addFieldDef(const QString &name, TableField::Type type, int size)
{
    m_fieldDefs.append(TableField{name, type, size});
}

void TableRows::addIndexDef(const QString &name, const QString &fields)
{
    m_indexDefs.append(IndexDef{name, fields});
}

void TableRows::create()
{
    // A field declared later stays without effect until the next create(), which also drops the
    // rows.
    m_fields = m_fieldDefs;
    m_rows.clear();
    m_active = true;
}

void TableRows::clear()
{
    m_rows.clear();
}

int TableRows::fieldIndex(const QString &name) const
{
    // Names are not checked for duplicates when declared, so the first match wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TableRows::insertRow(int row)
{
    if (!m_active || row < 0 || row > m_rows.size())
        return false;
    // One null per field in force, the width value() counts on when it indexes a row.
    m_rows.insert(row, Row(m_fields.size()));
    return true;
}

bool TableRows::removeRows(int row, int count)
{
    if (row < 0 || count < 1 || row + count > m_rows.size())
        return false;
    m_rows.remove(row, count);
    return true;
}

QVariant TableRows::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return QVariant();
    return m_rows.at(row).at(column);
}

// Nothing is converted here, so the row must already hold stored values, one for each field.
void TableRows::setRow(int row, const Row &values)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row] = values;
}

bool TableRows::validate(int column, const QVariant &value, QVariant *stored, QString *error) const
{
    if (column < 0 || column >= m_fields.size()) {
        *error = tr("Field %1 not found.").arg(column);
        return false;
    }
    return m_fields.at(column).convert(value, stored, error);
}

bool TableRows::setValue(int row, int column, const QVariant &value, QString *error)
{
    // Assumes the row is at fault; validate() overwrites the message when the column or the value
    // is.
    QString why = tr("Row %1 not found.").arg(row);
    QVariant stored;
    if (row >= 0 && row < m_rows.size() && validate(column, value, &stored, &why)) {
        m_rows[row][column] = stored;
        return true;
    }
    if (error)
        *error = why;
    return false;
}
