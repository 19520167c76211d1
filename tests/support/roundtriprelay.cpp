// The round-trip relay as a program of its own, for test programs that run
// under Wine and so cannot hold the POSIX relay in their own process:
//   roundtrip-relay SERVER_PORT [DELAY_MS]
// prints "RELAY_PORT CONTROL_PORT" and serves, on 127.0.0.1:CONTROL_PORT, one
// command a line: "count" answers "ROUND_TRIPS CONNECTIONS", "reset" sets the
// round trips to 0 and answers "0", "stop" ends the program. It ends by
// itself when the relay's lifetime is up.
#include "roundtripproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Answers the commands of one control connection until it closes; false
// once told to stop.
bool serve(int client, RoundTripProxy &proxy)
{
    std::string line;
    char c;
    while (::read(client, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        std::string answer;
        if (line == "count") {
            answer = std::to_string(proxy.roundTrips()) + ' ' + std::to_string(proxy.connections());
        } else if (line == "reset") {
            proxy.resetRoundTrips();
            answer = "0";
        } else if (line == "stop") {
            return false;
        } else {
            answer = "?";
        }
        answer += '\n';
        if (::write(client, answer.data(), answer.size()) != ssize_t(answer.size()))
            return true;
        line.clear();
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: roundtrip-relay SERVER_PORT [DELAY_MS]\n");
        return 2;
    }
    RoundTripProxy proxy(std::atoi(argv[1]), argc > 2 ? std::atoi(argv[2]) : 0);
    if (!proxy.start())
        return 1;

    const int control = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (control < 0 || ::bind(control, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(control, 4) != 0 || ::getsockname(control, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 1;
    std::printf("%d %d\n", proxy.port(), int(ntohs(address.sin_port)));
    std::fflush(stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(RoundTripProxy::MaxLifetimeSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd waiting{control, POLLIN, 0};
        if (::poll(&waiting, 1, int(left.count())) <= 0)
            continue;
        const int client = ::accept(control, nullptr, nullptr);
        if (client < 0)
            continue;
        const bool more = serve(client, proxy);
        ::close(client);
        if (!more)
            break;
    }
    ::close(control);
    proxy.stop();
    return 0;
}
