/*
 * Forwards the proxy's calls to a relay program on the Linux side over a local TCP control
 * connection. start() launches the program through a shell and learns two ports from its output:
 * the one database clients connect to and the one that takes commands. The counts live in that
 * program, so each read or reset opens a fresh connection and sends one line.
 */
#include "roundtripproxy.h"

#include "linuxcommand.h"

#include <QHostAddress>
#include <QTcpSocket>

// Under Wine the relay runs on the Linux side (roundtrip-relay, which
// scripts/test-windows.sh builds), between this process's client and the
// private server; this front starts it and asks it for its counts.

namespace {

// One command to the relay's control port; its answer, or empty.
QByteArray ask(int controlPort, const QByteArray &command)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(controlPort));
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write(command + '\n');
    // The relay leaves its command loop on "stop" without answering, so it is enough that the
    // bytes have gone out before the socket is destroyed.
    if (command == "stop") {
        socket.waitForBytesWritten(5000);
        return QByteArray();
    }
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    return answer.trimmed();
}

} // namespace

RoundTripProxy::RoundTripProxy(int serverPort, int delayMs)
    : m_serverPort(serverPort)
    , m_delayMs(delayMs)
{
}

RoundTripProxy::~RoundTripProxy()
{
    stop();
}

bool RoundTripProxy::start()
{
    QByteArray output;
    // The relay must outlive this shell, hence setsid and the redirected streams. The loop waits
    // up to 100 times 0.1 s for the ports to appear, well within the 30 s limit of the run.
    const QString script = QStringLiteral("ports=$(mktemp)\n"
                                          "setsid %1 %2 %3 >\"$ports\" 2>&1 </dev/null &\n"
                                          "for i in $(seq 100); do [ -s \"$ports\" ] && break; sleep 0.1; done\n"
                                          "cat \"$ports\"; rm -f \"$ports\"")
                               .arg(QStringLiteral(VELMORA_RELAY_PROGRAM))
                               .arg(m_serverPort)
                               .arg(m_delayMs);
    if (LinuxCommand::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}, 30000, &output) != 0)
        return false;
    const QList<QByteArray> numbers = output.trimmed().split(' ');
    if (numbers.size() != 2)
        return false;
    m_port = numbers.at(0).toInt();
    m_controlPort = numbers.at(1).toInt();
    return m_port > 0 && m_controlPort > 0;
}

void RoundTripProxy::stop()
{
    if (m_controlPort > 0)
        ask(m_controlPort, "stop");
    // With 0 here a second stop(), such as the destructor's after an explicit one, sends nothing.
    m_controlPort = 0;
}

int RoundTripProxy::roundTrips() const
{
    return ask(m_controlPort, "count").split(' ').value(0).toInt();
}

void RoundTripProxy::resetRoundTrips()
{
    ask(m_controlPort, "reset");
}

int RoundTripProxy::connections() const
{
    return ask(m_controlPort, "count").split(' ').value(1).toInt();
}

void RoundTripProxy::run() {}
