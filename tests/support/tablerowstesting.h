#pragma once

#include "tablerows.h"

#include <QStringList>

// Rows at the end of a created table, one a text, in its first field.
inline void appendTexts(TableRows *rows, const QStringList &texts)
{
    for (const QString &text : texts) {
        rows->insertRow(rows->rowCount());
        rows->setValue(rows->rowCount() - 1, 0, text);
    }
}

// The first field of every row, in order; a null reads empty.
inline QStringList firstFieldTexts(const TableRows &rows)
{
    QStringList texts;
    for (int row = 0; row < rows.rowCount(); ++row)
        texts << rows.value(row, 0).toString();
    return texts;
}
