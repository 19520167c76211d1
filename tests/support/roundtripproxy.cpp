/*
 * Relays TCP connections on the loopback address to a server, holds back what it reads by a fixed
 * delay in each direction, and counts round trips. start() opens the listener and a wake-up pipe
 * and starts a thread in run(), which polls the sockets, queues what it reads as chunks with a due
 * time and writes them on when that time comes. stop() sets the flag, wakes the thread and joins
 * it before it closes the descriptors.
 */
#include "roundtripproxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk
{
    // The time of reading plus the delay. As the delay is the same for each chunk, the queue is in
    // order of due time and looking at its front is enough.
    Clock::time_point due;
    std::string bytes;
};

// One direction of a relayed connection: what was read and waits for its
// time to be written on.
struct Direction
{
    int from = -1;
    int to = -1;
    std::deque<Chunk> pending;
    // Set once from has ended or failed: it is not read again, but what is pending still goes out.
    bool closed = false;
};

// Both directions use the same two sockets: up.from is down.to, and up.to is down.from.
struct Relay
{
    Direction up;   // client to server
    Direction down; // server to client
    // Whether the server spoke last; the client's next words start a turn.
    bool serverAnswered = true;
};

// TCP_NODELAY keeps the system from holding small writes back, which would add to the delay set
// for the proxy. Gives -1 when there is no socket to be had.
int loopbackSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

// The down direction names the same two descriptors, so closing those as well would close each
// twice.
void closeRelay(Relay &relay)
{
    ::close(relay.up.from);
    ::close(relay.up.to);
}

// Reads what `from` has; false when it closed or failed.
bool readInto(Direction &direction, int delayMs)
{
    char buffer[65536];
    const ssize_t n = ::read(direction.from, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    // With a delay of 20 ms each way, a request and its answer take at least 40 ms.
    direction.pending.push_back({Clock::now() + std::chrono::milliseconds(delayMs), std::string(buffer, size_t(n))});
    return true;
}

// Writes the chunks that are due; false when the other side is gone.
bool writeDue(Direction &direction)
{
    const auto now = Clock::now();
    while (!direction.pending.empty() && direction.pending.front().due <= now) {
        std::string &bytes = direction.pending.front().bytes;
        // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE would by
        // default end the test program.
        const ssize_t n = ::send(direction.to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0)
            return false;
        // What was not sent stays at the front of the queue and stays due, so later chunks cannot
        // overtake it.
        bytes.erase(0, size_t(n));
        if (!bytes.empty())
            return true; // the socket is full; poll says when to go on
        direction.pending.pop_front();
    }
    return true;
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

// Gives true at once when there is a thread already. One whose run() has ended still counts until
// stop() joins it, so a fresh start needs stop() first.
bool RoundTripProxy::start()
{
    if (m_thread.joinable())
        return true;
    m_listener = loopbackSocket();
    // Port 0 lets the system pick a free one; getsockname() reads it back for m_port.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::pipe2(m_wakeUp, O_CLOEXEC) != 0) {
        stop();
        return false;
    }
    m_port = ntohs(address.sin_port);
    // stop() leaves the flag set, so it is cleared before the new thread looks at it.
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

// The descriptors are closed only after the join, because run() polls them until then. Setting
// them to -1 lets a second call find nothing to close.
void RoundTripProxy::stop()
{
    m_stopping = true;
    if (m_wakeUp[1] >= 0) {
        const char byte = 0;
        (void)!::write(m_wakeUp[1], &byte, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    for (int *fd : {&m_listener, &m_wakeUp[0], &m_wakeUp[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void RoundTripProxy::run()
{
    // Ends the loop by itself if nobody calls stop(); the wait of at most a second below lets it
    // notice in time.
    const auto end = Clock::now() + std::chrono::seconds(MaxLifetimeSeconds);
    std::vector<Relay> relays;
    while (!m_stopping && Clock::now() < end) {
        // Wait for input, for room to write, or for the next chunk due.
        std::vector<pollfd> fds{{m_wakeUp[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        auto wait = std::chrono::milliseconds(1000);
        for (Relay &relay : relays) {
            for (Direction *d : {&relay.up, &relay.down}) {
                short events = d->closed ? 0 : POLLIN;
                if (!d->pending.empty()) {
                    // The cast below drops fractions of a millisecond, so one is added: 4.6 ms
                    // left gives 4 + 1 = 5, where 4 would wake the loop before the chunk is due.
                    const auto due = d->pending.front().due;
                    if (due <= Clock::now())
                        events |= POLLOUT;
                    else
                        wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now())
                                                  + std::chrono::milliseconds(1));
                }
                // A relay takes four entries in fixed order: up.from, up.to, down.from, down.to.
                // They follow the pipe and the listener, so relay 1 starts at 2 + 4 * 1 = 6, and
                // the loop below relies on that.
                fds.push_back({d->from, events, 0});
                fds.push_back({d->to, short(events & POLLOUT), 0});
            }
        }
        if (::poll(fds.data(), fds.size(), int(wait.count())) < 0)
            break;
        // The relays that fds describes, in order; one accepted below was not
        // polled, and one erased below shifts those after it.
        const size_t polled = relays.size();

        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int server = loopbackSocket();
                const sockaddr_in address = loopback(m_serverPort);
                // Nothing in this loop lowers m_connections when a relay ends, so the limit is on
                // connections relayed in all, not on those open at once.
                if (m_connections >= MaxConnections || server < 0
                    || ::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
                    ::close(client);
                    if (server >= 0)
                        ::close(server);
                } else {
                    ++m_connections;
                    Relay relay;
                    relay.up.from = client;
                    relay.up.to = server;
                    relay.down.from = server;
                    relay.down.to = client;
                    relays.push_back(relay);
                }
            }
        }

        // i walks relays while slot walks fds. When the first of two relays is erased, i stays 0
        // and slot becomes 1, so the second relay, now at index 0, still meets its own entries.
        for (size_t i = 0, slot = 0; slot < polled; ++slot) {
            Relay &relay = relays[i];
            const pollfd &upIn = fds[2 + 4 * slot];
            const pollfd &downIn = fds[2 + 4 * slot + 2];
            bool alive = true;
            if (!relay.up.closed && (upIn.revents & (POLLIN | POLLHUP | POLLERR))) {
                if (readInto(relay.up, m_delayMs)) {
                    // Counts a turn only at the client's first words after the server spoke: two
                    // reads in a row count once, while request, answer, request counts two.
                    if (relay.serverAnswered)
                        ++m_roundTrips;
                    relay.serverAnswered = false;
                } else {
                    relay.up.closed = true;
                }
            }
            if (!relay.down.closed && (downIn.revents & (POLLIN | POLLHUP | POLLERR))) {
                if (readInto(relay.down, m_delayMs))
                    relay.serverAnswered = true;
                else
                    relay.down.closed = true;
            }
            alive = writeDue(relay.up) && writeDue(relay.down);
            // A side that closed ends the relay once what it said is through.
            const bool drained = relay.up.pending.empty() && relay.down.pending.empty();
            // One closed side ends the whole relay, but only when both queues are empty, so a last
            // answer still waiting for its time goes out first. A failed write ends it at once.
            if (!alive || ((relay.up.closed || relay.down.closed) && drained)) {
                closeRelay(relay);
                relays.erase(relays.begin() + long(i));
                continue;
            }
            ++i;
        }
    }
    // Chunks still waiting at this point are dropped with their connections.
    for (Relay &relay : relays)
        closeRelay(relay);
}
