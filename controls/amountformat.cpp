#include "amountformat.h"

#include <QLocale>

QString formatAmount(double amount)
{
    return QLocale(QLocale::Chinese, QLocale::Taiwan).toString(amount, 'f', 2);
}
