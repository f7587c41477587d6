#pragma once
// How qv-server's cpp-httplib server holds its connections.
//
//  - Keep-alive: a connection serves many requests and stays open while idle for
//    kKeepAliveSeconds, so the app's requests reuse it instead of connecting anew each time.
//  - One event loop (EventLoopServer, plain HTTP or TLS) holds every connection while it is idle
//    and while its request arrives, body and all, however slowly: only a request that has fully
//    arrived takes a worker, so slow or idle clients cannot keep others waiting. A request must
//    arrive whole within kRequestSeconds of its first byte (else the connection closes);
//    past kMaxConnections the longest-idle connection closes first.
//  - Bodies are judged at the head (BodyRules): one above its route's limit is refused there
//    (413 with the route's own error reply), before any of it is read and without "100
//    Continue". A body above kFreeBodyBytes needs room: its announced length is held against
//    kBodyRoomBytes in all, from its head until its request has been served; without room it
//    is refused at the head (503), so buffered bodies stay bounded. The room is shared out by
//    client address, so no few addresses take it all: an address holding no room may take
//    it for one body anywhere in the room, the last kBodyRoomKept included; one that holds
//    some takes more only outside that kept part, up to its share (kBodyRoomPerAddress, or
//    less as more addresses hold room: the room outside the kept part split between them)
//    and at most kBodiesPerAddress bodies at once. "100 Continue" goes out only for a
//    body the loop will read. Chunked bodies are read up to kFreeBodyBytes. Without room a
//    connection holds at most a head (64 KB) and a free body; a body held back past the
//    request's deadline closes its connection and gives its room back.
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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvserver {

inline constexpr std::time_t kKeepAliveSeconds = 5;
inline constexpr std::size_t kKeepAliveRequests = 1000;
inline constexpr std::size_t kConnectionWorkers = 64;
inline constexpr int kListenBacklog = 512;
inline constexpr std::time_t kRequestSeconds = 20;
inline constexpr std::size_t kMaxConnections = 4096;
inline constexpr std::size_t kFreeBodyBytes = 16 * 1024;
inline constexpr std::size_t kBodyRoomBytes = 64u * 1024 * 1024;
inline constexpr std::size_t kBodyRoomKept = kBodyRoomBytes / 4;
inline constexpr std::size_t kBodyRoomPerAddress = kBodyRoomBytes / 4;
inline constexpr std::size_t kBodiesPerAddress = 8;

// What the loop knows of a request once its head is in (views into the connection's bytes,
// valid during the call).
struct RequestHead {
    std::string_view method;
    std::string_view target;  // as sent, query and all
    std::string_view path;    // the target without its query
    std::vector<std::pair<std::string_view, std::string_view>> headers;
    std::size_t bodyLength = 0;  // as Content-Length announces it
    bool chunked = false;
    std::string_view address;  // the client's IP address
    std::optional<std::string_view> header(std::string_view name) const;
};

// A reply the loop writes itself before closing the connection.
struct HeadReply {
    std::string contentType = "text/plain";
    std::string body;
};

// How a server treats request bodies, asked on the loop's thread when a head is in: quick
// answers only (no store, no waiting).
struct BodyRules {
    // The largest body the request's route reads (empty: the server's payload limit).
    std::function<std::size_t(const RequestHead&)> limit;
    // The reply to a request refused at its head with status 413 (body above the limit) or
    // 503 (no room for the body now); empty: no body.
    std::function<HeadReply(const RequestHead&, int status)> refusal;
};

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
    // Before listening.
    void setBodyRules(BodyRules rules) { bodyRules_ = std::move(rules); }

  private:
    // Called by the library's accepting thread for each new connection: hands it to the loop.
    bool process_and_close_socket(socket_t sock) override;
    // One request over a connection's stream, as the library serves it.
    bool serveRequest(httplib::Stream& stream, bool closeConnection, bool& connectionClosed);
    std::size_t payloadLimit() const { return payload_max_length_; }
    std::size_t keepAliveRequests() const { return keep_alive_max_count_; }
    std::time_t keepAliveSeconds() const { return keep_alive_timeout_sec_; }
    friend class ConnectionLoop;
    BodyRules bodyRules_;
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
