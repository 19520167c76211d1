/*
 * Runs a Linux program from a Windows process under Wine and brings back its output and exit code.
 * run() writes a shell script into a temporary folder, starts /bin/sh on it and polls the folder
 * for the file rc, which says that the command has ended. unixPath() gives the shell its name for
 * that folder, while Qt goes on using the Windows name.
 */
#include "linuxcommand.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <windows.h>

#include <string>

namespace {

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

namespace LinuxCommand {

QString unixPath(const QString &path)
{
    using ToUnix = char *(__cdecl *)(const wchar_t *);
    // Wine's kernel32 has this function and Windows' own does not; there the lookup gives null and
    // the path is returned unchanged.
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return path;
    const QString native = QDir::toNativeSeparators(QDir(path).absolutePath());
    char *unix = toUnix(reinterpret_cast<const wchar_t *>(native.utf16()));
    if (!unix)
        return path;
    QString result = QString::fromUtf8(unix);
    // Wine allocates the name on the process heap, so it is freed there once it is copied into
    // result.
    HeapFree(GetProcessHeap(), 0, unix);
    // Wine names C: by its link, prefix/dosdevices/c:, which Firebird reads
    // as a drive in a database path; the link points to prefix/drive_c.
    result.replace(QStringLiteral("/dosdevices/c:/"), QStringLiteral("/drive_c/"));
    return result;
}

int run(const QString &program, const QStringList &arguments, const QStringList &environment, int timeoutMs,
        QByteArray *output)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *output = "cannot make a folder for the command";
        return -1;
    }
    const QString folder = unixPath(dir.path());
    // The environment a Windows process hands on is Windows' (PATH among
    // it): the command gets a plain one of its own.
    QString script = QStringLiteral("export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin\n");
    // Splits at the first '=' only: A=b=c becomes export A='b=c'.
    for (const QString &entry : environment)
        script += QStringLiteral("export %1=%2\n")
                      .arg(entry.section(QLatin1Char('='), 0, 0), shellQuoted(entry.section(QLatin1Char('='), 1)));
    // Whole seconds and at least one, because timeout takes 0 as no limit: 60000 gives 60, and 500
    // gives 1.
    QString command = QStringLiteral("timeout %1 %2").arg(qMax(1, timeoutMs / 1000)).arg(shellQuoted(program));
    for (const QString &argument : arguments)
        command += QLatin1Char(' ') + shellQuoted(argument);
    // rc is written under another name and then renamed, so once it appears it is complete, and so
    // is out. Input from /dev/null keeps a command from waiting for someone to type.
    script += QStringLiteral("%1 </dev/null >%2/out 2>&1\necho $? >%2/rc.tmp && mv %2/rc.tmp %2/rc\n")
                  .arg(command, shellQuoted(folder));
    QFile file(dir.filePath(QStringLiteral("run.sh")));
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0 || !file.flush()) {
        *output = file.errorString().toUtf8();
        return -1;
    }
    file.close();

    QString line = QStringLiteral("/bin/sh %1/run.sh").arg(folder);
    // CreateProcessW may change the command line in place, so it needs a writable buffer.
    std::wstring commandLine = line.toStdWString();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        *output = QByteArray("cannot start /bin/sh: error ") + QByteArray::number(quint32(GetLastError()));
        return -1;
    }
    // Closing the handles does not end the process; its result comes through the files.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The shell's own limit plus a margin for the shell itself.
    QDeadlineTimer deadline(timeoutMs + 5000);
    QFile rc(dir.filePath(QStringLiteral("rc")));
    while (!rc.exists() && !deadline.hasExpired())
        QThread::msleep(20);
    QFile out(dir.filePath(QStringLiteral("out")));
    *output = out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    if (!rc.open(QIODevice::ReadOnly))
        return -1;
    // toInt() gives 0 on failure, so without ok an rc that holds no number would pass for success.
    bool ok = false;
    const int code = rc.readAll().trimmed().toInt(&ok);
    return ok ? code : -1;
}

} // namespace LinuxCommand
