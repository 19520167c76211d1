#pragma once

#include <QString>

// An amount as the grid, the charts and screen readers show it: Taiwanese
// thousands separators and two decimals, never an exponent.
QString formatAmount(double amount);
