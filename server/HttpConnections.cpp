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

using SteadyClock = std::chrono::steady_clock;

// A head longer than this is refused; a body of at least kStreamedBody bytes already in
// takes its worker and the rest is read there.
constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kStreamedBody = 256 * 1024;
constexpr int kWriteTimeoutMs = 5000;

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

// Where the request at the start of buffer stands.
struct Arrival {
    enum class State { Partial, Whole, TooLarge, Bad } state = State::Partial;
    std::size_t end = 0;    // one past its last byte (Whole)
    bool streamed = false;  // Whole as far as the head: the rest is read by its worker
};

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

Arrival arrival(std::string_view buffer, std::size_t payloadLimit) {
    Arrival a;
    const std::size_t headEnd = buffer.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) {
        if (buffer.size() > kMaxHead) a.state = Arrival::State::Bad;
        return a;
    }
    std::optional<std::size_t> length;
    bool chunked = false, expectsContinue = false;
    std::size_t at = buffer.find("\r\n") + 2;
    while (at < headEnd + 2) {
        const std::size_t lineEnd = buffer.find("\r\n", at);
        const std::string_view line = buffer.substr(at, lineEnd - at);
        at = lineEnd + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (sameNameNoCase(name, "Content-Length")) {
            std::size_t n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() ||
                (length && *length != n)) {
                a.state = Arrival::State::Bad;
                return a;
            }
            length = n;
        } else if (sameNameNoCase(name, "Transfer-Encoding")) {
            chunked = chunked || value.find("chunked") != std::string_view::npos;
        } else if (sameNameNoCase(name, "Expect")) {
            expectsContinue = sameNameNoCase(value, "100-continue");
        }
    }
    const std::size_t bodyStart = headEnd + 4;
    if (chunked) {
        bool bad = false;
        const std::size_t end = chunkedEnd(buffer, bodyStart, &bad);
        if (bad) {
            a.state = Arrival::State::Bad;
        } else if (end != std::string_view::npos) {
            a.state = Arrival::State::Whole;
            a.end = end;
        } else if (buffer.size() - bodyStart > payloadLimit) {
            a.state = Arrival::State::TooLarge;
        } else if (expectsContinue) {
            a.state = Arrival::State::Bad;  // a chunked body after 100 Continue: not spoken here
        }
        return a;
    }
    const std::size_t body = length.value_or(0);
    if (body > payloadLimit) {
        a.state = Arrival::State::TooLarge;
        return a;
    }
    a.end = bodyStart + body;
    if (buffer.size() >= a.end) {
        a.state = Arrival::State::Whole;
    } else if (expectsContinue || buffer.size() - bodyStart >= kStreamedBody) {
        a.state = Arrival::State::Whole;
        a.streamed = true;
    }
    return a;
}

