#include "server/HttpConnections.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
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

}  // namespace

void keepConnectionsAlive(httplib::Server& http) {
    http.set_keep_alive_max_count(kKeepAliveRequests);
    http.set_keep_alive_timeout(kKeepAliveSeconds);
    http.new_task_queue = [] { return new GrowingThreadPool(kConnectionWorkers); };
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
