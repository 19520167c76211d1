#pragma once

#include "memorytable.h"

#include <QList>

// The amount (RAMT, field 2) of every row of the category table, in order;
// an empty amount reads 0.
inline QList<double> amounts(const MemoryTable *table)
{
    QList<double> values;
    for (int row = 0; row < table->rowCount(); ++row)
        values << table->data(table->index(row, 2), Qt::EditRole).toDouble();
    return values;
}
