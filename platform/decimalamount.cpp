#include "decimalamount.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Beyond this many digits on either side of the point there is no double
// and no ledger amount; such text is refused rather than spelt out.
const int MostDigits = 400;

// The largest double to the 16 digits Firebird writes, rounded up.
const QByteArray LargestDouble = QByteArray("1797693134862316") + QByteArray(293, '0');

bool registerConversions()
{
    QMetaType::registerConverter<DecimalAmount, double>(&DecimalAmount::toDouble);
    QMetaType::registerConverter<DecimalAmount, QString>([](const DecimalAmount &amount) { return amount.toString(); });
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QMetaType::registerEqualsComparator<DecimalAmount>();
#endif
    return true;
}

QByteArray withoutLeadingZeros(const QByteArray &digits)
{
    int first = 0;
    while (first < digits.size() && digits.at(first) == '0')
        ++first;
    return digits.mid(first);
}

QByteArray withoutTrailingZeros(const QByteArray &digits)
{
    int end = digits.size();
    while (end > 0 && digits.at(end - 1) == '0')
        --end;
    return digits.left(end);
}

} // namespace

DecimalAmount DecimalAmount::fromUnits(qint64 units, int scale)
{
    DecimalAmount amount;
    if (scale < 0 || scale > 18)
        return amount;
    // The magnitude as unsigned, so that the most negative value has one.
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    QByteArray digits = QByteArray::number(magnitude);
    if (digits.size() <= scale)
        digits.prepend(QByteArray(scale - digits.size() + 1, '0'));
    const int point = digits.size() - scale;
    parse(QString::fromLatin1((units < 0 ? "-" : "") + digits.left(point) + '.' + digits.mid(point)), &amount);
    return amount;
}

DecimalAmount DecimalAmount::fromDouble(double value)
{
    DecimalAmount amount;
    if (std::isfinite(value))
        parse(QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest), &amount);
    return amount;
}

DecimalAmount DecimalAmount::fromSumText(const QString &text)
{
    DecimalAmount amount;
    if (text.isEmpty())
        return fromUnits(0, 0);
    parse(text, &amount);
    return amount;
}

bool DecimalAmount::parse(const QString &text, DecimalAmount *amount)
{
    // Sign, digits with an optional point, an optional exponent; or digits
    // grouped by commas in threes, as Taiwanese notation writes them.
    static const QRegularExpression plain(
        QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,6}))?$"));
    static const QRegularExpression grouped(QStringLiteral("^([+-]?)([0-9]{1,3}(?:,[0-9]{3})+)(?:\\.([0-9]*))?$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch match = plain.match(trimmed);
    if (!match.hasMatch())
        match = grouped.match(trimmed);
    if (!match.hasMatch())
        return false;
    const QByteArray integer = match.captured(2).remove(QLatin1Char(',')).toLatin1();
    const QByteArray fraction = match.captured(3).toLatin1();
    if (integer.isEmpty() && fraction.isEmpty())
        return false;
    const int exponent = match.captured(4).toInt();

    // The digits and where the point falls among them once the exponent
    // has moved it.
    QByteArray digits = withoutLeadingZeros(integer + fraction);
    const int point = integer.size() + exponent - (integer.size() + fraction.size() - digits.size());
    digits = withoutTrailingZeros(digits);
    if (point > MostDigits || int(digits.size()) - point > MostDigits)
        return false;

    DecimalAmount result;
    if (point <= 0) {
        result.m_fraction = QByteArray(-point, '0') + digits;
    } else if (point >= digits.size()) {
        result.m_integer = digits + QByteArray(point - digits.size(), '0');
    } else {
        result.m_integer = digits.left(point);
        result.m_fraction = digits.mid(point);
    }
    result.m_negative = match.captured(1) == QLatin1String("-") && !digits.isEmpty();
    result.m_null = false;
    bool ok = false;
    result.m_value = QLocale::c().toDouble(result.toString(), &ok);
    if (!ok || !std::isfinite(result.m_value)) {
        // The server writes a double to 16 digits, so the largest one
        // comes back a little beyond it: the double is then the largest.
        if (result.m_integer.size() != LargestDouble.size() || result.m_integer > LargestDouble)
            return false;
        result.m_value = result.m_negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    *amount = result;
    return true;
}

QString DecimalAmount::toString(QChar point, QChar group, int minDecimals) const
{
    if (m_null)
        return QString();
    QString integer = m_integer.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(m_integer);
    if (!group.isNull()) {
        for (int at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, group);
    }
    QString fraction = QString::fromLatin1(m_fraction);
    if (fraction.size() < minDecimals)
        fraction += QString(minDecimals - fraction.size(), QLatin1Char('0'));
    QString text = m_negative ? QStringLiteral("-") + integer : integer;
    if (!fraction.isEmpty())
        text += point + fraction;
    return text;
}

bool DecimalAmount::operator==(const DecimalAmount &other) const
{
    if (m_null || other.m_null)
        return m_null == other.m_null;
    return m_negative == other.m_negative && m_integer == other.m_integer && m_fraction == other.m_fraction;
}

QVariant DecimalAmount::toVariant() const
{
    static const bool registered = registerConversions();
    Q_UNUSED(registered);
    return QVariant::fromValue(*this);
}
