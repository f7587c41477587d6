#pragma once
// The version-update kind of the pop-up layer queue: whether the server's update offer is
// due over the home tab, and putting the offer screen on the window, at most once per run
// of the process. It also answers the launch cover whether this is the first start of a
// newer app version.
//
// Versions are compared numerically part by part (QVVersionCompare.h): an offer is due
// only for a version newer than the installed one.
//
// Main thread only.

#include <memory>

#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateItem.h"

class QVVersionUpdateViewController;

// Posted (no object) just before an offer screen is made.
inline constexpr const char KQVUpdateVersionNotification[] = "KQVUpdateVersionNotification";

class QVLayerVersionUpdateMgr {
  public:
    static QVLayerVersionUpdateMgr& shareInstance();

    // Set by the layer queue: none before each request, the reply's record after it.
    void setVersionUpdateItem(std::shared_ptr<QVLayerVersionUpdateItem> item);
    std::shared_ptr<QVLayerVersionUpdateItem> versionUpdateItem() const { return item_; }

    // The queue's due checks (both must answer YES).
    // Not yet put up in this run, update type not 0, offered version newer than installed.
    bool isShowVersionUpdateLayer();
    // isShowUpdateLayer is 0 or 1.
    bool isShowHomeVersionUpdateLayer();

    // The queue's show operation: the offer when the main frame is on top with home
    // selected; otherwise the turn goes back to the queue.
    void handleShowVersionUpdateEvent();
    // Makes the offer screen and places it on the window (under the first-run guide for a
    // forced offer; an optional one waits until the guide has gone).
    void showVersionUpdateViewController();

    // YES on the first start of a newer app version (and on the very first start).
    bool handleCheckLaunchNewVersion();

    std::shared_ptr<QVVersionUpdateViewController> versionUpdateViewController() const {
        return viewController_;
    }
    bool isShowVersionUpdate() const { return isShowVersionUpdate_; }

  private:
    QVLayerVersionUpdateMgr() = default;

    std::shared_ptr<QVLayerVersionUpdateItem> item_;
    std::shared_ptr<QVVersionUpdateViewController> viewController_;
    bool isShowVersionUpdate_ = false;
};
