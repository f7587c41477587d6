#pragma once
// Network reachability of the stand-in phone. The network state is one process-wide
// value that tests and the simulator set; every monitor reports it.
//
// Guarantees:
//  - currentReachabilityStatus() reads the state at the moment of the call.
//  - When the state changes, each monitor whose notifier is started posts
//    kReachabilityChangedNotification on the default notification center, with itself
//    (std::shared_ptr<Reachability>) as the object. The post happens on the main run
//    loop (queued with RunLoop::post), never inside setNetworkStatus(), whatever thread
//    called it; a monitor stopped or destroyed before that turn posts nothing.
//  - Setting the state it already has posts nothing.
//  - Thread-safe.

#include <atomic>
#include <memory>
#include <string>

namespace platform {

enum NetworkStatus : int { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

inline constexpr const char* kReachabilityChangedNotification =
    "kNetworkReachabilityChangedNotification";

class Reachability : public std::enable_shared_from_this<Reachability> {
  public:
    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    ~Reachability();

    // Starts posting change notifications. Returns true.
    bool startNotifier();
    void stopNotifier();
    NetworkStatus currentReachabilityStatus() const;
    const std::string& hostName() const { return hostName_; }

    // The stand-in network (tests, simulator). Starts as ReachableViaWiFi.
    static void setNetworkStatus(NetworkStatus status);
    static NetworkStatus networkStatus();

  private:
    explicit Reachability(std::string hostName) : hostName_(std::move(hostName)) {}

    std::string hostName_;
    std::atomic<bool> notifying_{false};
};

}  // namespace platform
