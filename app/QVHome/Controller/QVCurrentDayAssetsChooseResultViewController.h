#pragma once
// QVCurrentDayAssetsChooseResultViewController
// "可转出资产" narrowed by the filter: the records of one category and either all dates or
// a day range, 20 a page through GET "v1/account/currentAssets/records/byCategory", with
// pull-to-refresh and load-more. The bar above the list shows the category and the range;
// tapping them opens the category or the date sheet, which change the shared filter record
// and reload from the first page. Going back hands the record to the filter page.
//
// Only the newest request's reply is applied: a reply to a request that a later one
// replaced is dropped, so rows are never appended twice.
//
// Main thread only. The request's completion, the retry and the sheets' completions hold
// the page weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVHome/Model/QVCurrentDayAssetsChooseRequests.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

inline constexpr const char KQVCurrentDayAssetsChooseResultTitle[] = "可转出资产";
// The total-balance row's marker in the row list; only ever the first row.
inline constexpr const char KQVCurrrentDayAssetsChooseResultUIType[] =
    "KQVCurrrentDayAssetsChooseResultUIType";

class QVCurrentDayAssetsChooseResultViewController : public QVTableViewController {
  public:
    using ChooseCallBackBlock =
        std::function<void(const std::shared_ptr<QVCurrentDayAssetsChooseModel>& model)>;

    // The results table sits below the category and date bar.
    void loadView() override;
    void viewDidLoad() override;
    // Leaving the navigation stack hands the record back.
    void viewDidDisappear(bool animated) override;

    // Nothing is sent without a logged-in user.
    void loadDataNetRequestWithStartIndex(std::int64_t startIndex);
    void handleListData(const std::optional<nlohmann::json>& data);
    void handleRequestError(const QVRequestError& error,
                            const std::shared_ptr<QVBaseResponse>& response);
    // The cursor of the next page: the last entry's startIndex, else 0.
    std::int64_t startId() const;
    void pullToRefreshAction() override;
    void infiniteScrollingAction() override;
    // Shows the filter in the bar and reloads from the first page.
    void handleTopViewDataEvent();
    void handleShowCategoryEvent();
    void handleShowDateEvent();
    void handleRightBarActionEvent(QVSender sender);
    void categoryViewClickEvent(QVSender sender);
    void dateViewClickEvent(QVSender sender);
    // Hands the record back to the filter page (once).
    void handleBackToParentViewControllerEvent();
    void handleBackEvent(QVSender sender) override;

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Inputs
    std::shared_ptr<QVCurrentDayAssetsChooseModel> chooseModel() const { return chooseModel_; }
    void setChooseModel(std::shared_ptr<QVCurrentDayAssetsChooseModel> model) {
        chooseModel_ = std::move(model);
    }
    const ChooseCallBackBlock& chooseCallBackBlock() const { return chooseCallBackBlock_; }
    void setChooseCallBackBlock(ChooseCallBackBlock block) {
        chooseCallBackBlock_ = std::move(block);
    }

    // ---- State
    bool isLoadingNewData() const { return isLoadingNewData_; }
    const std::string& totalBalance() const { return totalBalance_; }
    // Row i is the total-balance row.
    bool isTotalBalanceRow(std::size_t i) const;
    // The record of row i, nullptr for the total-balance row or past the end.
    std::shared_ptr<QVCurrentDayAssetsChooseResultListItem> listItemAt(std::size_t i) const;

    std::shared_ptr<platform::ui::View> topTagContainedView;
    std::shared_ptr<platform::ui::Button> categoryView;
    std::shared_ptr<platform::ui::Label> categoryLabel;
    std::shared_ptr<platform::ui::Button> dateView;
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::View> backgroundView;
    std::shared_ptr<platform::ui::Label> noRecordTipLabel;
    platform::ui::LayoutConstraintPtr topTagContainedViewTopConstraint;

  private:
    std::shared_ptr<QVCurrentDayAssetsChooseModel> chooseModel_;
    ChooseCallBackBlock chooseCallBackBlock_;
    bool isLoadingNewData_ = false;
    bool handedBack_ = false;
    std::string totalBalance_;
    // Bumped by every request; a reply carrying an older number is stale.
    std::uint64_t requestGeneration_ = 0;
};
