#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <QtGlobal>

// An amount held as the exact decimal the database wrote or the user
// typed: the sum of a NUMERIC(18,2) column reaches 92,233,720,368,547,758.07,
// which a double cannot hold to the cent. Charts, shares and sorting take
// toDouble(); what the reader sees and copies comes from the digits.
//
// A default-constructed amount is null: no amount at all, which is not 0.
class DecimalAmount
{
public:
    DecimalAmount() = default;

    // `units` in steps of 10^-scale: (12345, 2) is 123.45. A scale outside
    // 0..18 gives a null amount.
    static DecimalAmount fromUnits(qint64 units, int scale);
    // The shortest decimal that reads back as `value`; null when it is not
    // finite.
    static DecimalAmount fromDouble(double value);
    // Text as the database writes a number ("-1234.50", "1.000e+308") or a
    // user types it, in C notation or with Taiwanese thousands separators
    // ("1,234.50"); blanks around it are ignored. False for anything else,
    // and for a number whose double would not be finite.
    static bool parse(const QString &text, DecimalAmount *amount);
    // The same for a sum as the database gives it: null or empty text (no
    // entries) is 0, text that is not a number is null.
    static DecimalAmount fromSumText(const QString &text);

    bool isNull() const { return m_null; }
    double toDouble() const { return m_value; }
    bool isNegative() const { return m_negative; }

    // The digits with `point` before the decimals and, if not null,
    // `group` between thousands; at least `minDecimals` decimals, more
    // where the amount has them. Empty for a null amount.
    QString toString(QChar point = QLatin1Char('.'), QChar group = QChar(), int minDecimals = 2) const;

    // Exact comparison: the same number however it was written.
    bool operator==(const DecimalAmount &other) const;
    bool operator!=(const DecimalAmount &other) const { return !(*this == other); }

    // Held in a QVariant that converts to double and to text (Qt's own
    // toDouble() and toString()); use this rather than QVariant::fromValue.
    QVariant toVariant() const;

private:
    bool m_null = true;
    bool m_negative = false;
    // Integer digits without leading zeros ("" for 0), decimals without
    // trailing zeros.
    QByteArray m_integer;
    QByteArray m_fraction;
    double m_value = 0;
};

Q_DECLARE_METATYPE(DecimalAmount)
