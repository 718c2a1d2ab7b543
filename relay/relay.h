#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sdelka::testing {

// A TCP relay between the program and a PostgreSQL server, for the tests and the benchmarks: it
// counts request–response turns and stands in for a slow link or one that went dead.
class Relay {
public:
    // Listens on 127.0.0.1 at a free port and forwards every accepted connection to the server's
    // Unix socket at `unixSocketPath` (e.g. "<socketdir>/.s.PGSQL.5432"). Starts its thread.
    // Throws std::system_error when it cannot listen.
    explicit Relay(std::string unixSocketPath);
    // Stops the thread and closes every connection.
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    int port() const { return port_; }

    // Holds every chunk for this long before passing it on, half in each direction, so a request
    // and its answer take `roundTrip` more than they would directly. Order kept.
    void setDelay(std::chrono::milliseconds roundTrip);

    // Turns counted so far over all connections: a turn is one request–response exchange,
    // counted when data starts flowing from the server to the client after the client has sent
    // data since the server last spoke (a pipeline of several statements answered together is
    // one turn; the server's unsolicited messages before any request are not a turn).
    long long turns() const { return turns_; }
    void resetTurns() { turns_ = 0; }

    // While silent, every connection stays open and is read, but nothing is passed on in either
    // direction (a link that went dead without closing). Data read or held while silent is
    // dropped for good: turning silence off does not revive it, so that connection is unusable.
    void setSilent(bool silent) { silent_ = silent; }

    // Closes every connection in both directions at once (a server or link that went away).
    // Returns once they are closed.
    void dropConnections();

private:
    struct Pair;

    void run();
    void wake();
    void acceptAll();

    std::string socketPath_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;

    std::atomic<long long> halfDelayUs_{0};
    std::atomic<bool> silent_{false};
    std::atomic<bool> stop_{false};
    std::atomic<long long> turns_{0};

    // dropConnections() waits until the relay's thread has served its request.
    std::mutex dropMutex_;
    std::condition_variable dropped_;
    unsigned long dropRequested_ = 0;
    unsigned long dropDone_ = 0;

    std::vector<std::unique_ptr<Pair>> pairs_; // the relay's thread only
    std::thread thread_;
};

} // namespace sdelka::testing
