#pragma once
// QVDreamPlanAssetsDetailListViewController
// One list of the dream plan history: the plans of one state, 20 rows a page, paged by the
// last row's cursor. Pull-to-refresh reloads from the first page; the footer loads the
// next. A tap opens the plan's detail page on the root stack.
//
// Guarantees:
//  - One reload at a time and one load-more at a time; a reload makes every earlier
//    request's reply stale, and a stale reply is dropped, so no row is listed twice.
//  - A failed page leaves the rows held; only a lost connection with no rows offers the
//    network-error view, whose retry asks for the page again.
//
// Main thread only; the request's block holds the list weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTargetAction.h"
#include "QVDreamPlan/Model/QVDreamPlanListRequests.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class QVBaseResponse;

class QVDreamPlanAssetsDetailListViewController : public platform::ui::ViewController,
                                                  public platform::ui::TableViewDataSource,
                                                  public platform::ui::TableViewDelegate {
  public:
    void viewDidLoad() override;

    void handleAssetsDetailListLoadInitDataEvent(QVSender sender);
    void handleAssetsDetailListLoadMoreEvent(QVSender sender);
    void handleUpdateDreamPlanAssetsDetailListDataEvent();
    void listDataNetRequest();
    void handleLoadDreamPlanAssetsSuccess(const std::optional<nlohmann::json>& data);
    // Opens the plan of the row: records the row's event and pushes its detail page.
    void handleSelectRow(std::size_t row);

    // ---- Table
    long numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    QVDreamPlanAssetsDetailListType dreamPlanAssetsDetailListType() const { return listType_; }
    void setDreamPlanAssetsDetailListType(QVDreamPlanAssetsDetailListType v) { listType_ = v; }
    bool isFromList() const { return isFromList_; }
    void setIsFromList(bool v) { isFromList_ = v; }
    const QVDreamPlanDetailListItemList& itemList() const { return itemList_; }
    bool isLoadingNewData() const { return isLoadingNewData_; }
    // The cursor of the next request: "" while reloading or with no rows, else the last
    // row's indexId.
    std::string startIndex() const;

    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::View> emptyView() const { return emptyView_; }

  private:
    void handleReply(std::uint64_t generation, bool reload, bool failed,
                     const std::shared_ptr<QVBaseResponse>& response,
                     const std::optional<QVRequestError>& error);
    void showNetworkBadView();

    QVDreamPlanAssetsDetailListType listType_ = QVDreamPlanAssetsDetailListTypeSaving;
    bool isFromList_ = false;
    QVDreamPlanDetailListItemList itemList_;
    bool isLoadingNewData_ = false;
    bool isLoadingMore_ = false;
    // Bumped by every reload; a reply of an older generation is stale.
    std::uint64_t generation_ = 0;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::View> emptyView_;
};
