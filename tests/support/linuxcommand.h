#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Firebird's own programs for the tests (isql, the private server's
// script) run on the Linux side; a test program built for Windows runs
// under Wine. Wine starts a Unix program for CreateProcess but neither
// waits for it nor hands back its exit code: the command runs in a shell
// that writes its output and exit code to files, waited for here.
namespace LinuxCommand {

// Runs program with arguments (Linux paths) and environment entries
// "NAME=value"; the exit code, or -1 when it did not end within timeoutMs
// or could not start. Its standard output and error in *output.
int run(const QString &program, const QStringList &arguments, const QStringList &environment, int timeoutMs,
        QByteArray *output);

// The Linux path of a path of this process, as Wine maps it.
QString unixPath(const QString &path);

} // namespace LinuxCommand
