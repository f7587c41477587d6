/*
 * Carries a deep link from the client's callback to a screen. handleLink() filters the answer,
 * then either keeps it in paramsDictionary_ while a lock screen or the guide is showing, or
 * schedules it on the main loop. handleDeepLinkWithParams() later picks up a kept link, and both
 * ways end in handleDeepLinkWithParamsDictionary(), which empties the kept slot before it tries to
 * open anything.
 */
#include "QVBaseLib/QVLinkMe/QVLinkMeMgr.h"

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"

namespace {}  // namespace

std::shared_ptr<QVLinkMeMgr> QVLinkMeMgr::shareLinkMge() {
    return platform::sharedInstance<QVLinkMeMgr>("QVLinkMeMgr");
}

void QVLinkMeMgr::installApplicationSteps() {
    // The manager is looked up when the step runs rather than captured here, so installing the
    // step does not itself ask for the instance.
    QVApplicationSteps::shared().handleDeepLinkWithLaunchOptions =
        [](const nlohmann::json& launchOptions) {
            QVLinkMeMgr::shareLinkMge()->handleDeepLinkWithLaunchOptions(launchOptions);
        };
}

void QVLinkMeMgr::handleDeepLinkWithLaunchOptions(const nlohmann::json& launchOptions) {
    paramsDictionary_.reset();
    // The client holds the handler for an unknown time, so it gets a weak reference and does
    // nothing once the manager is gone.
    std::weak_ptr<QVLinkMeMgr> weak = shared_from_this();
    platform::services::Services::shared().deepLink().initSession(
        launchOptions, true,
        [weak](const nlohmann::json& params, const std::optional<platform::Error>& error) {
            if (auto self = weak.lock()) self->handleLink(params, error);
        });
}

void QVLinkMeMgr::handleLink(const nlohmann::json& params,
                             const std::optional<platform::Error>& error) try {
    if (error) return;
    // The client's own keys come with every answer; a link has more than two.
    if (!params.is_object() || params.size() <= 2) return;
    // The session manager answers for the lock screens, the guide manager for the guide.
    const auto& steps = QVApplicationSteps::shared();
    // The step may not be installed, and calling an empty std::function throws; an absent one
    // counts as not locked, and likewise for the guide below.
    const bool locked = steps.existTouchIDViewcontrollerOrGestureViewcontroller &&
                        steps.existTouchIDViewcontrollerOrGestureViewcontroller();
    const bool guided = steps.guideViewIsShown && steps.guideViewIsShown();
    if (locked || guided) {
        paramsDictionary_ = params;  // opened after the unlock, login or guide
        return;
    }
    std::weak_ptr<QVLinkMeMgr> weak = shared_from_this();
    // The task captures its own copy of params, because the reference belongs to the callback and
    // may be gone 0.3 s later.
    platform::RunLoop::main().postDelayed(0.3, [weak, params] {
        if (auto self = weak.lock()) self->handleDeepLinkWithParamsDictionary(params);
    });
} catch (const std::exception&) {
    // A link that cannot be read opens nothing.
}

void QVLinkMeMgr::handleDeepLinkWithParams() {
    if (!paramsDictionary_) return;
    const nlohmann::json params = *paramsDictionary_;  // opening forgets the kept one
    handleDeepLinkWithParamsDictionary(params);
}

// The argument must not refer into paramsDictionary_, since the first step destroys that value;
// handleDeepLinkWithParams() passes a copy for this reason.
void QVLinkMeMgr::handleDeepLinkWithParamsDictionary(const nlohmann::json& params) {
    using namespace QVSafety;
    paramsDictionary_.reset();  // opened at most once, dropped when it cannot open
    const nlohmann::json control =
        dictionaryValueForKey(params, "$control", nlohmann::json::object());
    const std::string view = stringValueForKey(control, "view");
    const std::string url = stringValueForKey(control, "url");

    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    if (!root) return;
    if (!QVAppRoutes::isMainViewController(root->topViewController())) return;
    if (view == "detail") {
        if (auto page = QVAppRoutes::makeScreen("QVCurrentBabyViewController"))
            root->pushViewController(page, true);
    } else if (view == "event") {
        auto& routes = QVAppRoutes::shared();
        // When type 3 is already selected the view is left alone instead of being updated again.
        if (routes.selectBaseViewType() != 3) routes.updateBaseViewType(3);
    } else if (view == "h5") {
        if (!url.empty()) QVBaseUICommon::showWebViewControllerWithUrl(url);
    }
}
