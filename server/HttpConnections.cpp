#include "server/HttpConnections.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qvserver {
namespace {

// The listening socket is a protected member; a pointer to it formed in a derived class
// reads it from any server.
struct ListenSocket : httplib::Server {
    static socket_t of(httplib::Server& http) { return (http.*(&ListenSocket::svr_sock_)).load(); }
};

}  // namespace

// Outside the anonymous namespace, as ConnectionLoop holds one.
// Up to `limit` workers, each started only when a job finds no worker idle: most servers
// (a test's, a walk's) serve a handful of connections, and starting the whole pool at every
// start cost more than the requests.
class GrowingThreadPool : public httplib::TaskQueue {
  public:
    explicit GrowingThreadPool(std::size_t limit) : limit_(limit) {}
    ~GrowingThreadPool() override = default;

    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(fn));
            if (!stopping_ && idle_ < jobs_.size() && workers_.size() < limit_)
                workers_.emplace_back([this] { work(); });
        }
        wake_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        // No worker starts once stopping, so the list no longer grows.
        for (auto& worker : workers_) worker.join();
    }

  private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            if (jobs_.empty()) return;  // stopping, and nothing left to do
            auto fn = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

namespace {

using SteadyClock = std::chrono::steady_clock;

// A head longer than this is refused.
constexpr std::size_t kMaxHead = 64 * 1024;
// Room for the size lines of a chunked body read up to its limit.
constexpr std::size_t kChunkFraming = 4 * 1024;
constexpr int kWriteTimeoutMs = 5000;
constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

bool sameNameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The end of a chunked body starting at from, or npos while it has not all arrived; a
// malformed size sets bad.
std::size_t chunkedEnd(std::string_view buffer, std::size_t from, bool* bad) {
    std::size_t at = from;
    for (;;) {
        const std::size_t line = buffer.find("\r\n", at);
        if (line == std::string_view::npos) return std::string_view::npos;
        std::string_view size = buffer.substr(at, line - at);
        size = trimmed(size.substr(0, size.find(';')));
        std::size_t length = 0;
        const char* first = size.data();
        auto [end, ec] = std::from_chars(first, first + size.size(), length, 16);
        if (size.empty() || ec != std::errc() || end != first + size.size() ||
            length > buffer.size()) {
            *bad = true;
            return std::string_view::npos;
        }
        at = line + 2;
        if (length == 0) {
            // Trailer lines up to an empty one.
            for (;;) {
                const std::size_t next = buffer.find("\r\n", at);
                if (next == std::string_view::npos) return std::string_view::npos;
                if (next == at) return next + 2;
                at = next + 2;
            }
        }
        if (buffer.size() < at + length + 2) return std::string_view::npos;
        at += length + 2;
    }
}

// A request's head at the start of buffer, once all of it is in.
struct ParsedHead {
    enum class State { Partial, Ready, Bad } state = State::Partial;
    RequestHead head;  // views into buffer
    std::size_t bodyStart = 0;
    bool expectsContinue = false;
    // Its "Expect: 100-continue" line, the line break included.
    std::size_t expectAt = 0, expectSize = 0;
};

ParsedHead parseHead(std::string_view buffer) {
    ParsedHead parsed;
    const std::size_t headEnd = buffer.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) {
        if (buffer.size() > kMaxHead) parsed.state = ParsedHead::State::Bad;
        return parsed;
    }
    parsed.state = ParsedHead::State::Bad;
    if (headEnd > kMaxHead) return parsed;
    RequestHead& head = parsed.head;
    const std::size_t firstEnd = buffer.find("\r\n");
    const std::string_view first = buffer.substr(0, firstEnd);
    const std::size_t space = first.find(' ');
    const std::size_t secondSpace = first.find(' ', space + 1);
    if (space == 0 || space == std::string_view::npos || secondSpace == std::string_view::npos)
        return parsed;
    head.method = first.substr(0, space);
    head.target = first.substr(space + 1, secondSpace - space - 1);
    head.path = head.target.substr(0, head.target.find('?'));
    std::optional<std::size_t> length;
    std::size_t at = firstEnd + 2;
    while (at < headEnd + 2) {
        const std::size_t lineEnd = buffer.find("\r\n", at);
        const std::string_view line = buffer.substr(at, lineEnd - at);
        const std::size_t lineAt = at;
        at = lineEnd + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        head.headers.emplace_back(name, value);
        if (sameNameNoCase(name, "Content-Length")) {
            std::size_t n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() ||
                (length && *length != n)) {
                return parsed;
            }
            length = n;
        } else if (sameNameNoCase(name, "Transfer-Encoding")) {
            head.chunked = head.chunked || value.find("chunked") != std::string_view::npos;
        } else if (sameNameNoCase(name, "Expect") && sameNameNoCase(value, "100-continue")) {
            parsed.expectsContinue = true;
            parsed.expectAt = lineAt;
            parsed.expectSize = at - lineAt;
        }
    }
    head.bodyLength = head.chunked ? 0 : length.value_or(0);
    parsed.bodyStart = headEnd + 4;
    parsed.state = ParsedHead::State::Ready;
    return parsed;
}