int millisecondsUntil(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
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

// One request's bytes: those that arrived in the loop, then (a streamed body) the rest from
// the socket until the request's deadline. Never reads past the request, so a next request
// sent at once stays for the loop.
class ArrivedStream : public httplib::Stream {
  public:
    ArrivedStream(int fd, SSL* ssl, std::string bytes, std::size_t end,
                  SteadyClock::time_point deadline)
        : fd_(fd), ssl_(ssl), bytes_(std::move(bytes)), end_(end), deadline_(deadline) {}

    bool is_readable() const override { return position_ < end_; }
    bool is_writable() const override {
        pollfd p{fd_, POLLOUT, 0};
        return ::poll(&p, 1, kWriteTimeoutMs) > 0 && (p.revents & POLLOUT);
    }
    ssize_t read(char* ptr, size_t size) override {
        if (position_ >= end_) return 0;
        size = std::min(size, end_ - position_);
        if (position_ < bytes_.size()) {
            size = std::min(size, bytes_.size() - position_);
            std::memcpy(ptr, bytes_.data() + position_, size);
            position_ += size;
            return static_cast<ssize_t>(size);
        }
        for (;;) {
            Stop why;
            const ssize_t n = readSome(fd_, ssl_, ptr, size, &why);
            if (n > 0) {
                position_ += static_cast<std::size_t>(n);
                return n;
            }
            if (why == Stop::Ended || !waitFor(fd_, why, millisecondsUntil(deadline_))) return -1;
        }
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
        address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address(::getsockname, ip, port);
    }
    socket_t socket() const override { return fd_; }

    // Whether the request was read to its end (else the connection cannot serve another).
    bool readWhole() const { return position_ >= end_; }
    // What came after the request.
    std::string rest() const { return end_ < bytes_.size() ? bytes_.substr(end_) : std::string(); }

  private:
    template <typename Get>
    void address(Get get, std::string& ip, int& port) const {
        sockaddr_storage storage{};
        socklen_t size = sizeof storage;
        ip.clear();
        port = 0;
        if (get(fd_, reinterpret_cast<sockaddr*>(&storage), &size) != 0) return;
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

    int fd_;
    SSL* ssl_;
    std::string bytes_;
    std::size_t end_;
    std::size_t position_ = 0;
    SteadyClock::time_point deadline_;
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

// A short reply the loop writes itself, then closes.
void refuse(int fd, SSL* ssl, const char* statusLine) {
    const std::string reply = std::string("HTTP/1.1 ") + statusLine +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    Stop why;
    (void)writeSome(fd, ssl, reply.data(), reply.size(), &why);
    endConnection(fd, ssl);
}

}  // namespace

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

    struct Connection {
        int fd = -1;
        std::string bytes;
        std::size_t served = 0;
        SteadyClock::time_point since{};  // idle since, or its request's first byte
        // TLS: the session, and whether its handshake is done (until then it counts as idle).
        SSL* ssl = nullptr;
        bool handshaken = false;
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
        bool ended = false;
        for (;;) {
            Stop why;
            const ssize_t n = readSome(connection.fd, connection.ssl, chunk, sizeof chunk, &why);
            if (n > 0) {
                if (connection.bytes.empty()) connection.since = SteadyClock::now();
                connection.bytes.append(chunk, static_cast<std::size_t>(n));
                // The rest waits in the socket until this much is settled.
                if (connection.bytes.size() >= kMaxHead + kStreamedBody) break;
                continue;
            }
            if (connection.ssl && why != Stop::Ended) watch(connection, why);
            ended = why == Stop::Ended;  // closed by the client, or failed
            break;
        }
        // A client that sent its request and closed its side still gets the reply.
        if (ended) {
            const Arrival a = arrival(connection.bytes, server_.payloadLimit());
            if (a.state != Arrival::State::Whole || a.streamed) return drop(connection.fd);
        }
        settle(connection);
    }

    // Hands the connection's request to a worker once it has arrived.
    void settle(Connection& connection) {
        const Arrival a = arrival(connection.bytes, server_.payloadLimit());
        const int fd = connection.fd;
        SSL* ssl = connection.ssl;
        switch (a.state) {
            case Arrival::State::Partial:
                return;
            case Arrival::State::TooLarge:
                forget(fd);
                return refuse(fd, ssl, "413 Payload Too Large");
            case Arrival::State::Bad:
                forget(fd);
                return refuse(fd, ssl, "400 Bad Request");
            case Arrival::State::Whole:
                break;
        }
        const auto deadline = connection.since + std::chrono::seconds(kRequestSeconds);
        auto job = std::make_shared<Connection>(std::move(connection));
        forget(fd);
        workers_.enqueue([this, job, end = a.end, deadline] { serve(*job, end, deadline); });
    }

    void serve(Connection& connection, std::size_t end, SteadyClock::time_point deadline) {
        ArrivedStream stream(connection.fd, connection.ssl, std::move(connection.bytes), end,
                             deadline);
        const bool last = connection.served + 1 >= server_.keepAliveRequests();
        bool closed = false;
        const bool served = server_.serveRequest(stream, last, closed);
        if (!served || closed || last || !stream.readWhole())
            return endConnection(connection.fd, connection.ssl);
        connection.bytes = stream.rest();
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
