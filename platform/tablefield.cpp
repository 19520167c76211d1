/*
 * Turns whatever a caller hands in into the one form a table cell keeps, or refuses it with a
 * message. The conversion settles missing values first, then branches on the field's type, and the
 * numeric branches lean on two local parsers. A result is written only on success and a message
 * only on refusal, so a caller can keep its old value after a failure.
 */
#include "tablefield.h"

#include "decimalamount.h"
#include "textcodec.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

bool parseAmount(const QVariant &value, double *out)
{
    bool ok = false;
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        *out = value.toDouble(&ok);
        return ok;
    default:
        break;
    }
    // Text is tried in C notation first; the Taiwanese reading is asked only when that fails, and
    // its verdict then replaces the first one.
    const QString text = value.toString().trimmed();
    *out = QLocale::c().toDouble(text, &ok);
    if (!ok)
        *out = QLocale(QLocale::Chinese, QLocale::Taiwan).toDouble(text, &ok);
    return ok;
}

bool parseDecimal(const QVariant &value, DecimalAmount *out)
{
    if (value.userType() == qMetaTypeId<DecimalAmount>()) {
        *out = value.value<DecimalAmount>();
        return !out->isNull();
    }
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float) {
        *out = DecimalAmount::fromDouble(value.toDouble());
        return !out->isNull();
    }
    // Integers come this way too: 42 becomes the text "42" and is parsed digit for digit, without
    // passing through a double.
    return DecimalAmount::parse(value.toString(), out);
}

// The table's messages, under the table's name.
QString tr(const char *text)
{
    return QCoreApplication::translate("MemoryTable", text);
}

} // namespace

bool TableField::convert(const QVariant &value, QVariant *stored, QString *error) const
{
    const bool number = type == Type::Float || type == Type::Decimal;
    // Blank text means no value only for numbers: "  " in a Float field is stored as null, while a
    // String field keeps the two spaces.
    if (value.isNull() || (number && value.toString().trimmed().isEmpty())) {
        *stored = QVariant();
        return true;
    }
    if (type == Type::Float) {
        double amount = 0;
        if (!parseAmount(value, &amount)) {
            *error = tr("\"%1\" is not a number.").arg(value.toString());
            return false;
        }
        *stored = amount;
        return true;
    }
    if (type == Type::Decimal) {
        DecimalAmount amount;
        if (!parseDecimal(value, &amount)) {
            *error = tr("\"%1\" is not a number.").arg(value.toString());
            return false;
        }
        *stored = amount.toVariant();
        return true;
    }
    const QString text = value.toString();
    QByteArray bytes;
    if (!TextCodec::toBig5(text, &bytes)) {
        *error = tr("\"%1\" has characters that field %2 cannot hold (Big5).").arg(text, name);
        return false;
    }
    // The limit counts encoded bytes, not characters: with size 4, two Chinese characters of two
    // bytes each fit, and a third, making 6 bytes, is refused.
    if (bytes.size() > size) {
        *error = tr("\"%1\" is too long for field %2: at most %3 bytes in Big5.").arg(text, name).arg(size);
        return false;
    }
    *stored = text;
    return true;
}