// One read or write over a connection, plain or TLS, on its non-blocking socket: bytes moved
// (> 0), or 0 with why it stopped.
enum class Stop { None, WantRead, WantWrite, Ended };

// Reads into buffer, or (writing) sends from it.
ssize_t moveSome(int fd, SSL* ssl, char* buffer, std::size_t size, bool writing, Stop* why) {
    *why = Stop::None;
    const Stop wants = writing ? Stop::WantWrite : Stop::WantRead;
    if (!ssl) {
        for (;;) {
            const ssize_t n =
                writing ? ::send(fd, buffer, size, MSG_NOSIGNAL) : ::recv(fd, buffer, size, 0);
            if (n > 0) return n;
            if (n < 0 && errno == EINTR) continue;
            *why = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? wants : Stop::Ended;
            return 0;
        }
    }
    ERR_clear_error();
    // Without partial writes a TLS write is whole or retried with the same bytes.
    const int length = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
    const int n = writing ? SSL_write(ssl, buffer, length) : SSL_read(ssl, buffer, length);
    if (n > 0) return n;
    const int error = SSL_get_error(ssl, n);
    *why = error == SSL_ERROR_WANT_READ    ? Stop::WantRead
           : error == SSL_ERROR_WANT_WRITE ? Stop::WantWrite
                                           : Stop::Ended;
    return 0;
}

ssize_t readSome(int fd, SSL* ssl, char* buffer, std::size_t size, Stop* why) {
    return moveSome(fd, ssl, buffer, size, false, why);
}

ssize_t writeSome(int fd, SSL* ssl, const char* bytes, std::size_t size, Stop* why) {
    // Only read from when writing.
    return moveSome(fd, ssl, const_cast<char*>(bytes), size, true, why);
}

