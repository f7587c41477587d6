#pragma once
// QVSevenDaysEarningsViewController
// The statistics page "七日年化回报率": a header with the headline rate under its caption
// and the historical highest and lowest rates, and one row per day with the day's rate
// and a bar relative to the largest rate of the list. The statistics page pattern of
// QVMillionIncomeViewController.h, with a 60 s loading indicator.
//
// Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVSecondDetails/Model/QVHistoryAnnualizedRateModels.h"

inline constexpr const char KQVSevenDaysEarnings[] = "七日年化回报率";

class QVSevenDaysEarningsViewController : public QVTableViewController {
  public:
    struct Entry {
        std::shared_ptr<QVLoadHistoryAnnualizedRateHeaderInfo> header;
        std::shared_ptr<QVLoadHistoryAnnualizedRateInfo> day;
    };

    void viewDidLoad() override;

    void setupView();
    void loadHistoryAnnualizedRateDataNetRequest();
    // The completion of one request (also the entry for tests).
    void handleHistoryAnnualizedRateReply(bool failed,
                                          const std::shared_ptr<QVBaseResponse>& response,
                                          const std::optional<QVRequestError>& error);
    void handleLoadHistoryAnnualizedRateResponse(const std::optional<nlohmann::json>& data);
    void handleRefreshControlChangedEvent(QVSender sender = nullptr);
    void pullToRefreshAction() override { handleRefreshControlChangedEvent(); }

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    const std::vector<Entry>& historyItemList() const { return historyItemList_; }
    double maxLoadHistoryAnnualizedRate() const { return maxLoadHistoryAnnualizedRate_; }
    std::shared_ptr<QVToastView> toastView() const { return toastView_; }

  private:
    void endLoading();

    std::vector<Entry> historyItemList_;
    double maxLoadHistoryAnnualizedRate_ = 0;
    std::shared_ptr<QVToastView> toastView_;
};
