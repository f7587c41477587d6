#pragma once
// QVAddSevenDaysPlanDetailController
// One seven-days join or exit record: the amount with its status words, the server's
// description lines and, when the reply has one, the term's progress bar, drawn with the
// add-rate detail rows. Every appearance fetches the record again over GET
// "v1/plan/sevenDay/trade/detail" and rebuilds the rows; a failure keeps the rows shown.
// Bar title: pageTitleStr, or "加入详情" when it is empty.
//
// Main thread only. The completion holds the page weakly.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QVBaseUI/QVTableViewController.h"
#include "QVSevenDaysPlan/Model/ItemModel/TradeRecords/QVSevenDaysPlanTradeRecordsItems.h"

class QVAddRateDetailHeaderCell;
class QVAddRateDetailInfoCell;
class QVAddRateDetailProgressCell;

inline constexpr const char KQVAddSevenDaysPlanDetailControllerName[] =
    "QVAddSevenDaysPlanDetailController";
inline constexpr const char KQVSevenDaysRecordDetailTitle[] = "加入详情";

// What an opener by name hands over.
struct QVSevenDaysRecordDetailParams {
    std::string tradeRecordId;
    std::int64_t tradeType = KQVSevenDaysTradeTypeJoin;
    std::string pageTitleStr;
};

using QVAddSevenDaysPlanDetailRow =
    std::variant<std::shared_ptr<QVAddSevenDaysPlanAmountItem>,
                 std::shared_ptr<QVAddSevenDaysPlanTradeDescItem>,
                 std::shared_ptr<QVAddSevenDaysPlanProgressInfoItem>>;

class QVAddSevenDaysPlanDetailController : public QVTableViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    void setUpSubviews();
    void showRequestToastView();
    void handleTradeRecordDetailRequest();
    void handleTradeRecordsDetail(const std::optional<nlohmann::json>& data);
    // The bar's fraction for a progress text: ceil(p x 100) / 100 in single precision;
    // 0 for a text that is not a number.
    static double roundedProgress(const std::string& progressText);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<QVAddRateDetailHeaderCell> tableView_addSevenDaysPlanDetailHeaderItem(
        platform::ui::TableView& tableView, const QVAddSevenDaysPlanAmountItem& item);
    std::shared_ptr<QVAddRateDetailInfoCell> tableView_addSevenDaysPlanTradeDescInfoItem(
        platform::ui::TableView& tableView, const QVAddSevenDaysPlanTradeDescItem& item);
    std::shared_ptr<QVAddRateDetailProgressCell> tableView_addSevenDaysPlanProgressInfoItem(
        platform::ui::TableView& tableView, const QVAddSevenDaysPlanProgressInfoItem& item);

    // ---- Properties, set by the opener before the push
    const std::string& tradeRecordId() const { return tradeRecordId_; }
    void setTradeRecordId(std::string id) { tradeRecordId_ = std::move(id); }
    std::int64_t tradeType() const { return tradeType_; }
    void setTradeType(std::int64_t type) { tradeType_ = type; }
    const std::string& pageTitleStr() const { return pageTitleStr_; }
    void setPageTitleStr(std::string title) { pageTitleStr_ = std::move(title); }

    const std::vector<QVAddSevenDaysPlanDetailRow>& rows() const { return rows_; }

  private:
    std::string tradeRecordId_;
    std::int64_t tradeType_ = KQVSevenDaysTradeTypeJoin;
    std::string pageTitleStr_;
    std::vector<QVAddSevenDaysPlanDetailRow> rows_;
};
