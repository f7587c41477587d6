#pragma once
// The network type the statistics strings, analytics, the older transport's error mapping
// and the network-error view read: state 0 not reachable, 1 Wi-Fi, 2 cellular, named
// "NotReachable", "wifi" and "2G/3G".
//
// Created on the main thread on first use (start-up's statistics header); it watches the
// platform's reachability monitor and re-evaluates netType on each change, on the main run
// loop. Every assignment of netType is announced to the netType observers, synchronously.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"

namespace platform {
class Reachability;
}

// The host the monitor watches (a well-known public host).
inline constexpr const char KQVReachabilityURL[] = "www.apple.com";

class QVReachabilityMgr {
  public:
    static QVReachabilityMgr& sharedReachabilityMgr();

    // None until the first evaluation (which happens at creation).
    std::optional<std::string> netType() const { return netType_; }
    // Read from the monitor at the moment of the call.
    int currentReachabilityStatus() const;
    // Re-evaluates netType (the notification's content is not used).
    void handleReachabilityChanged(const platform::Notification& notification);

    // Called after every assignment of netType, with the new value.
    [[nodiscard]] platform::ObserverToken addNetTypeObserver(
        std::function<void(const std::string& netType)> observer);

  private:
    QVReachabilityMgr();
    void setNetType(std::string netType);
    void evaluateNetType();

    std::shared_ptr<platform::Reachability> reachability_;
    std::optional<std::string> netType_;
    platform::ObserverToken changeObserver_;
    platform::NotificationCenter netTypeObservers_;
};
