#pragma once

#include <atomic>
#include <thread>

// A TCP relay on 127.0.0.1 between a database client and a server on a
// loopback port. It counts the turns of the conversation: each time a
// client speaks after the server has answered (or for the first time) is
// one round trip. It can hold every chunk back for a fixed delay in each
// direction, the way a slow link does.
//
// It runs in a thread of its own, since the client it serves blocks the
// thread that calls it. It serves at most MaxConnections connections and
// stops by itself after MaxLifetimeSeconds.
class RoundTripProxy
{
public:
    static constexpr int MaxConnections = 32;
    static constexpr int MaxLifetimeSeconds = 600;

    explicit RoundTripProxy(int serverPort, int delayMs = 0);
    ~RoundTripProxy();
    RoundTripProxy(const RoundTripProxy &) = delete;
    RoundTripProxy &operator=(const RoundTripProxy &) = delete;

    // Starts listening on a free port of 127.0.0.1; false if it cannot.
    bool start();
    void stop();
    int port() const { return m_port; }

#ifdef _WIN32
    // Under Wine the relay is a program on the Linux side, asked for these.
    int roundTrips() const;
    void resetRoundTrips();
    int connections() const;
#else
    int roundTrips() const
    {
        return m_roundTrips.load();
    }
    void resetRoundTrips()
    {
        m_roundTrips = 0;
    }
    // Connections accepted so far.
    int connections() const
    {
        return m_connections.load();
    }
#endif

private:
    void run();

    int m_serverPort;
    int m_delayMs;
    int m_port = 0;
    int m_controlPort = 0;
    int m_listener = -1;
    int m_wakeUp[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_roundTrips{0};
    std::atomic<int> m_connections{0};
};
