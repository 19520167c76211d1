#pragma once

#include <QString>
#include <QVariant>

// One field of a MemoryTable: a name, a type and, for text, a size in Big5
// bytes (the host's code page), with the check a value passes before the
// table stores it.
struct TableField
{
    // Decimal holds a DecimalAmount: the exact amount, for money.
    enum class Type { String, Float, Decimal };

    QString name;
    Type type = Type::String;
    int size = 0; // bytes, for String fields

    // The value as the field holds it: null for no value (also blank text
    // for a number), a double for Float (from a number, or from text in C
    // or Taiwanese notation), a DecimalAmount for Decimal (from the same,
    // digit for digit), the text for String. False, with the reason in
    // `error`, for text Big5 cannot encode or that takes more than `size`
    // bytes, and for text that is not a number.
    bool convert(const QVariant &value, QVariant *stored, QString *error) const;
};
