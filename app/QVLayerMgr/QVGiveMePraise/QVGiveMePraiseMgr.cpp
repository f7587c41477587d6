/*
 * Decides when the rate-app prompt is due, shows it by one of two routes and records that it was
 * shown. The record lives in user defaults: the app version beside a start time that turns to -1
 * after showing. The layer queue supplies the server time, asks isShowGiveMePraiseView and then
 * calls showGiveMePraiseViewController. Each route has to give the queue its turn back, either at
 * once or when the user answers the app's own layer.
 */
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseMgr.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseController.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

bool isHomeSelected(const std::shared_ptr<platform::ui::ViewController>& main) {
    return main && QVAppRoutes::shared().selectBaseViewType() == 1;
}

}  // namespace

QVGiveMePraiseMgr& QVGiveMePraiseMgr::shareInstance() {
    return *platform::sharedInstance<QVGiveMePraiseMgr>("QVGiveMePraiseMgr", [] {
        return std::shared_ptr<QVGiveMePraiseMgr>(new QVGiveMePraiseMgr());
    });
}

// Held weakly so that the manager doesn't keep the main screen alive; once it has gone, the next
// call fetches the current one.
std::shared_ptr<platform::ui::ViewController> QVGiveMePraiseMgr::mainViewController() {
    auto main = mainViewController_.lock();
    if (!main) {
        main = QVAppRoutes::shared().mainViewController();
        mainViewController_ = main;
    }
    return main;
}

bool QVGiveMePraiseMgr::isWillShowLayer() {
    auto stored = defaults().stringForKey(KQVGiveMePraiseVersionKey);
    return stored && *stored == QVAppInfo::appVersion() && isHomeSelected(mainViewController());
}

// More than a query: the first call in a new version writes the start time and version to user
// defaults.
bool QVGiveMePraiseMgr::isShowGiveMePraiseView() {
    if (defaults().integerForKey(KQVShowPraiseKey) == 0) return false;
    const bool taskDone = QVLayerMgr::shareInstance().taskStatus() == 1;
    if (isWillShowLayer()) {
        const double startedAt = defaults().doubleForKey(KQVGiveMePraiseServerTimeKey);
        // -1: shown already for this version; 0: started without a server time.
        if (!(startedAt > 0)) return false;
        // Both times are in milliseconds and the comparison is strict: a difference of exactly
        // 604800000 is still too early, one more is due. Before that, only the completed task
        // makes it due.
        if (serverTime_ - startedAt > kPraiseDelayMs) return true;
        return taskDone;
    }
    auto stored = defaults().stringForKey(KQVGiveMePraiseVersionKey);
    if (!stored || *stored != QVAppInfo::appVersion()) {
        // First check in this version: the seven days start now.
        defaults().setDouble(serverTime_, KQVGiveMePraiseServerTimeKey);
        defaults().setObject(QVAppInfo::appVersion(), KQVGiveMePraiseVersionKey);
        defaults().synchronize();
        // The version now matches, so this tests the home tab and that the server time just stored
        // is above zero. A completed task can thus prompt on the very first check.
        if (isWillShowLayer() && defaults().doubleForKey(KQVGiveMePraiseServerTimeKey) > 0) {
            return taskDone;
        }
        return false;
    }
    return false;  // same version, another tab
}

// The home screen is checked again here, as it must also be on top of the navigation stack.
// Leaving early returns the turn without setting the shown flag, so the prompt stays due.
void QVGiveMePraiseMgr::showGiveMePraiseViewController() {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto main = mainViewController();
    const bool onHome = root && main && !root->viewControllers().empty() &&
                        root->viewControllers().back() == main && isHomeSelected(main);
    if (!onHome) {
        QVLayerMgr::shareInstance().setIsShow(false);
        return;
    }
    auto& review = platform::services::Services::shared().storeReview();
    if (inAppShowStatus_ == 1 && review.isAvailable()) {
        if (auto window = platform::ui::Application::sharedApplication().keyWindow()) {
            window->endEditing(true);
        }
        // The system prompt reports no choice back here, so the turn is released immediately. The
        // app's own layer keeps it until a button is tapped.
        review.requestReview();
        QVLayerMgr::shareInstance().setIsShow(false);
    } else {
        giveMePraiseController()->showInViewController(main);
    }
    setGiveMePraiseShowFlag();
}

// The version key stays, so -1 blocks this version until a new one restarts the timer. Clearing
// the task status keeps an old completion from prompting at once in that next version.
void QVGiveMePraiseMgr::setGiveMePraiseShowFlag() {
    QVLayerMgr::shareInstance().setTaskStatus(0);
    defaults().setDouble(-1, KQVGiveMePraiseServerTimeKey);
    defaults().synchronize();
}

std::shared_ptr<QVGiveMePraiseController> QVGiveMePraiseMgr::giveMePraiseController() {
    if (!controller_) {
        controller_ = QVGiveMePraiseController::fromInterfaceFile();
        if (auto main = mainViewController()) controller_->view()->setFrame(main->view()->bounds());
        // The turn is released first, because the click handler ends in checkShowLayerInfo, which
        // returns early while a layer is marked as showing.
        controller_->setBlock([](bool isPraise) {
            // The manager is process-wide; the block reaches it through its accessor.
            QVLayerMgr::shareInstance().setIsShow(false);
            QVGiveMePraiseMgr::shareInstance().handleGiveMePraiseControllerClickEvent(isPraise);
        });
    }
    return controller_;
}

void QVGiveMePraiseMgr::handleGiveMePraiseControllerClickEvent(bool isPraise) {
    // Testing isViewLoaded first avoids loading the view just to remove it. The controller itself
    // is kept for reuse.
    if (controller_ && controller_->isViewLoaded() && controller_->view()->superview()) {
        controller_->view()->removeFromSuperview();
        controller_->removeFromParentViewController();
    }
    if (isPraise) QVAppInfo::goToAppStore();
    QVLayerMgr::shareInstance().checkShowLayerInfo();
}
