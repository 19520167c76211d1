/*
 * Turns a benchmark's command line into Options and holds the month, memory and time helpers that
 * its runs share. A month travels as one number, year * 12 + month - 1, so a caller steps back by
 * plain subtraction, and year() and monthText() split it again. Bad input that parse() detects
 * ends the process through fail(), so parse() returns only options that passed its checks.
 */
#include "benchoptions.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace Bench {

void fail(const QString &message)
{
    std::fprintf(stderr, "velmora-bench: %s\n", qPrintable(message));
    std::exit(1);
}

QString year(int month)
{
    // 24311 / 12 gives 2025; a shorter year is padded with zeros to four digits.
    return QStringLiteral("%1").arg(month / 12, 4, 10, QLatin1Char('0'));
}
QString monthText(int month)
{
    // The remainder runs from 0 to 11, hence the + 1: 24311 % 12 is 11, printed as 12.
    return QStringLiteral("%1").arg(month % 12 + 1, 2, 10, QLatin1Char('0'));
}

Options parse(int argc, char **argv, const QStringList &modes)
{
    Options options;
    if (argc < 2)
        fail(QStringLiteral("usage: %1 %2 [--runs R] [--cycles C] [--last YYYY/MM] [--tag TEXT]")
                 .arg(QString::fromLocal8Bit(argv[0]), modes.join(QLatin1Char('|'))));
    options.mode = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i + 1 < argc; i += 2) {
        const QString key = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (key == QLatin1String("--runs"))
            options.runs = value.toInt();
        else if (key == QLatin1String("--cycles"))
            options.cycles = value.toInt();
        else if (key == QLatin1String("--queries"))
            options.queriesPerDialog = value.toInt();
        else if (key == QLatin1String("--plain") && (value == QLatin1String("yes") || value == QLatin1String("no")))
            options.plain = value == QLatin1String("yes");
        else if (key == QLatin1String("--delay"))
            options.delayMs = value.toInt();
        else if (key == QLatin1String("--tag"))
            options.tag = value;
        else if (key == QLatin1String("--last") && value.size() == 7 && value.at(4) == QLatin1Char('/'))
            options.lastMonth = value.left(4).toInt() * 12 + value.mid(5).toInt() - 1;
        else
            fail(QStringLiteral("bad option %1 %2").arg(key, value));
    }
    // toInt() gives 0 for text that is not a number, so such a count is refused here too.
    if (options.runs < 1 || options.cycles < 1)
        fail(QStringLiteral("--runs and --cycles must be at least 1"));
    if (!modes.contains(options.mode))
        fail(QStringLiteral("unknown mode %1").arg(options.mode));
    return options;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel gives this figure in kB, so a line with 20480 kB returns 20.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

double milliseconds(const QElapsedTimer &timer)
{
    // Counting in nanoseconds keeps the fraction that whole milliseconds would drop.
    return timer.nsecsElapsed() / 1e6;
}

// The connection's entry with its server address replaced by the relay's.
} // namespace Bench