// Waits for the socket to be ready as why asks, until deadline; false when it is not.
bool waitFor(int fd, Stop why, int timeoutMs) {
    pollfd p{fd, static_cast<short>(why == Stop::WantWrite ? POLLOUT : POLLIN), 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

// A socket's own (getsockname) or its peer's (getpeername) address and port.
template <typename Get>
void socketAddress(Get get, int fd, std::string& ip, int& port) {
    sockaddr_storage storage{};
    socklen_t size = sizeof storage;
    ip.clear();
    port = 0;
    if (get(fd, reinterpret_cast<sockaddr*>(&storage), &size) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (storage.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&storage);
        ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    }
    ip = text;
}

// One request's bytes, all of which arrived in the loop: the worker never waits for the
// client to send. Never reads past the request, so a next request sent at once stays for the
// loop.
class ArrivedStream : public httplib::Stream {
  public:
    ArrivedStream(int fd, SSL* ssl, std::string bytes, std::size_t end)
        : fd_(fd), ssl_(ssl), bytes_(std::move(bytes)), end_(std::min(end, bytes_.size())) {}

    bool is_readable() const override { return position_ < end_; }
    bool is_writable() const override {
        pollfd p{fd_, POLLOUT, 0};
        return ::poll(&p, 1, kWriteTimeoutMs) > 0 && (p.revents & POLLOUT);
    }
    ssize_t read(char* ptr, size_t size) override {
        size = std::min(size, end_ - position_);
        std::memcpy(ptr, bytes_.data() + position_, size);
        position_ += size;
        return static_cast<ssize_t>(size);
    }
    ssize_t write(const char* ptr, size_t size) override {
        std::size_t sent = 0;
        while (sent < size) {
            Stop why;
            const ssize_t n = writeSome(fd_, ssl_, ptr + sent, size - sent, &why);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (why == Stop::Ended || !waitFor(fd_, why, kWriteTimeoutMs)) return -1;
        }
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        socketAddress(::getpeername, fd_, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        socketAddress(::getsockname, fd_, ip, port);
    }
    socket_t socket() const override { return fd_; }

    // Whether the request was read to its end (else the connection cannot serve another).
    bool readWhole() const { return position_ >= end_; }
    // What came after the request.
    std::string rest() const { return end_ < bytes_.size() ? bytes_.substr(end_) : std::string(); }

  private:
    int fd_;
    SSL* ssl_;
    std::string bytes_;
    std::size_t end_;
    std::size_t position_ = 0;
};

void closeSocket(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// A connection closed, its TLS session (if any) ended as far as the socket takes at once.
void endConnection(int fd, SSL* ssl) {
    if (ssl) {
        ERR_clear_error();
        (void)SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    closeSocket(fd);
}

const char* statusLine(int status) {
    switch (status) {
        case 413:
            return "413 Payload Too Large";
        case 503:
            return "503 Service Unavailable";
        default:
            return "400 Bad Request";
    }
}

// A short reply the loop writes itself, then closes.
void refuse(int fd, SSL* ssl, int status, const HeadReply& content = {}) {
    std::string reply = std::string("HTTP/1.1 ") + statusLine(status) + "\r\n";
    if (!content.body.empty()) reply += "Content-Type: " + content.contentType + "\r\n";
    if (status == 503) reply += "Retry-After: 1\r\n";
    reply += "Content-Length: " + std::to_string(content.body.size()) +
             "\r\nConnection: close\r\n\r\n" + content.body;
    Stop why;
    (void)writeSome(fd, ssl, reply.data(), reply.size(), &why);
    endConnection(fd, ssl);
}

// The client's IP address, as text.
std::string peerAddress(int fd) {
    std::string ip;
    int port = 0;
    socketAddress(::getpeername, fd, ip, port);
    return ip;
}

}  // namespace

// Room for bodies above kFreeBodyBytes, held from a request's head until it has been served;
// shared by the loop and the workers. Outside the anonymous namespace, as ConnectionLoop
// holds one.
class BodyRoom {
  public:
    // Room for one body, given back when it ends.
    class Hold {
      public:
        Hold() = default;
        Hold(Hold&& other) noexcept { *this = std::move(other); }
        Hold& operator=(Hold&& other) noexcept {
            if (this != &other) {
                release();
                room_ = std::exchange(other.room_, nullptr);
                address_ = std::move(other.address_);
                bytes_ = other.bytes_;
            }
            return *this;
        }
        ~Hold() { release(); }
        void release() {
            if (room_) std::exchange(room_, nullptr)->giveBack(address_, bytes_);
        }

      private:
        friend class BodyRoom;
        BodyRoom* room_ = nullptr;
        std::string address_;
        std::size_t bytes_ = 0;
    };

    // Room for bytes from address, or none (nullopt) when the address or everyone is at the
    // bound (HttpConnections.h).
    std::optional<Hold> take(const std::string& address, std::size_t bytes) {
        std::lock_guard lock(mutex_);
        Use& mine = byAddress_[address];
        bool fits = used_ + bytes <= kBodyRoomBytes;
        if (mine.bodies > 0) {
            const std::size_t share =
                std::min(kBodyRoomPerAddress, (kBodyRoomBytes - kBodyRoomKept) / byAddress_.size());
            fits = fits && used_ + bytes <= kBodyRoomBytes - kBodyRoomKept &&
                   mine.bytes + bytes <= share && mine.bodies < kBodiesPerAddress;
        }
        if (!fits) {
            if (mine.bodies == 0) byAddress_.erase(address);
            return std::nullopt;
        }
        used_ += bytes;
        mine.bytes += bytes;
        ++mine.bodies;
        Hold hold;
        hold.room_ = this;
        hold.address_ = address;
        hold.bytes_ = bytes;
        return hold;
    }

  private:
    struct Use {
        std::size_t bytes = 0;
        std::size_t bodies = 0;
    };
    void giveBack(const std::string& address, std::size_t bytes) {
        std::lock_guard lock(mutex_);
        used_ -= bytes;
        auto it = byAddress_.find(address);
        if (it == byAddress_.end()) return;
        it->second.bytes -= bytes;
        if (--it->second.bodies == 0) byAddress_.erase(it);
    }

    std::mutex mutex_;
    std::size_t used_ = 0;
    std::unordered_map<std::string, Use> byAddress_;
};

// The loop's thread owns the connections in it; a worker hands a connection back for its
// next request through incoming_ (and a wake of the event fd).
class ConnectionLoop {
  public:
    explicit ConnectionLoop(EventLoopServer& server)
        : server_(server), workers_(kConnectionWorkers) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = wake_;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
        thread_ = std::thread([this] { run(); });
    }

    ~ConnectionLoop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake();
        thread_.join();
        // Requests being served finish; their connections close rather than come back.
        workers_.shutdown();
        for (auto& connection : incoming_) endConnection(connection.fd, connection.ssl);
        ::close(wake_);
        ::close(epoll_);
    }

    // The request arriving on a connection, once its head has been judged.
    struct Arrival {
        bool judged = false;
        bool chunked = false;
        std::size_t bodyStart = 0;
        std::size_t end = 0;         // one past its last byte (not chunked)
        std::size_t chunkLimit = 0;  // chunked: the most body it may have
        // Its "Expect: 100-continue" line (expectSize 0: none).
        std::size_t expectAt = 0, expectSize = 0;
    };

    struct Connection {
        int fd = -1;
        std::string address;  // the client's IP address
        std::string bytes;
        std::size_t served = 0;
        SteadyClock::time_point since{};  // idle since, or its request's first byte
        // TLS: the session, and whether its handshake is done (until then it counts as idle).
        SSL* ssl = nullptr;
        bool handshaken = false;
        Arrival arrival;
        BodyRoom::Hold room;  // for a body above kFreeBodyBytes, until its request is served
    };

    // A connection for its next request, with what of it has arrived already.
    void adopt(Connection connection) {
        {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                incoming_.push_back(std::move(connection));
                connection.fd = -1;
            }
        }
        if (connection.fd >= 0) return endConnection(connection.fd, connection.ssl);
        wake();
    }

  private:
    void wake() {
        const std::uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
    }

    void run() {
        epoll_event events[64];
        for (;;) {
            const int ready = ::epoll_wait(epoll_, events, 64, 250);
            std::vector<Connection> arrived;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                arrived.swap(incoming_);
            }
            for (auto& connection : arrived) take(std::move(connection));
            for (int i = 0; i < ready; ++i) {
                const int fd = events[i].data.fd;
                if (fd == wake_) {
                    std::uint64_t count = 0;
                    (void)!::read(wake_, &count, sizeof count);
                    continue;
                }
                auto it = connections_.find(fd);
                if (it != connections_.end()) readFrom(it->second);
            }
            sweep();
        }
        for (auto& [fd, connection] : connections_) endConnection(fd, connection.ssl);
        connections_.clear();
    }

    void take(Connection connection) {
        const int fd = connection.fd;
        connection.since = SteadyClock::now();
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.fd = fd;
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0)
            return endConnection(fd, connection.ssl);
        auto& held = connections_[fd] = std::move(connection);
        // A request sent right after the last may have arrived with it; over TLS it may wait
        // inside the session, where no socket event tells of it.
        if (held.ssl) return readFrom(held);
        if (!held.bytes.empty()) settle(held);
    }

    // Over TLS: whether the socket's events should include writable (the session waits to
    // write) or only readable.
    void watch(const Connection& connection, Stop why) {
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP | (why == Stop::WantWrite ? EPOLLOUT : 0u);
        event.data.fd = connection.fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &event);
    }

    void readFrom(Connection& connection) {
        if (connection.ssl && !connection.handshaken) {
            ERR_clear_error();
            const int done = SSL_do_handshake(connection.ssl);
            if (done != 1) {
                const int error = SSL_get_error(connection.ssl, done);
                if (error == SSL_ERROR_WANT_READ) return watch(connection, Stop::WantRead);
                if (error == SSL_ERROR_WANT_WRITE) return watch(connection, Stop::WantWrite);
                return drop(connection.fd);
            }
            connection.handshaken = true;
            connection.since = SteadyClock::now();
            watch(connection, Stop::WantRead);
        }
        char chunk[16 * 1024];
        for (;;) {
            bool ended = false, full = false;
            for (;;) {
                // Never more than the request the loop is reading (the rest waits in the
                // socket), nor, before its head is judged, more than a head and a free body.
                const std::size_t wanted = wantedBytes(connection);
                if (connection.bytes.size() >= wanted) {
                    full = true;
                    break;
                }
                Stop why;
                const ssize_t n =
                    readSome(connection.fd, connection.ssl, chunk,
                             std::min(sizeof chunk, wanted - connection.bytes.size()), &why);
                if (n > 0) {
                    if (connection.bytes.empty()) connection.since = SteadyClock::now();
                    connection.bytes.append(chunk, static_cast<std::size_t>(n));
                    continue;
                }
                if (connection.ssl && why != Stop::Ended) watch(connection, why);
                ended = why == Stop::Ended;  // closed by the client, or failed
                break;
            }
            const int fd = connection.fd;
            if (!settle(connection)) return;  // passed on or refused
            // A client that sent its request and closed its side still gets the reply, but
            // only once all of the request is in.
            if (ended) return drop(fd);
            // Its head was judged meanwhile and more of the request is wanted: read on (over
            // TLS the bytes may wait inside the session, where no socket event tells of them).
            if (!full) return;
        }
    }

    std::size_t wantedBytes(const Connection& connection) const {
        const Arrival& a = connection.arrival;
        if (!a.judged) return kMaxHead + kFreeBodyBytes;
        return a.chunked ? a.bodyStart + a.chunkLimit + kChunkFraming : a.end;
    }

    // Judges the request's head once it is in, and hands the request to a worker once all of
    // it has arrived. False when the connection left the loop (passed on, refused or closed).
    bool settle(Connection& connection) {
        Arrival& a = connection.arrival;
        if (!a.judged && !judge(connection)) return false;
        if (!a.judged) return true;  // the head is not all in
        std::size_t end = a.end;
        if (a.chunked) {
            bool bad = false;
            end = chunkedEnd(connection.bytes, a.bodyStart, &bad);
            if (bad) {
                refuseHere(connection, 400);
                return false;
            }
            if (end == std::string_view::npos) {
                if (connection.bytes.size() - a.bodyStart <= a.chunkLimit) return true;
                const ParsedHead parsed = parseHead(connection.bytes);
                refuseHere(connection, 413, &parsed.head);
                return false;
            }
        } else if (connection.bytes.size() < end) {
            return true;
        }
        // The loop has met the expectation (or the body came without waiting for it), so the
        // library sends no "100 Continue" of its own.
        if (a.expectSize > 0) {
            connection.bytes.erase(a.expectAt, a.expectSize);
            end -= a.expectSize;
        }
        const int fd = connection.fd;
        auto job = std::make_shared<Connection>(std::move(connection));
        forget(fd);
        workers_.enqueue([this, job, end] { serve(*job, end); });
        return false;
    }

    // The head's verdict: its body's limit, room for a large body, and "100 Continue" for a
    // body that will be read. False when refused.
    bool judge(Connection& connection) {
        ParsedHead parsed = parseHead(connection.bytes);
        if (parsed.state == ParsedHead::State::Partial) return true;
        if (parsed.state == ParsedHead::State::Bad) {
            refuseHere(connection, 400);
            return false;
        }
        RequestHead& head = parsed.head;
        head.address = connection.address;
        std::size_t limit = server_.payloadLimit();
        if (const auto& rule = server_.bodyRules_.limit) {
            try {
                limit = std::min(limit, rule(head));
            } catch (...) {
                limit = std::min(limit, kFreeBodyBytes);
            }
        }
        Arrival& a = connection.arrival;
        if (head.chunked) {
            a.chunkLimit = std::min(limit, kFreeBodyBytes);
        } else if (head.bodyLength > limit) {
            refuseHere(connection, 413, &head);
            return false;
        } else if (head.bodyLength > kFreeBodyBytes) {
            auto room = room_.take(connection.address, head.bodyLength);
            if (!room) {
                refuseHere(connection, 503, &head);
                return false;
            }
            connection.room = std::move(*room);
        }
        a.judged = true;
        a.chunked = head.chunked;
        a.bodyStart = parsed.bodyStart;
        a.end = parsed.bodyStart + head.bodyLength;
        a.expectAt = parsed.expectAt;
        a.expectSize = parsed.expectSize;
        if (parsed.expectsContinue && (a.chunked || connection.bytes.size() < a.end)) {
            Stop why;
            const std::size_t size = sizeof kContinue - 1;
            if (writeSome(connection.fd, connection.ssl, kContinue, size, &why) !=
                static_cast<ssize_t>(size)) {
                drop(connection.fd);
                return false;
            }
        }
        return true;
    }

    // Answers the request with status (and the server's reply for its head, when known) and
    // closes the connection.
    void refuseHere(Connection& connection, int status, const RequestHead* head = nullptr) {
        HeadReply reply;
        if (head && server_.bodyRules_.refusal) {
            try {
                reply = server_.bodyRules_.refusal(*head, status);
            } catch (...) {
                reply = {};
            }
        }
        const int fd = connection.fd;
        SSL* ssl = connection.ssl;
        forget(fd);
        refuse(fd, ssl, status, reply);
    }

    void serve(Connection& connection, std::size_t end) {
        ArrivedStream stream(connection.fd, connection.ssl, std::move(connection.bytes), end);
        const bool last = connection.served + 1 >= server_.keepAliveRequests();
        bool closed = false;
        const bool served = server_.serveRequest(stream, last, closed);
        connection.room.release();
        if (!served || closed || last || !stream.readWhole())
            return endConnection(connection.fd, connection.ssl);
        connection.bytes = stream.rest();
        connection.arrival = {};
        ++connection.served;
        adopt(std::move(connection));
    }

    // Out of the loop's hands (the connection is closed or passed on).
    void forget(int fd) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        connections_.erase(fd);
    }

    void drop(int fd) {
        auto it = connections_.find(fd);
        SSL* ssl = it == connections_.end() ? nullptr : it->second.ssl;
        forget(fd);
        endConnection(fd, ssl);
    }

    // Idle connections past the keep-alive time and requests past their deadline close; past
    // kMaxConnections the longest idle go first.
    void sweep() {
        const auto now = SteadyClock::now();
        if (now < nextSweep_) return;
        nextSweep_ = now + std::chrono::milliseconds(250);
        const auto idleLimit = std::chrono::seconds(server_.keepAliveSeconds());
        const auto requestLimit = std::chrono::seconds(kRequestSeconds);
        std::vector<int> expired;
        std::vector<std::pair<SteadyClock::time_point, int>> idle;
        for (const auto& [fd, connection] : connections_) {
            const auto age = now - connection.since;
            if (connection.bytes.empty() ? age >= idleLimit : age >= requestLimit)
                expired.push_back(fd);
            else if (connection.bytes.empty())
                idle.emplace_back(connection.since, fd);
        }
        for (int fd : expired) drop(fd);
        if (connections_.size() <= kMaxConnections) return;
        std::sort(idle.begin(), idle.end());
        for (const auto& [since, fd] : idle) {
            if (connections_.size() <= kMaxConnections) break;
            drop(fd);
        }
    }

    EventLoopServer& server_;
    int epoll_ = -1;
    int wake_ = -1;
    std::thread thread_;
    BodyRoom room_;     // outlives the connections that hold some of it
    std::mutex mutex_;  // guards what follows
    std::vector<Connection> incoming_;
    bool stopping_ = false;
    // The loop thread's own.
    std::unordered_map<int, Connection> connections_;
    SteadyClock::time_point nextSweep_{};
    GrowingThreadPool workers_;
};

