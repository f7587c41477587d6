#include "server/HttpConnections.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>

namespace qvserver {
namespace {

// The listening socket is a protected member; a pointer to it formed in a derived class
// reads it from any server.
struct ListenSocket : httplib::Server {
    static socket_t of(httplib::Server& http) { return (http.*(&ListenSocket::svr_sock_)).load(); }
};

}  // namespace

void keepConnectionsAlive(httplib::Server& http) {
    http.set_keep_alive_max_count(kKeepAliveRequests);
    http.set_keep_alive_timeout(kKeepAliveSeconds);
    http.new_task_queue = [] { return new httplib::ThreadPool(kConnectionWorkers); };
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
