// Time and peak memory of reading one configuration file, one case per
// process so that the peak belongs to that case alone.
//
//   velmora-config-bench keys N          one section of N keys
//   velmora-config-bench sections N      N sections of one key each
//   velmora-config-bench comments BYTES  a file of comment lines only
//   velmora-config-bench big5 N          one section of N keys in Big5
//
// It writes the file into a temporary folder, loads it once with
// ProfileFile and prints the load time, whether it was read, and the
// process's peak resident memory (VmHWM) before and after.
#include "profilefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Peak resident memory in KiB, from /proc (Linux only; 0 elsewhere).
qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

bool writeCase(QFile *file, const QString &kind, qint64 n)
{
    if (!file->open(QIODevice::WriteOnly))
        return false;
    if (kind == QLatin1String("keys")) {
        file->write("[Quandor]\r\n");
        for (qint64 i = 0; i < n; ++i)
            file->write(QByteArray("K") + QByteArray::number(i) + "=1\n");
    } else if (kind == QLatin1String("sections")) {
        for (qint64 i = 0; i < n; ++i)
            file->write(QByteArray("[S") + QByteArray::number(i) + "]\r\nKey=value\r\n");
    } else if (kind == QLatin1String("big5")) {
        // "K<n>=總帳" in Big5: no line is UTF-8, each goes to the Big5 decoder.
        file->write("[Quandor]\r\n");
        for (qint64 i = 0; i < n; ++i)
            file->write(QByteArray("K") + QByteArray::number(i) + "=\xC1\x60\xB1\x62\n");
    } else if (kind == QLatin1String("comments")) {
        const QByteArray line = "; " + QByteArray(76, 'c') + "\r\n";
        for (qint64 written = 0; written < n; written += line.size())
            file->write(line);
    } else {
        return false;
    }
    file->close();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: velmora-config-bench keys|sections|comments|big5 N\n");
        return 2;
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("dbxconnections.ini")));
    if (!writeCase(&file, args.at(1), args.at(2).toLongLong())) {
        std::fprintf(stderr, "cannot write the case %s\n", qPrintable(args.at(1)));
        return 2;
    }
    const qint64 before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    ProfileFile profile;
    const bool loaded = profile.load(file.fileName());
    const qint64 elapsed = timer.nsecsElapsed();
    std::printf("%s %s: %lld bytes, %s in %.3f ms, peak memory %lld KiB before, %lld KiB after%s%s\n",
                qPrintable(args.at(1)), qPrintable(args.at(2)), static_cast<long long>(file.size()),
                loaded ? "read" : "refused", elapsed / 1e6, static_cast<long long>(before),
                static_cast<long long>(peakKiB()), loaded ? "" : ": ", loaded ? "" : qPrintable(profile.error()));
    return 0;
}