EventLoopServer::EventLoopServer() : loop_(std::make_unique<ConnectionLoop>(*this)) {}

EventLoopServer::EventLoopServer(const char* certificatePath, const char* privateKeyPath)
    : tls_(SSL_CTX_new(TLS_server_method())) {
    if (tls_ && (SSL_CTX_set_min_proto_version(tls_, TLS1_2_VERSION) != 1 ||
                 SSL_CTX_use_certificate_chain_file(tls_, certificatePath) != 1 ||
                 SSL_CTX_use_PrivateKey_file(tls_, privateKeyPath, SSL_FILETYPE_PEM) != 1 ||
                 SSL_CTX_check_private_key(tls_) != 1)) {
        SSL_CTX_free(tls_);
        tls_ = nullptr;
    }
    if (tls_) SSL_CTX_set_options(tls_, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    tlsFailed_ = !tls_;
    loop_ = std::make_unique<ConnectionLoop>(*this);
}

EventLoopServer::~EventLoopServer() {
    loop_.reset();
    SSL_CTX_free(tls_);
}

std::optional<std::string_view> RequestHead::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameNameNoCase(key, name)) return value;
    return std::nullopt;
}

bool EventLoopServer::is_valid() const { return !tlsFailed_ && httplib::Server::is_valid(); }

