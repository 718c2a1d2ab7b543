#include "relay/relay.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sdelka::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A reader stops being read while this much waits for its peer, so a slow peer slows the
// sender down as a real link would, instead of filling memory.
constexpr std::size_t maxQueued = 4 << 20;

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

struct Chunk {
    Clock::time_point due;
    std::string bytes;
    std::size_t sent = 0;
};

// One direction of a connection: what was read from `from` and waits to be written to `to`.
struct Flow {
    int* from;
    int* to;
    std::deque<Chunk> queue;
    std::size_t queued = 0;

    bool dueAt(Clock::time_point now) const { return !queue.empty() && queue.front().due <= now; }

    // Writes what is due; false when the peer is gone.
    bool flush(Clock::time_point now) {
        while (dueAt(now)) {
            Chunk& c = queue.front();
            const ssize_t n =
                ::send(*to, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL);
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            c.sent += static_cast<std::size_t>(n);
            if (c.sent < c.bytes.size())
                return true; // the socket is full: wait for POLLOUT
            queued -= c.bytes.size();
            queue.pop_front();
        }
        return true;
    }

    void clear() {
        queue.clear();
        queued = 0;
    }
};

} // namespace

struct Relay::Pair {
    int client = -1;
    int server = -1;
    Flow up{&client, &server, {}, 0};
    Flow down{&server, &client, {}, 0};
    bool clientSpoke = false; // since the server last spoke
    bool closing = false;     // an end closed: flush what is held, then close both
    bool dead = false;        // close now

    ~Pair() {
        closeFd(client);
        closeFd(server);
    }
};

Relay::Relay(std::string unixSocketPath) : socketPath_(std::move(unixSocketPath)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        fail("relay socket");
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 ||
        ::listen(listener_, 128) < 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) < 0) {
        const int error = errno;
        closeFd(listener_);
        errno = error;
        fail("relay listen");
    }
    port_ = ntohs(addr.sin_port);
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) < 0) {
        closeFd(listener_);
        fail("relay pipe");
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    thread_ = std::thread([this] { run(); });
}

Relay::~Relay() {
    stop_ = true;
    wake();
    thread_.join();
    pairs_.clear();
    closeFd(listener_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

void Relay::setDelay(std::chrono::milliseconds roundTrip) {
    halfDelayUs_ = std::chrono::duration_cast<std::chrono::microseconds>(roundTrip).count() / 2;
    wake(); // chunks already held keep their release time; only the poll timeout may change
}

void Relay::dropConnections() {
    std::unique_lock lock(dropMutex_);
    const unsigned long ticket = ++dropRequested_;
    wake();
    dropped_.wait(lock, [&] { return dropDone_ >= ticket; });
}

void Relay::wake() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1); // a full pipe wakes anyway
}

void Relay::acceptAll() {
    for (;;) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;
        // Without it small messages wait for the peer's delayed acknowledgement and every turn
        // would look tens of milliseconds slower than it is.
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto pair = std::make_unique<Pair>();
        pair->client = client;
        pair->server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socketPath_.c_str(), sizeof addr.sun_path - 1);
        // A local connect completes at once, so it is made blocking; a refused one closes the
        // client as an unreachable server would.
        if (pair->server < 0 ||
            ::connect(pair->server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0)
            continue;
        ::fcntl(pair->server, F_SETFL, ::fcntl(pair->server, F_GETFL) | O_NONBLOCK);
        pairs_.push_back(std::move(pair));
    }
}

void Relay::run() {
    std::vector<pollfd> fds;
    std::string buffer(64 * 1024, '\0');
    while (!stop_) {
        {
            std::lock_guard lock(dropMutex_);
            if (dropDone_ < dropRequested_) {
                pairs_.clear(); // closes both ends of each
                dropDone_ = dropRequested_;
                dropped_.notify_all();
            }
        }

        const bool silent = silent_;
        auto now = Clock::now();
        std::optional<Clock::time_point> next;
        for (auto& p : pairs_) {
            for (Flow* f : {&p->up, &p->down}) {
                if (silent)
                    f->clear();
                else if (!f->flush(now))
                    p->dead = true;
                if (!f->queue.empty() && !f->dueAt(now))
                    next = std::min(next.value_or(f->queue.front().due), f->queue.front().due);
            }
            if (p->closing && p->up.queue.empty() && p->down.queue.empty())
                p->dead = true;
        }
        std::erase_if(pairs_, [](const auto& p) { return p->dead; });

        fds.assign({{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}});
        for (auto& p : pairs_) {
            for (int* fd : {&p->client, &p->server}) {
                short events = 0;
                for (Flow* f : {&p->up, &p->down}) {
                    if (f->from == fd && !p->closing && f->queued < maxQueued)
                        events |= POLLIN;
                    if (f->to == fd && f->dueAt(now))
                        events |= POLLOUT;
                }
                // An end with nothing asked of it is left out: a hung-up socket would otherwise
                // wake the poll over and over while the other direction waits for its release.
                fds.push_back({events ? *fd : -1, events, 0});
            }
        }
        int timeout = -1;
        if (next) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
            timeout = static_cast<int>(std::max<long long>(wait.count(), 0));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;

        if (fds[0].revents) {
            char drain[256];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }

        now = Clock::now();
        const auto halfDelay = std::chrono::microseconds(halfDelayUs_.load());
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            Pair& p = *pairs_[i];
            for (Flow* f : {&p.up, &p.down}) {
                const pollfd& pfd = fds[2 + 2 * i + (f == &p.up ? 0 : 1)];
                if (!(pfd.events & POLLIN) || !(pfd.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(*f->from, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                        p.closing = true;
                    continue;
                }
                // Silence drops what it reads, and a dropped request or answer is no turn.
                if (silent_)
                    continue;
                if (f == &p.up) {
                    p.clientSpoke = true;
                } else if (p.clientSpoke) {
                    ++turns_;
                    p.clientSpoke = false;
                }
                // Never before the chunk ahead of it, even when the delay was just shortened.
                Clock::time_point due = now + halfDelay;
                if (!f->queue.empty())
                    due = std::max(due, f->queue.back().due);
                f->queue.push_back({due, std::string(buffer.data(), static_cast<std::size_t>(n))});
                f->queued += static_cast<std::size_t>(n);
            }
        }
        if (fds[1].revents)
            acceptAll();
    }
    pairs_.clear();
}

} // namespace sdelka::testing
