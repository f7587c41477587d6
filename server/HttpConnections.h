#pragma once
// How qv-server's cpp-httplib server holds its connections.
//
//  - Keep-alive: a connection serves many requests and stays open while idle for
//    kKeepAliveSeconds, so the app's requests reuse it instead of connecting anew each time.
//  - Workers: each open connection, idle or not, holds a worker thread, so the pool has
//    room for the connections several clients keep (a client that waited for a worker
//    would wait for an idle connection to time out). A worker starts only when a
//    connection finds none idle, up to kConnectionWorkers.
//  - Listen queue: kListenBacklog connections may wait to be accepted. cpp-httplib's
//    library listens with 5, which the app's first burst overflows on a busy machine; the
//    kernel then resends the connection after a second.
//  - Stop: stop() would wait for every idle connection to time out; closeConnections()
//    ends their reading side, so an idle connection closes at once while a reply being
//    written still goes out.

#include <cstddef>
#include <ctime>

namespace httplib {
class Server;
}

namespace qvserver {

inline constexpr std::time_t kKeepAliveSeconds = 5;
inline constexpr std::size_t kKeepAliveRequests = 1000;
inline constexpr std::size_t kConnectionWorkers = 64;
inline constexpr int kListenBacklog = 512;

// Before binding: keep-alive, the worker pool, and the listen socket's options (the
// library's defaults, and a note of the socket for widenListenQueue).
void keepConnectionsAlive(httplib::Server& http);
// After a successful bind: the listen queue of kListenBacklog. False when it fails.
bool widenListenQueue(httplib::Server& http);
// After stop(): ends the reading side of every connection still open to the port in this
// process, so the server's threads finish without waiting for idle connections.
void closeConnections(int port);

}  // namespace qvserver
