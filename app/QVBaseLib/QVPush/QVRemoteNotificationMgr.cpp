/*
 * Turns a push payload into a navigation step. Both entry points drop a payload without content
 * and go by its "type": one navigates at once, the other first decides whether to ask in a dialog.
 * The dialog's OK block hands the same payload back to the immediate route, so the login and stack
 * checks run again at the tap. The dialog hangs on the main frame as a child until one of its
 * buttons removes it.
 */
#include "QVBaseLib/QVPush/QVRemoteNotificationMgr.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/NavigationController.h"

namespace {

// The is_object() test is needed because a JSON string such as "x" is not empty() yet has no keys
// to read; null and arrays are turned away too.
bool isEmptyRemoteMessage(const nlohmann::json& userInfo) {
    return !userInfo.is_object() || userInfo.empty();
}

// The stack the main frame lives on.
std::shared_ptr<platform::ui::NavigationController> mainNavigation() {
    // Prefers the stack that holds the main frame and falls back to the root stack. The result may
    // still be null, so callers check it.
    if (auto main = QVAppRoutes::shared().mainViewController()) {
        if (auto navigation = main->navigationController()) return navigation;
    }
    return QVAppRoutes::shared().rootNavigationCotroller();
}

}  // namespace

std::shared_ptr<QVRemoteNotificationMgr> QVRemoteNotificationMgr::sharedInstance() {
    return platform::sharedInstance<QVRemoteNotificationMgr>("QVRemoteNotificationMgr");
}

void QVRemoteNotificationMgr::handleRemoteNotificationEvent(const nlohmann::json& userInfo) {
    using namespace QVSafety;
    if (isEmptyRemoteMessage(userInfo)) return;
    switch (integerValueForKey(userInfo, "type")) {
        case 1:
            QVBaseUICommon::showWebViewControllerWithUrl(stringValueForKey(userInfo, "url"));
            break;
        case 2: {
            // A logged-out user gets nothing (no login prompt).
            if (!QVUserAccount::sharedUserAccount().isLoginned()) break;
            auto navigation = mainNavigation();
            if (!navigation) break;
            auto page = QVAppRoutes::makeScreen("QVAddRateInfoViewController");
            if (!page) break;
            page->view();
            navigation->pushViewController(page, true);
            break;
        }
        case 3: {
            // Without a stack just the pop is skipped; the base view type is still switched to 1.
            if (auto navigation = mainNavigation())
                navigation->popToRootViewControllerAnimated(true);
            QVAppRoutes::shared().updateBaseViewType(1);
            break;
        }
        case 4: {
            if (!QVUserAccount::sharedUserAccount().isLoginned()) break;
            auto navigation = mainNavigation();
            if (!navigation) break;
            // A saving plan's page, given its id.
            auto page = QVAppRoutes::makeScreen("QVDreamPlanDetailViewController",
                                                stringValueForKey(userInfo, "businessId"));
            if (!page) break;
            page->view();
            navigation->pushViewController(page, true);
            break;
        }
        default:
            break;
    }
}

void QVRemoteNotificationMgr::handleRemoteNotificationEventInApplicationStateActive(
    const nlohmann::json& userInfo) {
    using namespace QVSafety;
    if (isEmptyRemoteMessage(userInfo)) return;
    const auto type = integerValueForKey(userInfo, "type");
    // Type 2 while logged out gives true && false, so no dialog appears whose OK button would lead
    // nowhere. Type 3 gets none either, although the immediate route handles it.
    const bool asks =
        type == 1 || ((type == 2 || type == 4) && QVUserAccount::sharedUserAccount().isLoginned());
    if (asks) showRemoteNotificationDialogViewInApplicationStateActive(userInfo);
}

std::shared_ptr<QVDialogViewController>
QVRemoteNotificationMgr::showRemoteNotificationDialogViewInApplicationStateActive(
    const nlohmann::json& userInfo) {
    using namespace QVSafety;
    auto main = QVAppRoutes::shared().mainViewController();
    if (!main) return nullptr;
    auto dialog = platform::ui::ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(stringValueForKey(userInfo, "title", std::nullopt),
                            stringValueForKey(userInfo, "des", std::nullopt));
    dialog->setOKButtonTitle(std::string("立即查看"), std::string("忽略"));

    // shared_from_this() needs a manager owned by a shared_ptr, as sharedInstance() returns. The
    // dialog stores both blocks, so a strong pointer to it inside them would form a cycle and keep
    // it alive after removal.
    std::weak_ptr<QVRemoteNotificationMgr> weakSelf = shared_from_this();
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    // The payload is captured by copy, since the caller's reference may be gone by the time of the
    // tap.
    dialog->setOkButtonBlock([weakSelf, weakDialog, userInfo](QVSender) {
        auto self = weakSelf.lock();
        auto shown = weakDialog.lock();
        if (!self || !shown) return;
        self->handleRemoteNotificationEvent(userInfo);
        shown->view()->removeFromSuperview();
        shown->removeFromParentViewController();
    });
    dialog->setCancelButtonBlock([weakDialog](QVSender) {
        if (auto shown = weakDialog.lock()) {
            shown->view()->removeFromSuperview();
            shown->removeFromParentViewController();
        }
    });
    // Newest on top: each message adds its own dialog over the main frame's view.
    main->addChildViewController(dialog);
    // Containment order: child controller, then its view, then didMoveToParentViewController().
    // The buttons undo it view first, controller second.
    dialog->view()->setFrame(main->view()->frame());
    main->view()->addSubview(dialog->view());
    dialog->didMoveToParentViewController(main.get());
    return dialog;
}
