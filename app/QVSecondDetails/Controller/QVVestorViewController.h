#pragma once
// QVVestorViewController
// Today's investments in the current product, 20 rows per request, each page appended
// below the last, under a fixed row of column titles; pull-to-refresh and load-more.
//
// Guarantees:
//  - Main thread only; request completions hold the page weakly.
//  - The cursor is "" while the page reloads, else the last row's id ("%ld"), else "".
//  - The first appearance loads the first page; a later appearance reloads from the
//    first page, so coming back never appends a page twice.
//  - A row whose id the list already shows is not appended again.
//  - A reply, failed or not, ends the loading state (header or footer stopped, loading
//    flag cleared), so a pull retries after a failure; a failure keeps the rows and shows
//    the error's message (nothing for a code that logs the user out).
//  - Other users' phone numbers are shown masked; amounts are exact (QVMoney).

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVSecondDetails/Model/QVTodayInvestmentModels.h"
#include "platform/ui/TableView.h"

inline constexpr const char KQVInvesterList[] = "投资列表";
inline constexpr const char KQVInvesterListEmptyText[] = "今日暂无投资记录";

class QVVestorViewController : public QVBaseViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate {
  public:
    // One entry: the column-title marker or a row.
    struct Entry {
        std::shared_ptr<QVTodayInvestmentHeaderInfoItem> header;
        std::shared_ptr<QVTodayInvestmentInfo> row;
    };
    using EntryList = std::vector<Entry>;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setupSubView();
    void listDataNetRequest();
    void handleLoadInvestmentListDataEvent(QVSender sender = nullptr);
    void handleLoadInvestmentListMoreDataEvent(QVSender sender = nullptr);
    void handleBackEvent(QVSender sender) override;
    // The completion of one request (also the entry for tests).
    void handleInvestmentListReply(bool failed, const std::shared_ptr<QVBaseResponse>& response,
                                   const std::optional<QVRequestError>& error);
    // The reply's whole JSON.
    void handleUpdateInvestorList(const nlohmann::json& sourceData);
    void handleInvestmentParserSuccess(const std::shared_ptr<QVLoadTodayInvestmentParser>& parser);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    const EntryList& investmentItemList() const { return investmentItemList_; }
    bool isLoadingNewData() const { return isLoadingNewData_; }
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }
    double tableViewTopConstraint() const { return tableViewTopConstraint_; }
    std::string startId() const;

  private:
    std::shared_ptr<platform::ui::TableView> tableView_;
    EntryList investmentItemList_;
    bool isLoadingNewData_ = false;
    bool hasAppeared_ = false;
    std::shared_ptr<platform::ui::View> backgroundView_;
    double tableViewTopConstraint_ = 64;
};
