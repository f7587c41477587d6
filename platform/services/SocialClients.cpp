// The QQ and Weibo stand-ins: installed flags and install pages only.

#include "platform/services/QQ.h"
#include "platform/services/Weibo.h"

namespace platform::services {

QQStandIn::QQStandIn() : StandIn("qq") {}

bool QQStandIn::isQQInstalled() {
    std::lock_guard lock(mutex_);
    // The app's own question is recorded; installed() reads the same flag without adding to the
    // call record.
    record("isQQInstalled");
    return installed_;
}

std::string QQStandIn::getQQInstallUrl() {
    std::lock_guard lock(mutex_);
    record("getQQInstallUrl");
    // Returned whatever the installed flag says; the caller decides when the page is needed.
    return "https://itunes.apple.com/cn/app/id444934666";
}

bool QQStandIn::installed() const {
    std::lock_guard lock(mutex_);
    return installed_;
}

void QQStandIn::setInstalled(bool installed) {
    std::lock_guard lock(mutex_);
    // Affects later checks only, and leaves no record because it is configuration rather than an
    // app call.
    installed_ = installed;
}

WeiboStandIn::WeiboStandIn() : StandIn("weibo") {}

bool WeiboStandIn::isWeiboAppInstalled() {
    std::lock_guard lock(mutex_);
    record("isWeiboAppInstalled");
    return installed_;
}

std::string WeiboStandIn::getWeiboAppInstallUrl() {
    std::lock_guard lock(mutex_);
    record("getWeiboAppInstallUrl");
    return "https://itunes.apple.com/cn/app/id350962117";
}

// For callers other than the app: reading here keeps callCount("isWeiboAppInstalled") equal to the
// app's own checks.
bool WeiboStandIn::installed() const {
    std::lock_guard lock(mutex_);
    return installed_;
}

void WeiboStandIn::setInstalled(bool installed) {
    std::lock_guard lock(mutex_);
    installed_ = installed;
}

}  // namespace platform::services
