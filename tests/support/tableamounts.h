#pragma once

#include "memorytable.h"

#include <QList>
#include <QStringList>

// The amount (RAMT, field 2) of every row of the category table, in order;
// an empty amount reads 0.
inline QList<double> amounts(const MemoryTable *table)
{
    QList<double> values;
    for (int row = 0; row < table->rowCount(); ++row)
        values << table->data(table->index(row, 2), Qt::EditRole).toDouble();
    return values;
}

// The same as text, digit for digit ("10.00"), and an empty string for a
// row without an amount, which is not 0.
inline QStringList amountTexts(const MemoryTable *table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->data(table->index(row, 2), Qt::EditRole).toString();
    return texts;
}
