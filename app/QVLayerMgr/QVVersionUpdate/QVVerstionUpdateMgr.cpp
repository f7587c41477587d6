/*
 * Keeps a copy of the version offer and answers two questions from it: whether the red tip is
 * hidden, and what a version check should show. The copy is filled from the layer record, then
 * judged against the installed version, and both the tip and the check rest on that judgement. A
 * check first writes the offered version to the user defaults, which makes the tip go, and then
 * either lays the offer into the key window or raises the up-to-date alert. Until a usable record
 * was copied the copy is empty, so the tip stays hidden and a check ends in the alert.
 */
#include "QVLayerMgr/QVVersionUpdate/QVVerstionUpdateMgr.h"

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVVersionCompare.h"
#include "QVLayerMgr/QVVersionUpdate/QVVersionUpdateViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {}  // namespace

QVVerstionUpdateMgr& QVVerstionUpdateMgr::sharedInstance() {
    return *platform::sharedInstance<QVVerstionUpdateMgr>("QVVerstionUpdateMgr", [] {
        return std::shared_ptr<QVVerstionUpdateMgr>(new QVVerstionUpdateMgr());
    });
}

void QVVerstionUpdateMgr::installApplicationSteps() {
    QVApplicationSteps::shared().checkVersionUpdateRedTipStatus = [] {
        return QVVerstionUpdateMgr::sharedInstance().checkVersionUpdateRedTipStatus();
    };
}

std::shared_ptr<QVVersionUpdateInfo> QVVerstionUpdateMgr::versionUpdateInfo() {
    if (!info_) info_ = std::make_shared<QVVersionUpdateInfo>();
    return info_;
}

void QVVerstionUpdateMgr::updateVersionUpdateInfo() {
    auto item = QVLayerVersionUpdateMgr::shareInstance().versionUpdateItem();
    if (!item || item->latestVersion.empty() || !item->updateTextList ||
        item->updateTextList->empty()) {
        return;
    }
    auto info = versionUpdateInfo();
    info->latestVersion = item->latestVersion;
    info->versionUpdateType = item->updateType;
    info->versionUpdateContentArray = *item->updateTextList;
}

bool QVVerstionUpdateMgr::hasNewerOffer() {
    auto info = versionUpdateInfo();
    // The parts are compared as numbers: 5.9.0 installed against 5.10.0 offered gives a negative
    // result, since 9 is less than 10, where a text comparison would give the opposite.
    return info->versionUpdateType != 0 && !info->latestVersion.empty() &&
           QVCompareVersions(QVAppInfo::appVersion(), info->latestVersion) < 0;
}

void QVVerstionUpdateMgr::checkTolvarVerstionUpdate(
    bool isFromAbout, std::function<void()> showVersionUpdateViewControllerCompletion) {
    (void)isFromAbout;  // the About screen is the only caller
    // Replaced on each check and kept afterwards; the up-to-date branch leaves it unrun.
    block_ = std::move(showVersionUpdateViewControllerCompletion);
    handleSaveLatestVersionForRedTipEvent();
    if (hasNewerOffer()) {
        showVersionUpdateViewController();
        if (block_) block_();
    } else {
        handleNotHasUpdateVersionEvent();
    }
}

bool QVVerstionUpdateMgr::checkVersionUpdateRedTipStatus() {
    if (!hasNewerOffer()) return true;
    auto seen =
        platform::UserDefaults::standardUserDefaults().stringForKey(KQVShowVersionUpdateRedTip);
    // The match is on the exact text, so a later offer brings the tip back: seen 5.1.0 against
    // offered 5.2.0 returns false.
    return seen && *seen == versionUpdateInfo()->latestVersion;
}

void QVVerstionUpdateMgr::handleSaveLatestVersionForRedTipEvent() {
    const std::string& latest = versionUpdateInfo()->latestVersion;
    if (latest.empty()) return;  // no offer known: nothing to remember
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(latest, KQVShowVersionUpdateRedTip);
    defaults.synchronize();
}

void QVVerstionUpdateMgr::showVersionUpdateViewController() {
    auto info = versionUpdateInfo();
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVUpdateVersionNotification);

    auto vc = QVVersionUpdateViewController::fromInterfaceFile();
    vc->setIsForceUpdate(info->versionUpdateType == 2);
    vc->setVersion("V" + info->latestVersion);
    vc->setUpdateTextList(info->versionUpdateContentArray);
    // Asking for the view loads it, so the three inputs above must be set before this point.
    if (auto main = QVAppRoutes::shared().mainViewController())
        vc->view()->setFrame(main->view()->frame());
    // The window is handed just the view, so the controller is held here until the next offer or
    // the setter replaces it.
    viewController_ = vc;

    auto window = platform::ui::Application::sharedApplication().keyWindow();
    if (!window) return;
    const auto& guideViewStep = QVApplicationSteps::shared().guideView;
    auto guideView = guideViewStep ? guideViewStep() : nullptr;
    if (!guideView) {
        // With no guide on show the offer goes on top; a forced one slips under a showing guide
        // and is uncovered when that goes, while an optional one is dropped.
        window->addSubview(vc->view());
    } else if (vc->isForceUpdate()) {
        window->insertSubviewBelow(vc->view(), guideView);
    } else {
        vc->view()->removeFromSuperview();
        vc->removeFromParentViewController();
    }
    window->makeKeyAndVisible();
}

void QVVerstionUpdateMgr::handleNotHasUpdateVersionEvent() {
    std::shared_ptr<platform::ui::ViewController> top;
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        top = root->topViewController();
    QVAlertViewMgr::showAlertView(top, "当前已是最新版本哦", "", "确定", nullptr);
}
