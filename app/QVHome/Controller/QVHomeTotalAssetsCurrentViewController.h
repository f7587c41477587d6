#pragma once
// QVHomeTotalAssetsCurrentViewController
// "可转出资产": the title row with the current total, then the user's movements of the
// current product in the server's order, 20 a page through GET "v1/account/assets" (cursor
// 0 for the first page, then the last entry's "startIndex"), with pull-to-refresh and
// load-more. An entry with an agreement opens it as a web page whose "下载" item starts the
// agreement e-mail flow; when the server allows it, the bar's "筛选" item opens the filter.
//
// Only the newest request's reply is applied: a reply to a request that a later one
// replaced is dropped, so a late page never lands after a refresh (rows are never appended
// twice).
//
// Main thread only. The request's completion, the refresh blocks, the retry and the
// agreement button hold the page weakly; an answer for a page that is gone is dropped.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVHome/Controller/QVHomePagedListViewController.h"
#include "QVHome/Model/QVHomeTotalAssetsCurrentRequests.h"

class QVHomeTotalAssetsCurrentCell;

inline constexpr const char KQVHomeTotalAssetsCurrentTitle[] = "可转出资产";
// The footer's idle title after a load failed for want of a connection.
inline constexpr const char KQVHomeTotalAssetsCurrentNoNetworkTitle[] = "没有网络，点击重新加载";

class QVHomeTotalAssetsCurrentViewController : public QVHomePagedListViewController {
  public:
    // The title record first, then entry records.
    struct Row {
        std::shared_ptr<QVHomeTotalAssetsTitleItem> title;
        std::shared_ptr<QVHomeTotalAssetsCurrentItem> entry;
    };

    void loadView() override;
    void viewDidLoad() override;

    void handleBackButtonEvent(QVSender sender);
    // The next page's cursor: "" while reloading or when the last row is no entry, else
    // the last entry's indexId.
    std::string startId() const;
    void totalAssetsListNetRequest();
    void handleUpdateCurrentList(const std::optional<nlohmann::json>& data);
    void handleNetWorkErrorEvent();

    // The entry row and its agreement button.
    void tableView_cellForRowAtIndexPath_cellData(
        const std::shared_ptr<QVHomeTotalAssetsCurrentCell>& cell,
        const std::shared_ptr<QVHomeTotalAssetsCurrentItem>& item);
    void handleInvestProtocolButtonEvent(
        const std::shared_ptr<QVHomeTotalAssetsCurrentCell>& cell,
        const std::shared_ptr<QVHomeTotalAssetsCurrentItem>& homeTotalAssetsCurrentItem);
    // The entry's agreement page, with "下载" on its bar.
    void pushWebViewController(const std::shared_ptr<QVHomeTotalAssetsCurrentItem>& item);
    // The agreement e-mail flow for investId, protocol type 1.
    void handleDownloadEvent(QVSender sender);
    // The filter page.
    void handleRightBarActionEvent(QVSender sender);

    // ---- Table
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    const std::vector<Row>& itemList() const { return itemList_; }
    const std::string& investId() const { return investId_; }

  protected:
    void requestListPage() override { totalAssetsListNetRequest(); }
    std::size_t listRowCount() const override { return itemList_.size(); }

  private:
    std::vector<Row> itemList_;
    // Bumped by every request; a reply carrying an older number is stale.
    std::uint64_t requestGeneration_ = 0;
    std::string investId_;
};
