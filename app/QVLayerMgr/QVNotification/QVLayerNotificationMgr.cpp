/*
 * Decides whether the stored notice is due and puts its card, or the open-notifications prompt,
 * into the main frame. The due check compares the notice with the last id kept in the user
 * defaults, which the card's screen writes as it leaves. Both show operations test the frame again
 * and give the turn back if it is covered.
 */
#include "QVLayerMgr/QVNotification/QVLayerNotificationMgr.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLayerMgr/QVNotification/QVNotificationViewController.h"
#include "QVLayerMgr/QVOpenNotice/QVOpenNoticeViewController.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"

QVLayerNotificationMgr& QVLayerNotificationMgr::shareInstance() {
    return *platform::sharedInstance<QVLayerNotificationMgr>("QVLayerNotificationMgr", [] {
        return std::shared_ptr<QVLayerNotificationMgr>(new QVLayerNotificationMgr());
    });
}

// The empty check must precede back(), which is undefined on an empty stack.
bool QVLayerNotificationMgr::isMainFrameOnHomeTab() {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto main = QVAppRoutes::shared().mainViewController();
    if (!root || !main || root->viewControllers().empty()) return false;
    return root->viewControllers().back() == main &&
           QVAppRoutes::shared().selectBaseViewType() == 1;
}

// The main frame need only exist here, not be on top, so a due notice can still be turned away at
// its show.
bool QVLayerNotificationMgr::isShowNotification() {
    if (!info_ || !info_->notificationId || info_->notificationId->empty()) return false;
    if (info_->showStatus != 1) return false;
    auto main = QVAppRoutes::shared().mainViewController();
    if (!main || QVAppRoutes::shared().selectBaseViewType() != 1) return false;
    auto stored =
        platform::UserDefaults::standardUserDefaults().stringForKey(KQVNotificationPopWindowKey);
    // One id is kept: with "7" stored, notice "7" is not due but "8" is; with nothing stored,
    // either is.
    return !stored || *stored != *info_->notificationId;
}

void QVLayerNotificationMgr::showNotificationViewController() {
    if (!isMainFrameOnHomeTab() || !info_) {
        // No id is stored on this path, so the notice can still be due at a later check.
        QVLayerMgr::shareInstance().setIsShow(false);
        return;
    }
    QVBuriedPointTool::homepage01ModuleBuriedPointEvent("homepage01040");
    if (!notificationViewController_)
        notificationViewController_ = QVNotificationViewController::fromInterfaceFile();
    // The notice goes in first, since the show call reads its kind to set up the views.
    notificationViewController_->setPopupNotificationInfo(info_);
    notificationViewController_->showInViewController(QVAppRoutes::shared().mainViewController());
}

std::shared_ptr<QVOpenNoticeViewController> QVLayerNotificationMgr::openNoticeViewController() {
    if (!openNoticeViewController_)
        openNoticeViewController_ = QVOpenNoticeViewController::fromInterfaceFile();
    return openNoticeViewController_;
}

void QVLayerNotificationMgr::showOpenNoticeViewController() {
    if (!isMainFrameOnHomeTab()) {
        QVLayerMgr::shareInstance().setIsShow(false);
        return;
    }
    openNoticeViewController()->showInViewController(QVAppRoutes::shared().mainViewController());
}
