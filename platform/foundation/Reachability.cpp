/*
 * Holds one network status for the process and a list of weak references to the monitors that
 * report it. setNetworkStatus() stores the new value and copies the list under the mutex, then,
 * with the lock released, queues one main-loop task per started monitor.
 */
#include "platform/foundation/Reachability.h"

#include <mutex>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

struct ReachabilityState {
    std::mutex mutex;
    NetworkStatus status = ReachableViaWiFi;
    std::vector<std::weak_ptr<Reachability>> monitors;
};

ReachabilityState& reachabilityState() {
    static ReachabilityState state;
    return state;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName) {
    std::shared_ptr<Reachability> monitor(new Reachability(hostName));
    auto& s = reachabilityState();
    std::lock_guard lock(s.mutex);
    // Expired entries are swept here too, so creating monitors without ever changing the status
    // does not grow the list for ever.
    std::erase_if(s.monitors, [](const auto& w) { return w.expired(); });
    s.monitors.push_back(monitor);
    return monitor;
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return reachabilityWithHostName("");
}

Reachability::~Reachability() = default;

bool Reachability::startNotifier() {
    notifying_ = true;
    return true;
}

void Reachability::stopNotifier() { notifying_ = false; }

NetworkStatus Reachability::currentReachabilityStatus() const { return networkStatus(); }

void Reachability::setNetworkStatus(NetworkStatus status) {
    std::vector<std::weak_ptr<Reachability>> monitors;
    {
        auto& s = reachabilityState();
        std::lock_guard lock(s.mutex);
        if (s.status == status) return;
        s.status = status;
        std::erase_if(s.monitors, [](const auto& w) { return w.expired(); });
        monitors = s.monitors;
    }
    for (auto& weak : monitors) {
        auto monitor = weak.lock();
        if (!monitor || !monitor->notifying_) continue;
        // The weak reference lets a monitor die while its post is queued. The status is not
        // carried along: going from WiFi to none and back before the loop turns gives two posts,
        // and a handler reading the status sees WiFi both times.
        RunLoop::main().post([weak] {
            auto strong = weak.lock();
            if (!strong || !strong->notifying_) return;
            NotificationCenter::defaultCenter().postNotificationName(
                kReachabilityChangedNotification, std::any(strong));
        });
    }
}

NetworkStatus Reachability::networkStatus() {
    auto& s = reachabilityState();
    std::lock_guard lock(s.mutex);
    return s.status;
}

}  // namespace platform
