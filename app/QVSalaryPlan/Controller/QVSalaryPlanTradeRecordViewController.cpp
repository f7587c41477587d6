/*
 * Drives a segmented, horizontally paged screen of record tables, where each table fetches its own
 * pages. Loads start in viewDidLoad, a pull, a load-more or a retry, and all of them meet in
 * listDataNetRequest; the reply goes through handleReply, which ends the indicators before rows or
 * an error are shown. Two flags and a reload counter decide which record a request starts after
 * and whether its reply still counts. In the container, segment taps and swipes both update
 * selectedIndex_, from which viewWillAppear restores the page.
 */
#include "QVSalaryPlan/Controller/QVSalaryPlanTradeRecordViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVRecordListFrame.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanRecordsRequests.h"
#include "QVTradeRecords/Controller/QVTradeRecordDetailsController.h"
#include "QVTradeRecords/View/QVTradeRecordTableViewCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

// Delay passed with the loading toast; handleReply hides the toast itself when it takes in a
// reply.
constexpr double kSalaryRecordsLoadingDelay = 30;
// Delay passed with the toast that shows a request's error message.
constexpr double kSalaryRecordsErrorDelay = 1.5;

}  // namespace

// ---- One list

void QVSalaryPlanTradeRecordListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    // The list type becomes part of the table's name, so list 1 gets "salaryRecordsTable1". The
    // type therefore has to be set before the view loads.
    tableView_ =
        QVRecordListTable(root->bounds(), "salaryRecordsTable" + std::to_string(tradeListType_));
    tableView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    root->addSubview(tableView_);
    backgroundView_ = QVRecordListEmptyView(root->bounds(), "暂无记录", 80);
    root->addSubview(backgroundView_);

    // shared_from_this needs a controller that a shared_ptr already owns, so this setup cannot
    // move into a constructor.
    auto self =
        std::static_pointer_cast<QVSalaryPlanTradeRecordListViewController>(shared_from_this());
    // The table gets weak references to its data source and delegate, because the controller owns
    // the table and a strong reference back would keep both alive.
    tableView_->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::static_pointer_cast<TableViewDataSource>(self)));
    tableView_->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::static_pointer_cast<TableViewDelegate>(self)));
    // The refresh handlers capture the controller weakly for the same reason: they are installed
    // on a table that it owns.
    std::weak_ptr<QVSalaryPlanTradeRecordListViewController> weak = self;
    QVRecordListInstallRefresh(
        *tableView_,
        [weak] {
            if (auto list = weak.lock()) list->handleListLoadInitDataEvent();
        },
        [weak] {
            if (auto list = weak.lock()) list->handleListLoadMoreEvent();
        });
    // The first load runs with isLoadingNewData_ false and an empty list. It is treated as a next
    // page that starts at the beginning, since startId() returns an empty string.
    listDataNetRequest();
}

// Gives the position the next request continues from. During a reload the old rows are still in
// itemList_, so the flag has to be tested as well as emptiness; otherwise a reload would continue
// after the last old row.
std::string QVSalaryPlanTradeRecordListViewController::startId() const {
    if (isLoadingNewData_ || itemList_.empty()) return "";
    return itemList_.back()->indexId;
}

void QVSalaryPlanTradeRecordListViewController::handleListLoadInitDataEvent() {
    // A second pull while a reload runs is ignored, so at most one reload started here is in
    // progress.
    if (isLoadingNewData_) return;
    // The flag and the counter are changed before the request is built, because listDataNetRequest
    // reads both: the flag empties startId() and the counter is captured for the reply.
    isLoadingNewData_ = true;
    ++reloads_;
    listDataNetRequest();
}

void QVSalaryPlanTradeRecordListViewController::handleListLoadMoreEvent() {
    // A next page beside a reload would follow rows the reload replaces.
    if (QVRecordListHoldsNextPage(tableView_.get(), isLoadingNewData_, isLoadingMore_)) return;
    // Stays set until the reply arrives, where the completion block clears it even if the page is
    // then dropped.
    isLoadingMore_ = true;
    listDataNetRequest();
}

