/*
 * Declares a screen that owns three list pages, and the page type, which does its own loading and
 * is its own table's data source and delegate. The screen passes each page its type and plan id
 * once, during set-up, and afterwards only tells it to reload; pages report nothing back. Both
 * types hand out shared pointers to themselves, so they must be created under shared ownership, as
 * ViewController::make is used for here.
 */
#pragma once
// QVRentOrMortgagePlanRecordViewController and QVRentOrMortgagePlanRecordListViewController
// "转出记录" of one rent or mortgage plan: three segments ("全部", "成功", "失败"), each a
// paged list ("plan/loadRentOrMortgagePaymentRecordList", type 434, 20 a page, the next page
// after the last record's indexId) with pull-to-refresh and load-more; a record opens the
// shared trade-record detail. Coming back to the screen reloads all three lists.
//
// Main thread only; blocks hold their page weakly and a released list withdraws its requests.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVSegmentControl.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanListModel/QVRentOrMortgagePlanListItems.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

// Forward declarations are enough because the members are shared_ptrs, which may name an
// incomplete type; code that uses the views includes their headers.
class QVToastView;
class QVNetWorkBadView;

inline constexpr const char KQVRentOrMortgagePlanRepaymentRecord[] = "转出记录";

// One page of records for one type and one plan. Its paging state belongs to it alone, so the
// three pages can load, refresh and fail independently of each other.
class QVRentOrMortgagePlanRecordListViewController : public platform::ui::ViewController,
                                                     public platform::ui::TableViewDataSource,
                                                     public platform::ui::TableViewDelegate,
                                                     public QVConnectionItemDelegate {
  public:
    ~QVRentOrMortgagePlanRecordListViewController() override;
    void viewDidLoad() override;

    std::uint64_t rentOrMortgagePlanRecordListType() const { return listType_; }
    // Set before the view loads; neither setter reloads, so a later change shows up only in the
    // next request, while the table keeps the identifier made from the old type.
    void setRentOrMortgagePlanRecordListType(std::uint64_t v) { listType_ = v; }
    const std::string& rentOrMortgagePlanId() const { return rentOrMortgagePlanId_; }
    void setRentOrMortgagePlanId(std::string v) { rentOrMortgagePlanId_ = std::move(v); }
    // "-1" for the first page, else the last record's cursor.
    std::string startIndex() const;
    bool isLoadingNewData() const { return isLoadingNewData_; }
    const std::vector<std::shared_ptr<QVRentOrMortgagePlanRecordListItem>>& itemList() const {
        return itemList_;
    }

    // Sends one request for whatever the flags describe at that moment. To refresh from the top,
    // use the load-init event instead, which sets isLoadingNewData_ first; called directly with
    // rows present, this asks for the rows after the last one.
    void listDataNetRequest();
    void handleRentOrMortgagePlanRecordListLoadInitDataEvent(QVSender sender);
    void handleRentOrMortgagePlanRecordListLoadMoreEvent(QVSender sender);
    void handleUpdateRentOrMortgagePlanRecordListDataEvent();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    // Expects to run while isLoadingNewData_ still describes the reply's request, and needs the
    // table built by viewDidLoad.
    void handleUpdateList(const nlohmann::json& dictionary);
    void handleJumpDetailViewControllerEvent(
        const std::shared_ptr<QVRentOrMortgagePlanRecordListItem>& item);
    void buriedPointEvent();

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }

  private:
    std::shared_ptr<QVRentOrMortgagePlanRecordListViewController> self();

    // 0, 1 or 2 as the screen assigns it, in segment order. It is sent to the server as the
    // filter, ends the table's accessibility name and picks the tap event.
    std::uint64_t listType_ = 0;
    std::string rentOrMortgagePlanId_;
    // Rows in the order received. The last one's indexId is the cursor for the next page, so
    // sorting or trimming this vector would break paging.
    std::vector<std::shared_ptr<QVRentOrMortgagePlanRecordListItem>> itemList_;
    // True from the start of a refresh until its reply is handled. The view's first load doesn't
    // set it.
    bool isLoadingNewData_ = false;
    // Covers load-more only; the first load leaves it false although its request sits in
    // nextPageItem_.
    bool isLoadingMore_ = false;
    // The next page's request while it runs; staleNextPage_: a reload started after it, so
    // its rows are dropped (the reload replaces the rows they would follow).
    std::shared_ptr<QVConnectionItem> nextPageItem_;
    bool staleNextPage_ = false;
    std::shared_ptr<QVToastView> toastView_;
    std::shared_ptr<QVNetWorkBadView> networkBadView_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::View> backgroundView_;
};

// Owns the segment control, the paging scroll view and the three pages, and maps one index, 0 to
// 2, onto all of them.
class QVRentOrMortgagePlanRecordViewController : public QVBaseViewController,
                                                 public QVSegmentControlDelegate,
                                                 public platform::ui::ScrollViewDelegate {
  public:
    ~QVRentOrMortgagePlanRecordViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void setupSubViews();
    // Moves the scroll view only. The segment and selectedIndex_ are left to the caller, and an
    // index outside 0 to 2 is ignored.
    void showPageWithIndex(long index, bool animated);
    void notifySegmentControl(QVSegmentControl& segmentControl, long selectedIndex,
                              bool animated) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    void handleBackButtonEvent(QVSender sender);

    const std::string& rentOrMortgagePlanId() const { return rentOrMortgagePlanId_; }
    // Must be set before the view loads, because set-up copies the id into each page and a later
    // change doesn't reach them.
    void setRentOrMortgagePlanId(std::string v) { rentOrMortgagePlanId_ = std::move(v); }
    long selectedIndex() const { return selectedIndex_; }
    // Stores the index without moving anything; the next viewWillAppear applies it to the segment
    // and the pages. Set before the push, it chooses the page the screen opens on.
    void setSelectedIndex(long v) { selectedIndex_ = v; }
    const std::vector<std::shared_ptr<QVRentOrMortgagePlanRecordListViewController>>&
    listViewControllers() const {
        return listViewControllers_;
    }
    std::shared_ptr<QVSegmentControl> segmentControl() const { return segmentControl_; }
    double segmentTopConstraint() const { return segmentTopConstraint_; }
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }

  private:
    // Can be repeated at will, as it derives frames and content size from the scroll view's
    // current bounds.
    void layOutPages();

    std::string rentOrMortgagePlanId_;
    long selectedIndex_ = 0;
    // The offset below the 64-point bar: 0, or 24 once set-up has run on an X-class screen.
    double segmentTopConstraint_ = 0;
    // False only until the first appearance, and from then on it means that appearing again
    // reloads the lists.
    bool isRefreshLoadingData_ = false;
    // Event names for segment taps, by segment index; a swipe doesn't report them directly.
    std::vector<std::string> buriedPointArray_;
    // In segment order, so the position is both the page index and the list's type.
    std::vector<std::shared_ptr<QVRentOrMortgagePlanRecordListViewController>> listViewControllers_;
    std::shared_ptr<QVSegmentControl> segmentControl_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
};
