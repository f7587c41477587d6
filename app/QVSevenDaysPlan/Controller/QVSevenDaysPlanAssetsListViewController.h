#pragma once
// QVSevenDaysPlanAssetsListViewController
// One record list of the seven-days holdings: join (assetsListType 1) or exit (2)
// records, 20 a page over GET "v1/plan/sevenDay/trade/list", with pull-down refresh,
// pull-up loading and a server-worded empty state. It sends nothing by itself: its first
// page comes with the holdings page's refresh broadcast. Every successful page broadcasts
// the plan's figures to the holdings page. A row's tap opens the record's detail and
// records "seven04003" / "seven04004". A page that fails is told by the holdings page
// (QVSevenDaysPlanAssetsViewController::showListLoadFailure).
//
// Replies are applied only when they answer the list's latest request: an older reply
// that arrives late (a reload overtaking a load-more, or the reverse) is dropped, so no
// record is shown twice and a stale page never replaces a newer one.
//
// Main thread only. Completions and row blocks hold the list weakly.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVToastView.h"
#include "QVSevenDaysPlan/Model/ItemModel/TradeRecords/QVSevenDaysPlanTradeRecordsItems.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class QVSevenDaysPlanAssetsViewController;

class QVSevenDaysPlanAssetsListViewController : public platform::ui::ViewController,
                                                public platform::ui::TableViewDataSource,
                                                public platform::ui::TableViewDelegate {
  public:
    ~QVSevenDaysPlanAssetsListViewController() override;
    void viewDidLoad() override;

    std::int64_t assetsListType() const { return assetsListType_; }
    void setAssetsListType(std::int64_t type) { assetsListType_ = type; }

    void prepareDatas();
    void handleRefreshParameter(const platform::Notification& notification);
    void handleListLoadInitDataEvent();
    void handleListLoadMoreEvent();
    // isPull: a pull control started the load, so no loading toast of the list's own.
    void handleListDataRequest(bool isPull);
    // "" while reloading or with no records, else the last record's indexId.
    std::string startId() const;
    // The start index sent for a cursor: 0 for "", else its leading decimal digits as a
    // 32-bit integer (0 when there are none or they do not fit).
    static std::int32_t startIndexForStartId(const std::string& startId);
    void handleTradeRecord(const std::optional<nlohmann::json>& data);
    void handleNoDataEvent(const QVSevenDaysPlanNoDataItem& item);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    const std::vector<std::shared_ptr<QVSevenDaysPlanTradeInfoItem>>& itemList() const {
        return itemList_;
    }
    bool isLoadingNewData() const { return isLoadingNewData_; }
    const std::string& assetsString() const { return assetsString_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }
    std::shared_ptr<platform::ui::Label> noDataTitleLabel() const { return noDataTitleLabel_; }
    std::shared_ptr<platform::ui::Label> noDataSubTitleLabel() const {
        return noDataSubTitleLabel_;
    }
    std::shared_ptr<platform::ui::Label> noDataDescriptionLabel() const {
        return noDataDescriptionLabel_;
    }
    std::shared_ptr<QVToastView> toastView() const { return toastView_; }
    // A page of records (or the empty state) has been shown since the list was made.
    bool pageShown() const { return pageShown_; }

  private:
    std::shared_ptr<QVSevenDaysPlanAssetsListViewController> self();
    void openRecord(const std::shared_ptr<QVSevenDaysPlanTradeInfoItem>& item);
    void showListLoadFailure(const QVRequestError& error);
    // The holdings page the list lies on, or null.
    std::shared_ptr<QVSevenDaysPlanAssetsViewController> holdings();

    std::int64_t assetsListType_ = KQVSevenDaysTradeTypeJoin;
    std::vector<std::shared_ptr<QVSevenDaysPlanTradeInfoItem>> itemList_;
    bool isLoadingNewData_ = false;
    std::string assetsString_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::View> backgroundView_;
    std::shared_ptr<platform::ui::Label> noDataTitleLabel_;
    std::shared_ptr<platform::ui::Label> noDataSubTitleLabel_;
    std::shared_ptr<platform::ui::Label> noDataDescriptionLabel_;
    std::optional<platform::ui::AttributedString> noDataSubTitleAttributedString_;
    std::optional<platform::ui::AttributedString> noDataDescriptionAttributedString_;
    std::shared_ptr<QVToastView> toastView_;
    bool pageShown_ = false;
    // Counts requests; a reply is applied only when it answers the latest one.
    std::uint64_t requestSerial_ = 0;
};
