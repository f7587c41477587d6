#pragma once
// QVTradeRecordDetailsController
// One trade record in full: the three-step progress, an optional tip, the server's detail
// lines and, for a withdrawal in status 3, an operation banner. One request at load
// (GET "v1/account/trade/recordDetail"); nothing refreshes it later.
//
// Back (button or swipe) returns to the root and the home tab when the screen below is
// the trade success page; otherwise it pops one screen. A swipe never starts the system's
// interactive pop: it runs this back rule at once.
//
// Main thread only. The completion holds the page weakly.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseUI/QVPopGestureTakeover.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVTradeRecords/Model/QVTradeRecordsRecords.h"
#include "platform/ui/GestureRecognizer.h"

// One row of the page: exactly one of the three is set.
struct QVTradeRecordDetailRow {
    std::shared_ptr<QVTradeRecordDetailProgressItem> progress;
    std::optional<QVTradeRecordDetailMarker> marker;
    std::shared_ptr<QVTradeRecordDetailListItem> line;
};

class QVTradeRecordDetailsController : public QVTableViewController,
                                       public platform::ui::GestureRecognizerDelegate {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void handleBackEvent(QVSender sender) override;
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& g) override;

    void setupSubiews();
    void netTradeRecoreDetailRequest();
    void handleTradeRecordDetailRequest(const std::optional<nlohmann::json>& data);
    void setupFooterView();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // The operation row's banner type: 6 for a withdrawal in status 3, 4 for another
    // withdrawal, else 0.
    std::uint64_t operationBannerType() const;
    std::shared_ptr<QVTradeRecordDetailRow> rowAt(std::size_t index) const {
        return itemAt<QVTradeRecordDetailRow>(index);
    }

    // ---- Properties, set by the opener before the push
    const std::string& tradeRecordId() const { return tradeRecordId_; }
    void setTradeRecordId(std::string id) { tradeRecordId_ = std::move(id); }
    std::uint64_t tradeType() const { return tradeType_; }
    void setTradeType(std::uint64_t type) { tradeType_ = type; }
    const std::optional<std::string>& planRecordId() const { return planRecordId_; }
    void setPlanRecordId(std::optional<std::string> id) { planRecordId_ = std::move(id); }
    const std::optional<std::string>& pageTitleStr() const { return pageTitleStr_; }
    void setPageTitleStr(std::optional<std::string> title) { pageTitleStr_ = std::move(title); }

    // ---- From the reply
    std::uint64_t tradeStatus() const { return tradeStatus_; }
    const std::string& tradeTips() const { return tradeTips_; }

  private:
    std::string tradeRecordId_;
    std::uint64_t tradeType_ = 0;
    std::optional<std::string> planRecordId_;
    std::optional<std::string> pageTitleStr_;
    std::uint64_t tradeStatus_ = 0;
    std::string tradeTips_;
    QVPopGestureTakeover popGesture_;
};
