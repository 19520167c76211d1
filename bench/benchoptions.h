#pragma once

#include <QElapsedTimer>
#include <QString>

// What both benchmark programs share: their options and small helpers.
namespace Bench {

struct Options
{
    QString mode;
    int runs = 9;
    int cycles = 50;
    int queriesPerDialog = 2;
    bool plain = true;
    int lastMonth = 2025 * 12 + 11; // months since year 0
    int delayMs = -1;               // no relay
    QString tag;
};

// Stops the program with the message.
[[noreturn]] void fail(const QString &message);
// "YYYY" and "MM" of a month counted from year 0.
QString year(int month);
QString monthText(int month);
// The options after the mode; `modes` are the ones this program runs.
Options parse(int argc, char **argv, const QStringList &modes);
double residentMegabytes();
double milliseconds(const QElapsedTimer &timer);

} // namespace Bench
