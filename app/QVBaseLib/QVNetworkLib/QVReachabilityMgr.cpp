/*
 * Turns the platform's reachability state into a named network type and passes it on to observers.
 * A platform notification leads through handleReachabilityChanged to evaluateNetType, which reads
 * the monitor itself, and then to setNetType, which stores and announces the name.
 */
#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"

#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Reachability.h"

namespace {
constexpr const char kNetTypeChanged[] = "netType";
}

QVReachabilityMgr& QVReachabilityMgr::sharedReachabilityMgr() {
    return *platform::sharedInstance<QVReachabilityMgr>("QVReachabilityMgr", [] {
        return std::shared_ptr<QVReachabilityMgr>(new QVReachabilityMgr());
    });
}

QVReachabilityMgr::QVReachabilityMgr() {
    // The observer is in place before the notifier starts, so no change falls between the two. The
    // evaluation comes last because it reads reachability_.
    changeObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        platform::kReachabilityChangedNotification,
        [this](const platform::Notification& note) { handleReachabilityChanged(note); });
    reachability_ = platform::Reachability::reachabilityWithHostName(KQVReachabilityURL);
    reachability_->startNotifier();
    evaluateNetType();
}

int QVReachabilityMgr::currentReachabilityStatus() const {
    return static_cast<int>(reachability_->currentReachabilityStatus());
}

void QVReachabilityMgr::handleReachabilityChanged(const platform::Notification& notification) {
    (void)notification;
    evaluateNetType();
}

void QVReachabilityMgr::evaluateNetType() {
    switch (currentReachabilityStatus()) {
        case platform::NotReachable:
            setNetType("NotReachable");
            break;
        case platform::ReachableViaWiFi:
            setNetType("wifi");
            break;
        case platform::ReachableViaWWAN:
            setNetType("2G/3G");
            break;
        default:
            break;  // unknown states leave the type as it was
    }
}

void QVReachabilityMgr::setNetType(std::string netType) {
    // Stored before posting, so an observer that calls netType() already gets the new value. There
    // is no comparison with the old one: Wi-Fi followed by Wi-Fi is announced twice.
    netType_ = netType;
    netTypeObservers_.postNotificationName(kNetTypeChanged, {}, netType);
}

platform::ObserverToken QVReachabilityMgr::addNetTypeObserver(
    std::function<void(const std::string& netType)> observer) {
    return netTypeObservers_.addObserverForName(
        kNetTypeChanged, [observer = std::move(observer)](const platform::Notification& note) {
            observer(note.userInfo.get<std::string>());
        });
}
