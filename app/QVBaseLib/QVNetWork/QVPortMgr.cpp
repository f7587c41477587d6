/*
 * Keeps the offset between server and device clocks and builds the request signs from it. A
 * network-abnormal notification leads, by its error code, to the upgrade alert or to a new offset,
 * kept both in memory and in saved state. verificationSign reads the copy in memory,
 * serverTimeWithTimeDifference the saved one. One mutex guards the offset and device sign, another
 * the cached verification sign.
 */
#include "QVBaseLib/QVNetWork/QVPortMgr.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVSecurity/QVRSASign.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

namespace {

double deviceMilliseconds() { return std::floor(platform::RunLoop::main().now() * 1000.0); }

double savedTimeDifference() {
    auto stored = QVBaseLibCommon::stateObjectForKey(KQVTimeDifferenceKey);
    // Without a usable saved number the offset is 0, so device time stands as it is.
    if (!stored || !stored->is_number()) return 0;
    return stored->get<double>();
}

}  // namespace

QVPortMgr::QVPortMgr() = default;

QVPortMgr& QVPortMgr::sharedPortMgr() {
    return *platform::sharedInstance<QVPortMgr>("QVPortMgr", [] {
        std::shared_ptr<QVPortMgr> mgr(new QVPortMgr());
        mgr->setUp();
        return mgr;
    });
}

void QVPortMgr::setUp() {
    // The saved offset is this process's starting point too, so that the verification
    // sign and serverTimeWithTimeDifference agree after a restart.
    timeDifference_ = savedTimeDifference();
    observer_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVNetworkAbnormalNotification,
        [this](const platform::Notification& note) { handleNetworkAbnormalNotification(note); });
}

void QVPortMgr::handleNetworkAbnormalNotification(const platform::Notification& notification) {
    const nlohmann::json& info = notification.userInfo;
    long code = static_cast<long>(QVSafety::integerValueForKey(info, "errorCode"));
    if (code == KQVErrorCodePortLocked) {
        handlePortLockedEvent(QVSafety::stringValueForKey(info, "message", std::nullopt));
    } else if (code == KQVErrorCodeTimeDifference) {
        handleUpdateServerTime(QVSafety::doubleValueForKey(info, "serverTime"));
    }
}

void QVPortMgr::handlePortLockedEvent(const std::optional<std::string>& message) {
    if (QVAlertViewMgr::isShowAlertView()) return;
    auto navigation = QVAppRoutes::shared().rootNavigationCotroller();
    if (!navigation) return;
    auto stack = navigation->viewControllers();
    // Calling back() on an empty vector is undefined, so an empty stack ends here.
    if (stack.empty()) return;
    QVAlertViewMgr::showAlertView(stack.back(), "温馨提示", message.value_or(""), "立即升级",
                                  [] { QVAppInfo::goToAppStore(); });
}

void QVPortMgr::handleUpdateServerTime(double serverTime) {
    double now = deviceMilliseconds();
    // 1700000000 is below 10^10 and becomes 1700000000000; a value already in milliseconds is
    // kept. With the device at 1699999995000 the difference is 5000, positive because the server
    // is ahead.
    double t = serverTime < 1e10 ? std::floor(serverTime * 1000.0) : serverTime;
    double difference = t - now;
    {
        // The lock ends before the save, so readers of the offset do not wait for it.
        std::lock_guard lock(mutex_);
        timeDifference_ = difference;
    }
    QVBaseLibCommon::saveStateValue(difference, KQVTimeDifferenceKey);
}

double QVPortMgr::serverTimeWithTimeDifference() {
    return deviceMilliseconds() + savedTimeDifference();
}

bool QVPortMgr::isKickedOffline(long errorCode) {
    return errorCode == KQVErrorCodeKickedOffline || errorCode == KQVErrorCodeTokenInvalid ||
           errorCode == KQVErrorCodePortLocked;
}

std::string QVPortMgr::deviceSign() { return sharedPortMgr().deviceSignValue(); }

std::string QVPortMgr::deviceSignValue() {
    std::lock_guard lock(mutex_);
    // Computed on first use and kept for the life of the process; holding the lock stops two
    // threads from both filling it.
    if (deviceSign_.empty()) {
        deviceSign_ = QVAppSign::md5Hash(QVDeviceInfo::deviceUUID().value_or("") + "deviceSign");
    }
    return deviceSign_;
}

double QVPortMgr::timeDifference() const {
    std::lock_guard lock(mutex_);
    return timeDifference_;
}

std::optional<std::string> QVPortMgr::verificationSign() {
    QVPortMgr& mgr = sharedPortMgr();
    double now = deviceMilliseconds();
    // timeDifference() and deviceSignValue() each take and release mutex_ before signMutex_ is
    // locked, so the two locks are never held together here.
    auto time = static_cast<long long>(now + mgr.timeDifference());
    // "%s|%lld" of the device sign and the time.
    std::string text = mgr.deviceSignValue() + "|" + std::to_string(time);
    auto key = QVRSASign::getPublicKey();
    if (!key) return std::nullopt;
    // Requests sent within one millisecond sign the same text: the cipher text made for it
    // with this very key is as valid for the next, and the encryption is the larger part
    // of a request's own cost.
    std::lock_guard lock(mgr.signMutex_);
    // Both text and key must match: a changed key forces a new encryption even within the same
    // millisecond.
    if (mgr.lastSign_ && mgr.lastSign_->text == text && mgr.lastSign_->key.isSameKey(*key))
        return mgr.lastSign_->sign;
    auto sign = QVRSASign::encryptWithRSA(*key, text);
    // text and key are moved only after the encryption has used them, while the sign is copied
    // because it is also returned. A failure clears the cache, and the next call encrypts again.
    if (sign)
        mgr.lastSign_ = SignedText{std::move(text), std::move(*key), *sign};
    else
        mgr.lastSign_.reset();
    return sign;
}
