#pragma once
// QVHomeTotalAssetsViewController
// "总资产明细": how a logged-in user's total assets break down. One table: the header with
// the total, the waiting and matched parts and the experience gold; the current-product,
// add-rate and dream-plan rows, then a row for each other position the total counts (so the
// rows add up to it); while money is on its way a spacer, the buying row and the
// withdrawing row; last the invitation row. Every figure is the server's text; the page
// hands the total to QVAppSharedDataMgr and reads it back for the header.
//
// The breakdown ("profile/v4/loadTotalAssetsDetail", type 161) is requested on every
// appearance and every pull; a failed or refused reply leaves the rows of the last success.
// The rows are the reused parser's records, so they show the newest reply.
//
// Main thread only. Blocks that act on the page hold it weakly; on release the page
// withdraws its pending requests.

#include <cstddef>
#include <memory>
#include <optional>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVHome/Model/QVHomeTotalAssetsRequests.h"

inline constexpr const char KQVHomeTotalAssets[] = "总资产明细";
inline constexpr const char KQVPlaceholderCellTypeBlank[] = "QVPlaceholderCellTypeBlank";
// Holdings pages of the plans, opened by name: the add-rate page given its amount
// (std::string), the dream-plan page given its amount and selected index
// (std::pair<std::string, long>).
inline constexpr const char KQVAddRateAssetsViewControllerName[] = "QVAddRateAssetsViewController";
inline constexpr const char KQVDreamPlanAssetsViewControllerName[] =
    "QVDreamPlanAssetsViewController";

class QVHomeTotalAssetsViewController : public QVTableViewController,
                                        public QVConnectionItemDelegate {
  public:
    // What a row holds.
    enum class RowKind { MatchStatus, Asset, Spacer };

    ~QVHomeTotalAssetsViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void pullToRefreshAction() override;

    void totalAssetsNetRequest();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item);
    // No content yet: the network view; else a toast over the rows kept.
    void showTotalAssetsLoadFailure(const OptString& message);
    VoidBlock totalAssetsReload();
    void handleUpdateTotalAssets(const nlohmann::json& dictionary);

    void showHomeTotalAssetsCurrentViewController();
    void handleHomeTotalAssetsAddRatePlaning(const std::shared_ptr<QVHomeTotalAssetsItem>& item);
    void showTradeRecordsViewController();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Rows
    std::optional<RowKind> rowKindAt(std::size_t row) const;
    std::shared_ptr<QVHomeTotalAssetsMatchStatusItem> matchStatusAt(std::size_t row) const;
    std::shared_ptr<QVHomeTotalAssetsItem> assetAt(std::size_t row) const;
    bool hasBuyProcessingItem() const { return hasBuyProcessingItem_; }
    bool hasWithdrawalItem() const { return hasWithdrawalItem_; }

  private:
    std::shared_ptr<QVHomeTotalAssetsViewController> self();
    std::shared_ptr<platform::ui::TableViewCell> cellForHomeTotalAssetsMatchStatusItem(
        platform::ui::TableView& tableView, const QVHomeTotalAssetsMatchStatusItem& item);
    std::shared_ptr<platform::ui::TableViewCell> cellForAsset(
        platform::ui::TableView& tableView, const std::shared_ptr<QVHomeTotalAssetsItem>& item);

    bool hasBuyProcessingItem_ = false;
    bool hasWithdrawalItem_ = false;
    std::vector<RowKind> rowKinds_;
};
