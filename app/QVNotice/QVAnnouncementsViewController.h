#pragma once
// The announcement list: paged by the last shown announcement id (20 a page), pull to
// refresh, load more, "全部已读" and a tap that opens the notice's link in the web container.
//
// Guarantees:
//  - Main thread only; request completions hold the screen weakly.
//  - A refresh is ignored while another refresh runs; a refresh replaces the list, a
//    load-more appends to it.
//  - A failed load is told: a toast over the notices shown, else the network view whose
//    reload asks for the first page again (nothing for a code that logs the user out).
//  - After "全部已读" every later page on this screen arrives marked read (and is saved).
//  - Read marks go through QVAnnouncementMgr and outlive the screen.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVNotice/QVAnnouncementModel.h"

inline constexpr const char KQVAnnouncement[] = "公告";
inline constexpr const char KQVAnnouncementsAllRead[] = "全部已读";
inline constexpr const char KQVAnnouncementsNoNetTitle[] = "没有网络，点击重新加载";
inline constexpr long KQVAnnouncementsPageCount = 20;

class QVAnnouncementsViewController : public QVTableViewController {
  public:
    using ItemList = std::vector<std::shared_ptr<QVAnnouncementItem>>;

    void viewDidLoad() override;

    void handleRightBarEvent(QVSender sender);
    void handleListLoadInitDataEvent();
    void handleListLoadMoreEvent();
    // The reply of one page request (also the entry for tests).
    void handleRequestReply(bool failed, const std::shared_ptr<QVBaseResponse>& response,
                            const std::optional<QVRequestError>& error);
    void handleUpdateAnnouncementList(const std::shared_ptr<QVBaseResponse>& response);
    void handleSetAllReadEvent(const ItemList& items);

    const ItemList& announcementList() const { return announcementList_; }
    bool isLoadingNewData() const { return isLoadingNewData_; }
    bool isAllRead() const { return isAllRead_; }
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }

    // ---- Table
    void pullToRefreshAction() override { handleListLoadInitDataEvent(); }
    void infiniteScrollingAction() override { handleListLoadMoreEvent(); }
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

    // Pushes a new list on the root navigation stack and marks the latest id as seen.
    static void showAnnouncementsViewController();

  private:
    void requestAnnouncements(const std::string& startIndex);
    void syncItemList();

    ItemList announcementList_;
    bool isLoadingNewData_ = false;
    bool isAllRead_ = false;
    std::shared_ptr<platform::ui::View> backgroundView_;
};
