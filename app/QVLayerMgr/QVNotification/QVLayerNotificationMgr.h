#pragma once
// The notification kind of the pop-up layer queue (and the show operation of the
// open-notifications prompt): whether the server's notice is due over the home tab, and
// putting its card (or the prompt) in the main frame. A notice shows once per id for the
// installation ("QVNotificationPopWindowKey").
//
// Main thread only. One instance for the process; its two screens are made on first use
// and kept.

#include <functional>
#include <memory>

#include "QVLayerMgr/QVNotification/QVPopupNotificationInfo.h"

class QVNotificationViewController;
class QVOpenNoticeViewController;

inline constexpr const char KQVNotificationPopWindowKey[] = "QVNotificationPopWindowKey";

class QVLayerNotificationMgr {
  public:
    static QVLayerNotificationMgr& shareInstance();

    void setPopupNotificationInfo(std::shared_ptr<QVPopupNotificationInfo> info) {
        info_ = std::move(info);
    }
    std::shared_ptr<QVPopupNotificationInfo> popupNotificationInfo() const { return info_; }

    // Id not empty, showStatus 1, home tab selected, id not the stored one.
    bool isShowNotification();
    // The card in the main frame when it is on top with home selected; else the turn goes
    // back to the queue.
    void showNotificationViewController();
    // The same for the open-notifications prompt.
    void showOpenNoticeViewController();

    std::shared_ptr<QVNotificationViewController> notificationViewController() const {
        return notificationViewController_;
    }
    std::shared_ptr<QVOpenNoticeViewController> openNoticeViewController();

    // The main frame is the last screen of the root stack and the home tab is selected.
    static bool isMainFrameOnHomeTab();

  private:
    QVLayerNotificationMgr() = default;

    std::shared_ptr<QVPopupNotificationInfo> info_;
    std::shared_ptr<QVNotificationViewController> notificationViewController_;
    std::shared_ptr<QVOpenNoticeViewController> openNoticeViewController_;
};
