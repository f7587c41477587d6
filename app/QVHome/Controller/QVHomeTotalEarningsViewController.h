#pragma once
// QVHomeTotalEarningsViewController
// "收益明细": the head row with the total and the last week's and month's earnings, then the
// user's earnings entries in the server's order, 20 a page through GET "v1/account/incomes"
// (cursor 0 for the first page, then the last entry's "startIndex"), with pull-to-refresh
// and load-more. The first page loads once, when the view loads; a refresh replaces the
// rows when its answer arrives.
//
// A reply without "earningInfo" keeps the last known figures of the head row and of the
// app-wide total (QVAppSharedDataMgr) instead of blanking them.
//
// Main thread only. The request's completion holds the page weakly; an answer for a page
// that is gone is dropped.

#include <memory>
#include <string>
#include <vector>

#include "QVHome/Controller/QVHomePagedListViewController.h"
#include "QVHome/Model/QVHomeTotalEarningsRequests.h"

inline constexpr const char KQVHomeTotalEarnins[] = "收益明细";
// The footer's idle title after a load failed for want of a connection.
inline constexpr const char KQVHomeTotalEarningsNoNetworkTitle[] = "没有网络，点击重新加载";

class QVHomeTotalEarningsViewController : public QVHomePagedListViewController {
  public:
    // A row: the head record or one entry.
    struct Row {
        std::shared_ptr<QVHomeTotalEarningsInfoItem> info;
        std::shared_ptr<QVHomeTotalEarningsTipsItem> tips;
        std::shared_ptr<QVHomeTotalEarningsItem> entry;
    };

    void loadView() override;
    void viewDidLoad() override;

    void handleBackButtonEvent(QVSender sender);
    // The next page's cursor: "" while refreshing or when the last row is no entry, else
    // the last entry's earningId.
    std::string startId() const;
    void totalEarningsListNetRequest();
    void handleUpdateTotalEarninsList(const std::shared_ptr<QVBaseResponse>& response);
    void handleNetworkBadEvent();

    // ---- Table
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    const std::vector<Row>& itemList() const { return itemList_; }

  protected:
    void requestListPage() override { totalEarningsListNetRequest(); }
    std::size_t listRowCount() const override { return itemList_.size(); }

  private:
    std::vector<Row> itemList_;
};
