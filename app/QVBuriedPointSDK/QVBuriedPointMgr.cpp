/*
 * Prepares the event collector and keeps its session and network type up to date.
 * configBuriedPointSettings writes the configuration at once, then posts the network and client
 * start to the main run loop, where a callback files the user and the first event. Later network
 * changes come in through the observer, and the background and foreground handlers decide together
 * when the session ids are renewed. The shared configuration object carries the values between
 * these steps.
 */
#include "QVBuriedPointSDK/QVBuriedPointMgr.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointConfig.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"

namespace {
// Seconds away after which a return starts a new analytics session.
constexpr double kSessionRenewalInterval = 60.0;

}  // namespace

QVBuriedPointMgr& QVBuriedPointMgr::sharedBuriedPointMgr() {
    // The constructor is private, so the lambda calls new itself; std::make_shared could not reach
    // it.
    return *platform::sharedInstance<QVBuriedPointMgr>("QVBuriedPointMgr", [] {
        return std::shared_ptr<QVBuriedPointMgr>(new QVBuriedPointMgr());
    });
}

std::string QVBuriedPointMgr::handleGetIdentifierForAdvertising() {
    return QVBuriedPoint::sharedInstance()->handleGetIdentifierForAdvertising();
}

std::string QVBuriedPointMgr::currentNetType() {
    auto& reachability = QVReachabilityMgr::sharedReachabilityMgr();
    // The status is tested first, so a type still held from an earlier connection is not reported
    // while offline.
    if (reachability.currentReachabilityStatus() == 0) return "";
    return reachability.netType().value_or("");
}

// The trance id hashes the advertising id with the time, so a renewal changes it even on the same
// device. The temp uid is the advertising id itself and stays the same as long as that does.
void QVBuriedPointMgr::makeSessionIds() {
    const std::string advertising = handleGetIdentifierForAdvertising();
    char ms[32];
    // "%.f" prints no decimals but rounds, so floor comes first: 12.3457 s gives "12345", not
    // "12346".
    std::snprintf(ms, sizeof ms, "%.f", std::floor(platform::RunLoop::main().now() * 1000.0));
    auto& config = QVBuriedPointConfig::sharedInstance();
    config.setTranceId(QVAppSign::md5Hash(advertising + ms));
    config.setTempUid(advertising);
}

void QVBuriedPointMgr::configBuriedPointSettings(const std::optional<std::string>& userId) {
    auto& account = QVUserAccount::sharedUserAccount();
    auto& config = QVBuriedPointConfig::sharedInstance();
    config.setRootUrl(QVAppInfo::buriedPointSDKURL());
    config.setAppKey(QVAppInfo::buriedPointAppKey());
    config.setLatitude(0);
    config.setLongitude(0);
    // Taken from the account, not from the userId argument, which serves only the callback below.
    config.setUserId(account.isLoginned() ? account.userId() : std::string());
    config.setChannelId("App Store");
    makeSessionIds();

    // Copied into a string of its own because the posted work runs after this call may have
    // returned.
    const std::string loginUserId = userId.value_or("");
    // The reachability manager and the request dispatcher belong to the main thread.
    platform::RunLoop::main().post([loginUserId] {
        auto& mgr = sharedBuriedPointMgr();
        QVBuriedPointConfig::sharedInstance().setNetType(currentNetType());
        // Start-up and login both come through here; the test keeps a second run from adding
        // another observer.
        if (!mgr.netTypeObserver_.isActive()) {
            auto* reachability = &QVReachabilityMgr::sharedReachabilityMgr();
            mgr.netTypeObserver_ =
                reachability->addNetTypeObserver([&mgr, reachability](const std::string&) {
                    mgr.observeValueForKeyPath("netType", reachability);
                });
        }
        // The callback looks at neither the outcome flag nor the reply.
        QVBuriedPoint::setupBuriedPointWithConfig(
            QVBuriedPointConfig::sharedInstance(), [loginUserId](bool, const nlohmann::json&) {
                // Only while that user is still signed in: after a logout the events must
                // not be filed under the previous user again.
                if (!loginUserId.empty() &&
                    QVUserAccount::sharedUserAccount().userId() == loginUserId) {
                    QVBuriedPoint::setUserId(loginUserId);
                }
                auto& mgr = sharedBuriedPointMgr();
                // Recorded once per process, however often the client is set up again.
                if (!mgr.openRecorded_) {
                    mgr.openRecorded_ = true;
                    QVBuriedPoint::event(std::string("open"), std::string("open001"));
                }
            });
    });
}

void QVBuriedPointMgr::observeValueForKeyPath(const std::string& keyPath, const void* ofObject) {
    // The pointer is only compared, never followed, so a call for another object or key is
    // ignored.
    if (keyPath == "netType" && ofObject == &QVReachabilityMgr::sharedReachabilityMgr()) {
        handleSettingNetTypeEvent();
    }
}

void QVBuriedPointMgr::handleSettingNetTypeEvent() { QVBuriedPoint::setNetType(currentNetType()); }

void QVBuriedPointMgr::handleAppEnterBackgroundEvent() {
    enterBackgroundDate_ = platform::RunLoop::main().now();
}

void QVBuriedPointMgr::handleAppWillEnterForeground() {
    // Without an earlier background entry there is no time away to measure.
    if (!enterBackgroundDate_) return;
    // Left at 100 s, a return at 160 s keeps the ids and one at 160.5 s renews them.
    if (platform::RunLoop::main().now() - *enterBackgroundDate_ > kSessionRenewalInterval) {
        makeSessionIds();
    }
}

void QVBuriedPointMgr::handleBuriedPointAppWillTerminateEvent() {
    // Closing edits the list, so walk a copy.
    const auto open = QVBuriedPointConfig::sharedInstance().buriedPointArray();
    for (const auto& record : open) {
        const std::string type = record.value("type", "");
        // Types other than "1" to "3", and a missing one, become 0. The value must be stored as a
        // string, since the JSON library throws when a number is read as one.
        std::uint64_t number = type == "1" ? 1 : type == "2" ? 2 : type == "3" ? 3 : 0;
        QVBuriedPoint::addViewDataToWareHouseClose(record.value("pageName", ""), number);
    }
}
