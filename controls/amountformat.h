#pragma once

#include "decimalamount.h"

#include <QString>

// An amount as the grid, the charts and screen readers show it: Taiwanese
// thousands separators and two decimals, never an exponent.
QString formatAmount(double amount);
// The same for an exact amount, digit for digit: two decimals, or more
// where the amount has them; empty for no amount.
QString formatAmount(const DecimalAmount &amount);
