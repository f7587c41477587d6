/*
 * Decides whether the server's offer is newer than the installed app and puts its screen on the
 * key window. The queue's show step checks that home is on top, then the screen is made,
 * configured and placed according to the first-run guide. Paths that end without a screen give the
 * turn back with setIsShow(false); a placed screen gives it back through its close block.
 * isShowVersionUpdate_ is set on placement and not cleared here, which limits the offer to one per
 * run. The launch check works apart from this, on a version kept in the user defaults.
 */
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateMgr.h"

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVVersionCompare.h"
#include "QVLayerMgr/QVVersionUpdate/QVVersionUpdateViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char kLaunchVideoHasShownKey[] = "KQVLaunchVideoHasShownKey";
constexpr const char kOldVersionKey[] = "KQVOldVersionKey";

}  // namespace

QVLayerVersionUpdateMgr& QVLayerVersionUpdateMgr::shareInstance() {
    return *platform::sharedInstance<QVLayerVersionUpdateMgr>("QVLayerVersionUpdateMgr", [] {
        return std::shared_ptr<QVLayerVersionUpdateMgr>(new QVLayerVersionUpdateMgr());
    });
}

void QVLayerVersionUpdateMgr::setVersionUpdateItem(std::shared_ptr<QVLayerVersionUpdateItem> item) {
    item_ = std::move(item);
}

bool QVLayerVersionUpdateMgr::isShowVersionUpdateLayer() {
    // A record whose latestVersion is empty compares as 0, so it is not newer than an installed
    // 5.3.0.
    if (isShowVersionUpdate_ || !item_ || item_->updateType == 0) return false;
    // Only a newer version is offered; the same version never is.
    return QVCompareVersions(item_->latestVersion, QVAppInfo::appVersion()) > 0;
}

bool QVLayerVersionUpdateMgr::isShowHomeVersionUpdateLayer() {
    return item_ && (item_->isShowUpdateLayer == 0 || item_->isShowUpdateLayer == 1);
}

void QVLayerVersionUpdateMgr::handleShowVersionUpdateEvent() {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto main = QVAppRoutes::shared().mainViewController();
    const bool onHome = root && main && !root->viewControllers().empty() &&
                        root->viewControllers().back() == main &&
                        QVAppRoutes::shared().selectBaseViewType() == 1;
    if (!onHome) {
        QVLayerMgr::shareInstance().setIsShow(false);
        return;
    }
    showVersionUpdateViewController();
}

void QVLayerVersionUpdateMgr::showVersionUpdateViewController() {
    if (!item_) {
        QVLayerMgr::shareInstance().setIsShow(false);
        return;
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVUpdateVersionNotification);

    auto vc = QVVersionUpdateViewController::fromInterfaceFile();
    // Set before view() is first asked for, because loading the view copies these values into its
    // labels and table.
    vc->setIsForceUpdate(item_->updateType == 2);
    vc->setVersion("V" + item_->latestVersion);
    vc->setUpdateTextList(item_->updateTextList.value_or(std::vector<std::string>{}));
    vc->setVersionViewControllerCloseBlock([] {
        // Frees the turn first, so that the check already sees it free.
        QVLayerMgr::shareInstance().setIsShow(false);
        QVLayerMgr::shareInstance().checkShowLayerInfo();
    });
    if (auto main = QVAppRoutes::shared().mainViewController())
        vc->view()->setFrame(main->view()->frame());
    viewController_ = vc;

    auto window = platform::ui::Application::sharedApplication().keyWindow();
    // This way out and the optional one under a guide leave isShowVersionUpdate_ false, so the
    // offer can still come due.
    if (!window) {
        QVLayerMgr::shareInstance().setIsShow(false);
        return;
    }
    const auto& guideViewStep = QVApplicationSteps::shared().guideView;
    auto guideView = guideViewStep ? guideViewStep() : nullptr;
    if (!guideView) {
        window->addSubview(vc->view());
        isShowVersionUpdate_ = true;
    } else if (vc->isForceUpdate()) {
        // Revealed when the guide goes.
        window->insertSubviewBelow(vc->view(), guideView);
        isShowVersionUpdate_ = true;
    } else {
        // The guide's exit runs the next check, which brings the offer.
        vc->view()->removeFromSuperview();
        vc->removeFromParentViewController();
        QVLayerMgr::shareInstance().setIsShow(false);
    }
    window->makeKeyAndVisible();
}

bool QVLayerVersionUpdateMgr::handleCheckLaunchNewVersion() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const std::string installed = QVAppInfo::appVersion();
    const auto old = defaults.stringForKey(kOldVersionKey);
    // The old value is read first and then overwritten whatever the comparison says, so a repeat
    // call on the same version answers false. From 1.9.0 to 1.10.0 the first call compares 10 with
    // 9 and answers true; the second finds 1.10.0 stored.
    defaults.setObject(installed, kOldVersionKey);
    defaults.synchronize();
    // Numerically: 1.10.0 is newer than 1.9.0.
    if (!old || QVCompareVersions(installed, *old) > 0) {
        defaults.setBool(false, kLaunchVideoHasShownKey);
        defaults.synchronize();
        return true;
    }
    return false;
}