void QVSalaryPlanTradeRecordListViewController::listDataNetRequest() {
    // Nothing is sent without a login or before the view exists; the toast and the error views
    // need view() to be shown in.
    if (!QVUserAccount::sharedUserAccount().isLoginned() || !isViewLoaded()) return;
    // While the table is being pulled, its own refresh indicator is visible, so the loading toast
    // is shown just for the other loads.
    if (!QVRecordListIsPulling(tableView_.get()))
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(
            view(), kSalaryRecordsLoadingDelay);
    auto request = QVLoadSalaryPlanRecordsRequest::initWithDataType(tradeListType_, startId(),
                                                                    KQVTradeRecordCount);
    std::weak_ptr<QVSalaryPlanTradeRecordListViewController> weak =
        std::static_pointer_cast<QVSalaryPlanTradeRecordListViewController>(shared_from_this());
    // The kind of request and the reload count are captured by value now, because both members may
    // have changed by the time the reply comes.
    const bool nextPage = !isLoadingNewData_;
    const std::uint64_t reloads = reloads_;
    request->startRequestWithCompletionBlock(
        [weak, nextPage, reloads](bool failed, std::shared_ptr<QVBaseResponse> response,
                                  std::optional<QVRequestError> error) {
            // If the screen was closed meanwhile, the lock fails and nothing of the reply is used.
            auto list = weak.lock();
            if (!list) return;
            if (nextPage) {
                list->isLoadingMore_ = false;
                // Example: a next page is asked for while reloads_ is 0, then a pull makes it 1.
                // The page's reply compares 0 with 1 and is dropped, so its rows are not added to
                // the reloaded list.
                if (reloads != list->reloads_) {
                    // A reload started meanwhile: its rows replace these.
                    QVRecordListEndNextPage(list->tableView_.get());
                    // Returns without going through handleReply, which would clear
                    // isLoadingNewData_ while the reload it belongs to is still waiting for its
                    // reply.
                    return;
                }
            }
            list->handleReply(failed, response, error);
        });
}

void QVSalaryPlanTradeRecordListViewController::handleReply(
    bool failed, const std::shared_ptr<QVBaseResponse>& response,
    const std::optional<QVRequestError>& error) {
    // The loading toast is hidden first, so that an error toast shown further down is not hidden
    // with it.
    QVToastView::sharedToastView()->hide();
    QVRecordListEndPulling(tableView_.get());
    if (!failed) {
        handleLoadSalaryPlanRecordsListDataSuccess(response);
    } else {
        // A failure may come without an error object; a default one then stands in, so the checks
        // below have something to read.
        const QVRequestError err = error.value_or(QVRequestError());
        if (err.isNetError()) {
            auto bad = QVNetWorkBadView::netWorkBadViewWithText("");
            std::weak_ptr<QVSalaryPlanTradeRecordListViewController> weak =
                std::static_pointer_cast<QVSalaryPlanTradeRecordListViewController>(
                    shared_from_this());
            // The view's block holds the list weakly, so an error view left on screen does not
            // keep the controller alive.
            bad->showInView(view(), [weak](bool) {
                if (auto list = weak.lock()) list->listDataNetRequest();
            });
        } else if (!QVPortMgr::isKickedOffline(err.code())) {
            // Errors whose code means the user was kicked offline show no message here; other
            // errors that are not network errors show their text.
            QVToastView::sharedToastViewWithText(err.messageForError())
                ->showInView(view(), kSalaryRecordsErrorDelay);
        }
    }
    // Cleared last, after success and failure alike: the success handler still needs the flag to
    // tell a reload from a next page.
    isLoadingNewData_ = false;
}

void QVSalaryPlanTradeRecordListViewController::handleLoadSalaryPlanRecordsListDataSuccess(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVSalaryPlanTradeRecordParser::jsonParserWithSelfClass();
    // A missing response is handed to the parser as no data.
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    const auto page = parser->itemList();
    if (auto footer =
            std::dynamic_pointer_cast<RefreshAutoStateFooter>(tableView_->refreshFooter())) {
        footer->setHidden(false);
        // A page is taken as the last one unless it is exactly full. With 20 a page, 20 records
        // leave loading open and 7 end it. If the total is a multiple of 20, one more request
        // returns an empty page and ends it.
        if (static_cast<long>(page.size()) == KQVTradeRecordCount) {
            footer->resetNoMoreData();
        } else {
            // The title is set before the footer enters the no-more-data state that displays it.
            footer->setTitle("没有更多了", RefreshState::NoMoreData);
            footer->endRefreshingWithNoMoreData();
        }
    }
    // Old rows are removed only now that a reload has succeeded, so a failed reload leaves them on
    // screen. For a next page the flag is false and the new rows are appended.
    if (isLoadingNewData_ && !itemList_.empty()) itemList_.clear();
    itemList_.insert(itemList_.end(), page.begin(), page.end());
    backgroundView_->setHidden(!itemList_.empty());
    // An empty list shows its own page; a "no more records" line would only sit above it.
    if (auto footer = tableView_->refreshFooter(); footer && itemList_.empty())
        footer->setHidden(true);
    // The row methods read itemList_ directly, so the table has to be reloaded after the list
    // changes.
    tableView_->reloadData();
}

