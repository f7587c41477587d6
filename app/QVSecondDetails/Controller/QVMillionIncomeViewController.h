#pragma once
// QVMillionIncomeViewController
// The statistics page "万元日收益": a header with the latest income per ten thousand yuan,
// one line with the historical highest and lowest figures, and one row per day with a
// bar whose length is the day's figure relative to the largest of the list.
//
// The statistics pages (this one, the seven-days rate and the turnover page) share one
// pattern: they load when the view loads and on each pull-to-refresh, a reply replaces
// all rows, and any reply, failed or not, hides the loading indicator and ends the
// refresh header. A failure keeps the rows and shows the error's message for 1.5 s
// (nothing for a code that logs the user out).
//
// Main thread only; the request's completion holds the page until it runs.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVSecondDetails/Model/QVMillionIncomeModels.h"

inline constexpr const char KQVExtremeIncomes[] = "万元日收益";

class QVMillionIncomeViewController : public QVTableViewController {
  public:
    struct Entry {
        std::shared_ptr<QVMillionIncomeHeaderInfo> header;
        std::shared_ptr<QVMillionIncomeMaxAndMinInfo> maxAndMin;
        std::shared_ptr<QVMillionIncomeInfo> day;
    };

    void viewDidLoad() override;

    void millionIncomeNetRequest();
    // The completion of one request (also the entry for tests).
    void handleMillionIncomeReply(bool failed, const std::shared_ptr<QVBaseResponse>& response,
                                  const std::optional<QVRequestError>& error);
    void handleLoadMillionIncomeResponse(const std::optional<nlohmann::json>& data);
    void handleMillionIncomeResponse(const std::optional<nlohmann::json>& data);
    void handleRefreshEvent(QVSender sender = nullptr);
    void pullToRefreshAction() override { handleRefreshEvent(); }

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    const std::vector<Entry>& entries() const { return entries_; }
    double maxMillionIncome() const { return maxMillionIncome_; }
    std::shared_ptr<QVToastView> toastView() const { return toastView_; }

  private:
    void endLoading();

    std::vector<Entry> entries_;
    double maxMillionIncome_ = 0;
    std::shared_ptr<QVToastView> toastView_;
};
