#pragma once
// How qv-server's cpp-httplib server holds its connections.
//
//  - Keep-alive: a connection serves many requests and stays open while idle for
//    kKeepAliveSeconds, so the app's requests reuse it instead of connecting anew each time.
//  - One event loop (EventLoopServer, plain HTTP or TLS) holds every connection while it is idle
//    and while its request arrives, however slowly: only a request that has fully arrived
//    takes a worker, so slow or idle clients cannot keep others waiting. A request must
//    arrive whole within kRequestSeconds of its first byte (else the connection closes);
//    past kMaxConnections the longest-idle connection closes first. A request whose body
//    is large takes its worker once 256 KB of it is in, one that asks "Expect:
//    100-continue" once its head is; the worker reads the rest, within the same deadline.
//  - Workers: a worker starts only when a request finds none idle, up to
//    kConnectionWorkers. Over TLS the handshake, too, goes on in the loop; a connection whose
//    handshake has not ended counts as idle.
//  - Listen queue: kListenBacklog connections may wait to be accepted. cpp-httplib's
//    library listens with 5, which the app's first burst overflows on a busy machine; the
//    kernel then resends the connection after a second.
//  - Stop: stop() would wait for every idle connection to time out; closeConnections()
//    ends their reading side, so an idle connection closes at once while a reply being
//    written still goes out.

#include <httplib.h>
#include <openssl/ssl.h>

#include <cstddef>
#include <ctime>
#include <memory>

namespace qvserver {

inline constexpr std::time_t kKeepAliveSeconds = 5;
inline constexpr std::size_t kKeepAliveRequests = 1000;
inline constexpr std::size_t kConnectionWorkers = 64;
inline constexpr int kListenBacklog = 512;
inline constexpr std::time_t kRequestSeconds = 20;
inline constexpr std::size_t kMaxConnections = 4096;

class ConnectionLoop;

// A cpp-httplib server whose accepted connections wait in one event loop (see above).
class EventLoopServer : public httplib::Server {
  public:
    EventLoopServer();
    // Over TLS: each connection's handshake too goes on in the loop, without a worker.
    EventLoopServer(const char* certificatePath, const char* privateKeyPath);
    // Closes the connections waiting and waits for the requests being served.
    ~EventLoopServer() override;
    // False when the TLS certificate or key could not be used.
    bool is_valid() const override;

  private:
    // Called by the library's accepting thread for each new connection: hands it to the loop.
    bool process_and_close_socket(socket_t sock) override;
    // One request over a connection's stream, as the library serves it.
    bool serveRequest(httplib::Stream& stream, bool closeConnection, bool& connectionClosed);
    std::size_t payloadLimit() const { return payload_max_length_; }
    std::size_t keepAliveRequests() const { return keep_alive_max_count_; }
    std::time_t keepAliveSeconds() const { return keep_alive_timeout_sec_; }
    friend class ConnectionLoop;
    SSL_CTX* tls_ = nullptr;  // null: plain HTTP
    bool tlsFailed_ = false;
    std::unique_ptr<ConnectionLoop> loop_;
};

// Before binding: keep-alive, the worker pool (EventLoopServer: the accepting thread's), and the
// listen socket's options (the library's defaults, and a note of the socket for widenListenQueue).
void keepConnectionsAlive(httplib::Server& http);
// After a successful bind: the listen queue of kListenBacklog. False when it fails.
bool widenListenQueue(httplib::Server& http);
// After stop(): ends the reading side of every connection still open to the port in this
// process, so the server's threads finish without waiting for idle connections.
void closeConnections(int port);

}  // namespace qvserver
