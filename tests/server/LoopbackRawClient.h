#pragma once
// A raw client connection for the server's tests of what arrives on a connection: from a
// loopback address of its own (127.0.0.x, so each client counts as a different address),
// plain or TLS, sending bytes as told and reading what has come.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace qvserver::fixture {

inline constexpr char kContinueReply[] = "HTTP/1.1 100 Continue\r\n\r\n";

// Reads wait 10 s at most, so a server that stops answering fails the test instead of
// hanging it.
class LoopbackRawClient {
  public:
    LoopbackRawClient(int port, const std::string& from, SSL_CTX* tls = nullptr)
        : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
        if (connected_ && tls) {
            ssl_ = SSL_new(tls);
            connected_ = ssl_ && SSL_set_fd(ssl_, fd_) == 1 && SSL_connect(ssl_) == 1;
        }
    }
    ~LoopbackRawClient() {
        SSL_free(ssl_);
        ::close(fd_);
    }
    bool connected() const { return connected_; }

    // False when the server has closed the connection (it refused the request).
    bool send(const std::string& bytes) {
        if (ssl_) return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) > 0;
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Reads until a whole reply (head, and body by Content-Length) is in, or the connection
    // ends; everything read, interim replies included.
    std::string readReply() {
        for (;;) {
            std::string_view rest = received_;
            const bool continued = rest.rfind(kContinueReply, 0) == 0;
            if (continued) rest.remove_prefix(sizeof kContinueReply - 1);
            if (continued && rest.empty()) break;  // an interim reply alone
            const std::size_t head = rest.find("\r\n\r\n");
            if (head != std::string_view::npos) {
                std::size_t length = 0;
                if (auto at = rest.find("Content-Length: "); at < head)
                    length = std::stoul(std::string(rest.substr(at + 16, 20)));
                if (rest.size() >= head + 4 + length) break;
            }
            if (!readSome(true)) break;
        }
        return std::exchange(received_, {});
    }
    // Whether the server closes the connection (waiting for it).
    bool closesNext() {
        if (!received_.empty()) return false;
        readSome(true);
        return closed_ && received_.empty();
    }
    // What has come without waiting; sets closed() when the server closed the connection.
    std::string pending() {
        while (readSome(false)) {
        }
        return std::exchange(received_, {});
    }
    bool closed() const { return closed_; }

  private:
    // Without wait, only what has come: the socket does not block meanwhile.
    bool readSome(bool wait) {
        const int flags = ::fcntl(fd_, F_GETFL, 0);
        if (!wait) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
        char buffer[16 * 1024];
        const ssize_t n =
            ssl_ ? SSL_read(ssl_, buffer, sizeof buffer) : ::recv(fd_, buffer, sizeof buffer, 0);
        const int readErrno = errno;
        const int error = ssl_ ? SSL_get_error(ssl_, static_cast<int>(n)) : 0;
        if (!wait) ::fcntl(fd_, F_SETFL, flags);
        if (n > 0) {
            received_.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        // Nothing yet (or, waiting, the guard's time passed): still open.
        const bool wouldBlock = ssl_ ? error == SSL_ERROR_WANT_READ
                                     : n < 0 && (readErrno == EAGAIN || readErrno == EWOULDBLOCK);
        if (!wouldBlock) closed_ = true;
        return false;
    }

    int fd_;
    SSL* ssl_ = nullptr;
    bool connected_ = false;
    bool closed_ = false;
    std::string received_;
};

}  // namespace qvserver::fixture