void QVSalaryPlanTradeRecordListViewController::buriedPointEvent() {
    static const char* const kEvents[] = {"salary03025", "salary03026", "salary03027"};
    // The list type is the index into the three event names, so type 1 sends "salary03026". A type
    // of 3 or more sends nothing instead of reading past the array.
    if (tradeListType_ < 3)
        QVBuriedPointTool::salary03ModuleBuriedPointEvent(kEvents[tradeListType_]);
}

long QVSalaryPlanTradeRecordListViewController::numberOfSectionsInTableView(TableView&) {
    return 1;
}

long QVSalaryPlanTradeRecordListViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList_.size());
}

double QVSalaryPlanTradeRecordListViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath&) {
    return QVTradeRecordTableViewCell::cellHeight();
}

std::shared_ptr<TableViewCell>
QVSalaryPlanTradeRecordListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QVTradeRecordTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(QVTradeRecordTableViewCell::kReuseIdentifier));
    if (!cell) cell = View::make<QVTradeRecordTableViewCell>();
    // A negative row turns into a very large unsigned number, so the single comparison below
    // rejects both ends of the range.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= itemList_.size()) return cell;
    const auto& item = *itemList_[row];
    cell->titleLabel()->setText(item.title);
    cell->timeLabel()->setText(item.date);
    cell->timeLabel()->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 11));
    cell->moneyLabel()->setText(item.amount);
    // Amounts containing "元" are restyled with two fonts. The plain text set above remains if
    // fillLabel returns nothing.
    if (item.amount.find("元") != std::string::npos) {
        if (auto text = QVBaseUICommon::fillLabel(
                item.amount, QVFont::fontBiggerWithName("HelveticaNeue-Light", 16),
                Font::systemFont(15)))
            cell->moneyLabel()->setAttributedText(text);
        cell->moneyLabel()->setTextAlignment(TextAlignment::Right);
    }
    cell->descriptionLabel()->setText(item.statusDescription);
    // Status 3 switches the description colour and the arrow image together, so the two stay in
    // step.
    const bool highlighted = item.tradeStatus == 3;
    cell->descriptionLabel()->setTextColor(
        QVColor::colorWithValue(highlighted ? 0xFF976A01 : 0xFF999999));
    cell->rightArrowImageView()->setImage(platform::media::Image::named(
        highlighted ? "icon_home_rightarrow_lightyellow" : "icon_home_rightarrow_lightgray"));
    return cell;
}

void QVSalaryPlanTradeRecordListViewController::tableView_didSelectRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The row is checked against the current list before its record is read, as in the cell
    // method.
    if (row >= itemList_.size()) return;
    buriedPointEvent();
    const auto& item = *itemList_[row];
    auto detail = ViewController::make<QVTradeRecordDetailsController>();
    detail->setTradeRecordId(item.recordId);
    detail->setPlanRecordId(item.planRecordId);
    detail->setTradeType(item.tradeType);
    detail->setPageTitleStr(item.pageTitle);
    std::shared_ptr<NavigationController> nav;
    // The navigation stack is looked up in order: the main controller's, then the app's root one,
    // then the parent's. If none exists, the tap opens nothing.
    if (auto main = QVAppRoutes::shared().mainViewController()) nav = main->navigationController();
    if (!nav) nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (!nav && parentViewController()) nav = parentViewController()->navigationController();
    if (nav) nav->pushViewController(detail, true);
}

// ---- The segments

void QVSalaryPlanTradeRecordViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVSalaryPlanTradeRecord);
    navigationBar()->setBarTitle(KQVSalaryPlanTradeRecord);
    auto self = std::static_pointer_cast<QVSalaryPlanTradeRecordViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(self,
                                          &QVSalaryPlanTradeRecordViewController::handleBackEvent);
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const auto bounds = root->bounds();
    // The segment bar starts below the navigation bar and is 44 high. With a top of 88 and a view
    // 812 high, the scroll view starts at 132 and is 680 high.
    const double top = isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight();
    segmentControl_ = View::make<QVSegmentControl>(Rect{0, top, bounds.size.width, 44});
    segmentControl_->setButtonFont(Font::systemFont(18));
    segmentControl_->setTitleArray({"全部", "成功", "失败"});
    segmentControl_->setAccessibilityIdentifier("salaryRecordsSegment");
    segmentControl_->setSegmentControlDelegate(self);
    root->addSubview(segmentControl_);
    // Events are matched to segments by position, so this order has to follow the titles above.
    buriedPointArray_ = {"salary03022", "salary03023", "salary03024"};
    scrollView_ =
        View::make<ScrollView>(Rect{0, top + 44, bounds.size.width, bounds.size.height - top - 44});
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setDelegate(
        std::weak_ptr<ScrollViewDelegate>(std::static_pointer_cast<ScrollViewDelegate>(self)));
    root->addSubview(scrollView_);
    for (std::uint64_t i = 0; i < 3; ++i) {
        auto list = ViewController::make<QVSalaryPlanTradeRecordListViewController>();
        // Must come before list->view() is used: the list's viewDidLoad names its table by the
        // type and sends the first request with it.
        list->setTradeListType(i);
        // Child containment order: add the child, insert its view, then tell it that the move is
        // complete.
        addChildViewController(list);
        listViewControllers_.push_back(list);
        scrollView_->addSubview(list->view());
        list->didMoveToParentViewController(this);
    }
    layoutPages();
    if (!listViewControllers_.empty())
        scrollView_->bringSubviewToFront(listViewControllers_.front()->view());
}

// Places the lists side by side, one scroll-view width each. At a width of 375 they start at 0,
// 375 and 750, and the content is 1125 wide.
void QVSalaryPlanTradeRecordViewController::layoutPages() {
    const auto size = scrollView_->bounds().size;
    for (std::size_t i = 0; i < listViewControllers_.size(); ++i)
        listViewControllers_[i]->view()->setFrame(
            Rect{static_cast<double>(i) * size.width, 0, size.width, size.height});
    scrollView_->setContentSize(Size{3 * size.width, size.height});
}

void QVSalaryPlanTradeRecordViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The delegate is detached while the selection is restored, so nothing the control reports
    // here reaches notifySegmentControl and counts as a tap. viewDidAppear attaches it again.
    segmentControl_->setSegmentControlDelegate(nullptr);
    segmentControl_->setSelectedIndex(selectedIndex_, false);
    showPageWithIndex(selectedIndex_, false);
}

void QVSalaryPlanTradeRecordViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    // The scroll view resizes with its parent, so its size may differ from the one used in
    // viewDidLoad; the pages are laid out again to match.
    if (!listViewControllers_.empty()) layoutPages();
    segmentControl_->setSegmentControlDelegate(
        std::static_pointer_cast<QVSalaryPlanTradeRecordViewController>(shared_from_this()));
}

void QVSalaryPlanTradeRecordViewController::showPageWithIndex(long index, bool animated) {
    // Indexes outside the three pages are ignored, which keeps the offset within the content.
    if (index < 0 || index > 2) return;
    scrollView_->setContentOffset(
        Point{static_cast<double>(index) * scrollView_->bounds().size.width, 0}, animated);
}

void QVSalaryPlanTradeRecordViewController::notifySegmentControl(QVSegmentControl& control,
                                                                 long index, bool animated) {
    if (&control != segmentControl_.get()) return;
    if (index < 0 || index >= static_cast<long>(listViewControllers_.size())) return;
    if (index < static_cast<long>(buriedPointArray_.size()))
        QVBuriedPointTool::salary03ModuleBuriedPointEvent(
            buriedPointArray_[static_cast<std::size_t>(index)]);
    showPageWithIndex(index, animated);
    // Remembered so that returning from a detail screen shows the same segment.
    selectedIndex_ = index;
}

void QVSalaryPlanTradeRecordViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    const double width = scrollView.bounds().size.width;
    // Without a width the division below would give no usable number, and converting that to long
    // is undefined.
    if (width <= 0) return;
    // Paging stops at multiples of the width, so an offset of 750 at a width of 375 is page 2.
    const long page = static_cast<long>(scrollView.contentOffset().x / width);
    // Acts only if the swipe ended on another page; one that springs back to the same page changes
    // nothing.
    if (page != segmentControl_->selectedIndex()) {
        segmentControl_->setSelectedIndex(page, true);
        selectedIndex_ = page;
    }
}

void QVSalaryPlanTradeRecordViewController::handleBackEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
