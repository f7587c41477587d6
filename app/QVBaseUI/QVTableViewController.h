#pragma once
// The base of every list screen: a base screen with a table wired to the screen as
// delegate and data source, a list of row items, a page size for paged requests, and
// optional pull-to-refresh and load-more controls that call two overridable hooks.
//
// Guarantees:
//  - Main thread only.
//  - All defaults are set in viewDidLoad; a subclass that wants others (a larger page, a
//    header, a footer) sets them in its own viewDidLoad after calling the base.
//  - The controls are installed at the first viewWillAppear and never again; on every
//    appearance with an empty item list the footer is hidden (the subclass shows it again
//    when data arrives). Operations on a control that was not installed do nothing.
//  - The refreshing blocks hold the screen weakly.

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/TableView.h"

// The app's pull-to-refresh header: picture sequences only (no time or state text).
class QVRefreshGifHeader : public platform::ui::RefreshGifHeader {
  public:
    static constexpr int kPullingFrameCount = 28;
    static constexpr int kLoadingFrameCount = 29;
    static constexpr int kLoadingHoldCount = 10;

    static std::shared_ptr<QVRefreshGifHeader> headerWithRefreshingBlock(RefreshingBlock block) {
        return RefreshHeader::headerWithRefreshingBlock<QVRefreshGifHeader>(std::move(block));
    }
    // The same with a target (held weakly) and its action.
    template <class T>
    static std::shared_ptr<QVRefreshGifHeader> headerWithRefreshingTarget(
        const std::shared_ptr<T>& target, void (T::*action)()) {
        std::weak_ptr<T> weak = target;
        return headerWithRefreshingBlock([weak, action] {
            if (auto strong = weak.lock()) ((*strong).*action)();
        });
    }
    // "dropdown_pulling__000<n>" for 1..28 and "dropdown_loading_0<n>" for 1..29.
    static std::string pullingFrameName(int n);
    static std::string loadingFrameName(int n);

  protected:
    void prepare() override;
};

// The rows' items are the subclass's own records.
using QVItemList = std::vector<std::shared_ptr<void>>;

class QVTableViewController : public QVBaseViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kSpaceCellIdentifier = "spaceCellIdentifier";

    // The interface file's table: under the top bar, filling the rest of the view.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    // ---- Hooks
    virtual void pullToRefreshAction() {}
    virtual void infiniteScrollingAction() {}

    // ---- Controls
    bool isRefreshViewAnimating() const;
    bool isInfiniteScrollingViewAnimating() const;
    void stopRefreshAction();
    void stopInfiniteAction();
    void updateRefreshFooterTitle(const std::string& title, long state);
    std::shared_ptr<QVRefreshGifHeader> refreshHeader() const;
    std::shared_ptr<platform::ui::RefreshAutoStateFooter> refreshFooter() const;

    // ---- Cells and table
    std::shared_ptr<platform::ui::TableViewCell> cellForSpace(platform::ui::TableView& tableView);
    void setTableViewContentInsetAdjustmentNever();

    // ---- Default data source: one section, no rows
    long numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    // Before the view loads (a subclass's own interface file).
    void setTableView(std::shared_ptr<platform::ui::TableView> tableView) {
        tableView_ = std::move(tableView);
    }
    QVItemList& itemList() { return itemList_; }
    void setItemList(QVItemList items) { itemList_ = std::move(items); }
    template <class T>
    std::shared_ptr<T> itemAt(std::size_t index) const {
        return index < itemList_.size() ? std::static_pointer_cast<T>(itemList_[index]) : nullptr;
    }
    long pageSize() const { return pageSize_; }
    void setPageSize(long size) { pageSize_ = size; }
    bool showPullToRefresh() const { return showPullToRefresh_; }
    void setShowPullToRefresh(bool v) { showPullToRefresh_ = v; }
    bool showInfiniteScrolling() const { return showInfiniteScrolling_; }
    void setShowInfiniteScrolling(bool v) { showInfiniteScrolling_ = v; }
    bool shouldLoadTableView() const { return shouldLoadTableView_; }
    void setShouldLoadTableView(bool v) { shouldLoadTableView_ = v; }

  private:
    std::shared_ptr<platform::ui::TableView> tableView_;
    QVItemList itemList_;
    long pageSize_ = 20;
    bool showPullToRefresh_ = false;
    bool showInfiniteScrolling_ = false;
    bool shouldLoadTableView_ = true;
};