bool EventLoopServer::process_and_close_socket(socket_t sock) {
    const int flags = ::fcntl(sock, F_GETFL, 0);
    const int one = 1;
    if (flags < 0 || ::fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0) {
        closeSocket(sock);
        return false;
    }
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ConnectionLoop::Connection connection;
    connection.fd = sock;
    connection.address = peerAddress(sock);
    if (tls_) {
        connection.ssl = SSL_new(tls_);
        if (!connection.ssl || SSL_set_fd(connection.ssl, sock) != 1) {
            endConnection(sock, connection.ssl);
            return false;
        }
        SSL_set_accept_state(connection.ssl);
    }
    loop_->adopt(std::move(connection));
    return true;
}

bool EventLoopServer::serveRequest(httplib::Stream& stream, bool closeConnection,
                                   bool& connectionClosed) {
    return process_request(stream, closeConnection, connectionClosed, nullptr);
}

void keepConnectionsAlive(httplib::Server& http) {
    http.set_keep_alive_max_count(kKeepAliveRequests);
    http.set_keep_alive_timeout(kKeepAliveSeconds);
    // The event loop's accepting thread only hands connections on; the library's own model
    // (TLS) holds a worker per connection.
    const std::size_t workers = dynamic_cast<EventLoopServer*>(&http) ? 2 : kConnectionWorkers;
    http.new_task_queue = [workers] { return new GrowingThreadPool(workers); };
}

bool widenListenQueue(httplib::Server& http) {
    const socket_t socket = ListenSocket::of(http);
    // Listening again on a listening socket only sets its queue length.
    return socket != INVALID_SOCKET && ::listen(socket, kListenBacklog) == 0;
}

void closeConnections(int port) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) return;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(fds)) continue;
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // A connection the server accepted: its own end is the server's port, and it has a
        // peer (the listening socket has none; the app's sockets to the server have the port
        // at the other end).
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) !=
                0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port ||
            ::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) !=
                0) {
            continue;
        }
        ::shutdown(static_cast<int>(fd), SHUT_RD);
    }
    ::closedir(fds);
}

}  // namespace qvserver
