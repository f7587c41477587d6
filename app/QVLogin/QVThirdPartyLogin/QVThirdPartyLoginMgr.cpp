/*
 * Starts a WeChat authorization for the state it is given, or tells the asking screen through its
 * block that WeChat is not installed.
 */
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyLoginMgr.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"

QVThirdPartyLoginMgr& QVThirdPartyLoginMgr::sharedThirdPartyLoginMgr() {
    // The constructor is private, so the instance is made with new here; std::make_shared could
    // not reach it.
    return *platform::sharedInstance<QVThirdPartyLoginMgr>("QVThirdPartyLoginMgr", [] {
        return std::shared_ptr<QVThirdPartyLoginMgr>(new QVThirdPartyLoginMgr());
    });
}

void QVThirdPartyLoginMgr::handleThirdPartyAuthorization(long thirdPartyType,
                                                         const std::string& state) {
    // Any other type ends here, with neither a request nor a block call.
    if (thirdPartyType != QVThirdPartyTypeWeChat) return;
    auto& wechat = platform::services::Services::shared().wechat();
    if (wechat.isWXAppInstalled()) {
        // Whether sending worked is not looked at: the answer (or none) comes back through
        // the application delegate.
        (void)wechat.sendAuthReq(
            {KQVWeChatAuthScope, QVAppRoutes::shared().issueWeChatAuthState(state)});
        return;
    }
    // Calling an empty std::function throws, so a block that was never set is skipped.
    if (uninstalledThirdPartyEventBlock_) uninstalledThirdPartyEventBlock_(KQVWeChatDisplayName);
}
