/*
 * Turns amounts into text with the separators of the Taiwanese locale, whatever the system's own
 * locale is.
 */
#include "amountformat.h"

#include <QLocale>

QString formatAmount(double amount)
{
    return QLocale(QLocale::Chinese, QLocale::Taiwan).toString(amount, 'f', 2);
}

QString formatAmount(const DecimalAmount &amount)
{
    const QLocale taiwan(QLocale::Chinese, QLocale::Taiwan);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 returns separators as strings, but single characters are passed on, so one of another
    // length is replaced by '.' or ','.
    const QString point = taiwan.decimalPoint();
    const QString group = taiwan.groupSeparator();
    return amount.toString(point.size() == 1 ? point.at(0) : QLatin1Char('.'),
                           group.size() == 1 ? group.at(0) : QLatin1Char(','));
#else
    return amount.toString(taiwan.decimalPoint(), taiwan.groupSeparator());
#endif
}
