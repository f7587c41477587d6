#pragma once
// QVHomeWaitToBeMatchViewController
// "待匹配": money bought but not yet matched. The head shows the waiting amount, yesterday's
// earnings and the seven-day yield, with an allowance badge that opens the explanation
// dialog while the server runs a campaign; then the notice line when the server asks, a
// heading, and the waiting transactions, 20 a page through "profile/v2/loadWaitMatchAssets"
// (type 181; cursor "-1" for the first page, then the last transaction's id), with
// pull-to-refresh and load-more. Every appearance reloads the first page.
//
// Main thread only. Blocks hold the page weakly; on release the page withdraws its pending
// requests.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVHome/Model/QVHomeWaitToBeMatchRequests.h"

inline constexpr const char KQVHomeToBeMatchAssets[] = "待匹配";
inline constexpr const char KQVCellType[] = "QVCellType";

class QVHomeWaitToBeMatchViewController : public QVTableViewController,
                                          public QVConnectionItemDelegate {
  public:
    // A row: the head, the notice, a marker ({KQVCellType: 0} heading, 1 no records) or a
    // transaction.
    struct Row {
        std::shared_ptr<QVHomeWaitToBeMatchEarningStatusItem> status;
        std::shared_ptr<QVHomeWaitToBeMatchTipsItem> tips;
        std::optional<std::uint64_t> cellType;
        std::shared_ptr<QVHomeWaitToBeMatchCalculateStateListItem> transaction;
    };

    ~QVHomeWaitToBeMatchViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void pullToRefreshAction() override;
    void infiniteScrollingAction() override;
    void handleBackEvent(QVSender sender) override;

    void handleListLoadInitDataEvent(QVSender sender);
    void handleListLoadMoreEvent(QVSender sender);
    // "-1" while reloading from the start or with no transactions, else the last
    // transaction's id.
    std::string startIndex() const;
    void homeWaitToBeMatchAssetsNetRequest();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item);
    // No rows yet: the network view; else a toast over the rows kept.
    void showWaitMatchLoadFailure(const OptString& message);
    VoidBlock waitMatchReload();
    void handleUpdateToBeMatchAssets(const nlohmann::json& dictionary);
    // Shows the allowance dialog over the screen with the seven texts.
    static void showDialogViewControllerWithSelf(
        const std::shared_ptr<platform::ui::ViewController>& screen,
        const std::string& activityTitle, const std::string& activityDescription,
        const std::string& moneyManagement, const std::string& moneyMangementRate,
        const std::string& platformAllowance, const std::string& planformAllowanceRate,
        const std::string& andDescription);

    // ---- Table and scrolling
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

    // ---- Properties
    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<std::shared_ptr<QVHomeWaitToBeMatchCalculateStateListItem>>& calculateList()
        const {
        return calculateList_;
    }
    bool isLoadingNewData() const { return isLoadingNewData_; }
    bool isShowNoRecordCell() const { return isShowNoRecordCell_; }

  private:
    std::shared_ptr<QVHomeWaitToBeMatchViewController> self();
    std::shared_ptr<platform::ui::TableViewCell> cellForWaitToBeMatchEarningStatusItem(
        platform::ui::TableView& tableView, const QVHomeWaitToBeMatchEarningStatusItem& item);
    void appendRow(Row row);

    std::vector<Row> rows_;
    std::vector<std::shared_ptr<QVHomeWaitToBeMatchCalculateStateListItem>> calculateList_;
    bool isLoadingNewData_ = false;
    bool isShowNoRecordCell_ = false;
};
