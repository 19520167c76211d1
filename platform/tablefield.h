#pragma once

#include <QString>
#include <QVariant>

// One field of a MemoryTable: a name, a type and, for text, a size in Big5
// bytes (the host's code page), with the check a value passes before the
// table stores it.
struct TableField
{
    enum class Type { String, Float };

    QString name;
    Type type = Type::String;
    int size = 0; // bytes, for String fields

    // The value as the field holds it: null for no value (also blank text
    // for a number), a double for Float (from a number, or from text in C
    // or Taiwanese notation), the text for String. False, with the reason
    // in `error`, for text Big5 cannot encode or that takes more than
    // `size` bytes, and for text that is not a number.
    bool convert(const QVariant &value, QVariant *stored, QString *error) const;
};
