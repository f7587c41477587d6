/*
 * Loads one plan's transfer records into three lists by status and shows them as side-by-side
 * pages under a segment control. In a list, the view's first load, a refresh, a load-more and a
 * retry all go through listDataNetRequest; the reply comes back through qvConnectionItem, and a
 * usable one goes on to handleUpdateList, which replaces or extends itemList_ and reloads the
 * table. isLoadingNewData_ and nextPageItem_ tell the kinds of request apart, so they must be set
 * before a request is sent and cleared only once its reply is handled. The screen keeps segment,
 * scroll offset and selectedIndex_ in step, whichever of them the user moves.
 */
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanRecordViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVRecordListFrame.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonCell/QVCommonTwoLinesCell.h"
#include "QVRentOrMortgagePlan/Model/ProtocolModel/QVRentOrMortgagePlanProtocolRequests.h"
#include "QVTradeRecords/Controller/QVTradeRecordDetailsController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

constexpr double kRentRecordLoadingDelay = 30;
constexpr double kRentRecordMismatchDelay = 3;
constexpr double kRentRecordErrorDelay = 1.5;

}  // namespace

// ---- One list

QVRentOrMortgagePlanRecordListViewController::~QVRentOrMortgagePlanRecordListViewController() {
    // The cast yields the address of the delegate base, which with several bases need not equal
    // this. The net interface is given that pointer type to find the requests, so passing the
    // list's own address would not be the same thing.
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

std::shared_ptr<QVRentOrMortgagePlanRecordListViewController>
QVRentOrMortgagePlanRecordListViewController::self() {
    // shared_from_this works only while a shared_ptr owns the list, so this must not be called
    // from the constructor or the destructor.
    return std::static_pointer_cast<QVRentOrMortgagePlanRecordListViewController>(
        shared_from_this());
}

void QVRentOrMortgagePlanRecordListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView_ = QVRecordListTable(root->bounds(), "rentRecordTable" + std::to_string(listType_));
    tableView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    root->addSubview(tableView_);
    backgroundView_ = QVRecordListEmptyView(root->bounds(), "暂无转出记录", 80);
    root->addSubview(backgroundView_);

    // The table belongs to the list, so the list is handed over as weak pointers here and in the
    // refresh blocks below. Strong ones would form a cycle, and the destructor that withdraws the
    // requests would never run.
    auto me = self();
    tableView_->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::shared_ptr<TableViewDelegate>(me)));
    tableView_->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::shared_ptr<TableViewDataSource>(me)));
    std::weak_ptr<QVRentOrMortgagePlanRecordListViewController> weak = me;
    QVRecordListInstallRefresh(
        *tableView_,
        [weak] {
            if (auto list = weak.lock())
                list->handleRentOrMortgagePlanRecordListLoadInitDataEvent(nullptr);
        },
        [weak] {
            if (auto list = weak.lock())
                list->handleRentOrMortgagePlanRecordListLoadMoreEvent(nullptr);
        });
    itemList_.clear();
    // This first load runs with isLoadingNewData_ false. The empty itemList_ still makes
    // startIndex() return "-1", and the request is remembered in nextPageItem_ like a load-more,
    // so a refresh that starts before its reply marks it stale too.
    listDataNetRequest();
}

std::string QVRentOrMortgagePlanRecordListViewController::startIndex() const {
    // A refresh keeps the old rows on screen until its reply arrives, so an empty list alone can't
    // signal the first page; the flag has to be tested as well. With rows up to indexId "57" and
    // no refresh running, the result is "57"; during a refresh it is "-1".
    if (isLoadingNewData_ || itemList_.empty()) return "-1";
    return itemList_.back()->indexId;
}

void QVRentOrMortgagePlanRecordListViewController::
    handleRentOrMortgagePlanRecordListLoadInitDataEvent(QVSender) {
    // One refresh at a time: a second pull, or a return to the screen, while one is running is
    // ignored. The flag is cleared when the reply comes, whether it succeeded or failed.
    if (isLoadingNewData_) return;
    isLoadingNewData_ = true;
    // The earlier request is not cancelled, only marked, and qvConnectionItem drops its reply when
    // it arrives. The mark must be made before the new request goes out.
    if (nextPageItem_) staleNextPage_ = true;
    listDataNetRequest();
}

void QVRentOrMortgagePlanRecordListViewController::handleRentOrMortgagePlanRecordListLoadMoreEvent(
    QVSender) {
    // A next page beside a refresh would append to rows the refresh replaces.
    if (QVRecordListHoldsNextPage(tableView_.get(), isLoadingNewData_, isLoadingMore_)) return;
    // Set only after the check above passed, and cleared when the reply to nextPageItem_ arrives,
    // so repeated pulls at the bottom don't ask for the same page twice.
    isLoadingMore_ = true;
    listDataNetRequest();
}

void QVRentOrMortgagePlanRecordListViewController::
    handleUpdateRentOrMortgagePlanRecordListDataEvent() {
    // Called by the screen when it appears again. It takes the same path as a pull-to-refresh, so
    // a running refresh absorbs it and the current rows stay until the new ones arrive.
    handleRentOrMortgagePlanRecordListLoadInitDataEvent(nullptr);
}

void QVRentOrMortgagePlanRecordListViewController::listDataNetRequest() {
    // Everything below needs the view and the table, which don't exist before viewDidLoad.
    if (!isViewLoaded()) return;
    // While the user is pulling, the table's own indicator already shows the progress, so the
    // loading toast appears only for the other loads, such as the first one or a return to the
    // screen.
    if (!QVRecordListIsPulling(tableView_.get())) {
        toastView_ = QVToastView::toastViewWithIndicatorAndText("");
        toastView_->showInView(view(), kRentRecordLoadingDelay);
    }
    auto builder = QVRentOrMortgagePlanRecordListBuilder::jsonBuilderWithSelfClass();
    // startIndex() reads isLoadingNewData_ and itemList_ at this moment, so callers must set the
    // flag first.
    builder->buildPostData(startIndex(), KQVRentOrMortgagePlanRecordListCount,
                           static_cast<long>(listType_), rentOrMortgagePlanId_);
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    item->setConnectionType(QVConnectionTypeRentOrMortgagePlanRecordList);
    item->setIsLimitTime(false);
    // Remembered before the request is queued, so that the reply can be recognised by comparing
    // pointers. A refresh is deliberately not stored here: it leaves the pointer to the older
    // request in place, which is how that one's late reply is still told apart.
    if (!isLoadingNewData_) nextPageItem_ = item;
    QVNetInterface::sharedNetInterface().addConcurrentConnectionItem(item);
}

void QVRentOrMortgagePlanRecordListViewController::qvConnectionItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    const bool nextPage = item && item == nextPageItem_;
    // The marker and isLoadingMore_ are released whatever the outcome, so a failed or dropped page
    // doesn't block the next load-more.
    if (nextPage) {
        nextPageItem_.reset();
        isLoadingMore_ = false;
        // Say rows 1 to 20 are shown, page two is on its way and the user refreshes. Page two's
        // reply ends here: only the footer is stopped, while the refresh's toast, pull indicator
        // and isLoadingNewData_ are left for its own reply. Without this, rows 21 to 40 could be
        // added behind a freshly replaced first page.
        if (staleNextPage_) {
            staleNextPage_ = false;
            QVRecordListEndNextPage(tableView_.get());
            return;
        }
    }
    if (toastView_) toastView_->hide();
    QVRecordListEndPulling(tableView_.get());
    if (error) {
        // Only a network error brings up the retry view. Other errors just end the loading
        // indicators, and the rows already loaded stay in either case.
        if (error->isNetError()) {
            networkBadView_ = QVNetWorkBadView::netWorkBadViewWithText("");
            std::weak_ptr<QVRentOrMortgagePlanRecordListViewController> weak = self();
            // The retry sends the request with the flags as they are when it is tapped. The block
            // holds the list weakly because the list owns the view that holds the block.
            networkBadView_->showInView(view(), [weak](bool) {
                if (auto list = weak.lock()) list->listDataNetRequest();
            });
        }
    } else if (item) {
        auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
        if (dictionary && item->connectionType() == QVConnectionTypeRentOrMortgagePlanRecordList)
            handleUpdateList(*dictionary);
    }
    // Cleared after handleUpdateList, which reads the flag to choose between replacing and
    // appending; clearing it earlier would append a refreshed first page to the old rows. This
    // line is also reached after an error, so a failed refresh doesn't block later ones.
    if (!nextPage) isLoadingNewData_ = false;
}

void QVRentOrMortgagePlanRecordListViewController::handleUpdateList(
    const nlohmann::json& dictionary) {
    auto parser = QVRentOrMortgagePlanRecordListParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    // A reply of another type is rejected before its content is used, and rows and footer stay as
    // they were.
    if (parser->type() != QVConnectionTypeRentOrMortgagePlanRecordList) {
        QVToastView::sharedToastViewWithText("您请求的服务暂无响应")
            ->showInView(view(), kRentRecordMismatchDelay);
        return;
    }
    if (!parser->isSuccess()) {
        // A reply whose code isKickedOffline recognises shows no toast here. Any other failure
        // shows the server's message, or an empty text when there is none.
        if (!QVPortMgr::isKickedOffline(static_cast<long>(parser->error())))
            QVToastView::sharedToastViewWithText(parser->message().value_or(""))
                ->showInView(view(), kRentRecordErrorDelay);
        return;
    }
    auto footer = tableView_->refreshFooter();
    const auto& page = parser->itemList();
    if (footer) {
        footer->setHidden(false);
        // A full page means there may be more; a shorter one is the last. With 40 records in all,
        // the second page still has 20 and keeps the footer active, so a third request returns an
        // empty page and ends it.
        if (static_cast<long>(page.size()) == KQVRentOrMortgagePlanRecordListCount)
            footer->resetNoMoreData();
        else
            footer->endRefreshingWithNoMoreData();
    }
    // The old rows go only now, when a successful reply is in hand, so a failed refresh never
    // empties the list.
    if (isLoadingNewData_) itemList_.clear();
    itemList_.insert(itemList_.end(), page.begin(), page.end());
    backgroundView_->setHidden(!itemList_.empty());
    // The test is on the total, not the page. A first page of 7 rows hides the footer, as there is
    // nothing more to load; 20 rows and then 7 make 27, so the footer stays and shows that the end
    // is reached. It must follow setHidden(false) above, which would undo it.
    if (footer && static_cast<long>(itemList_.size()) < KQVRentOrMortgagePlanRecordListCount)
        footer->setHidden(true);
    tableView_->reloadData();
}

void QVRentOrMortgagePlanRecordListViewController::buriedPointEvent() {
    static constexpr const char* kEvents[] = {"house03006", "house03007", "house03008"};
    // The type doubles as the index into the three event names, and the check keeps a larger value
    // from reading past the array; such a type reports nothing.
    if (listType_ < 3) QVBuriedPointTool::house03ModuleBuriedPointEvent(kEvents[listType_]);
}

void QVRentOrMortgagePlanRecordListViewController::handleJumpDetailViewControllerEvent(
    const std::shared_ptr<QVRentOrMortgagePlanRecordListItem>& item) {
    auto detail = ViewController::make<QVTradeRecordDetailsController>();
    detail->setTradeType(item->tradeType);
    detail->setTradeRecordId(item->recordId);
    detail->setPlanRecordId(item->houseRecordId);
    detail->setPageTitleStr(item->pageTitle);
    // The app's root navigation controller is preferred, and the list's own is the fallback. If
    // neither exists, the tap has no effect.
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (!nav) nav = navigationController();
    if (nav) nav->pushViewController(detail, true);
}

long QVRentOrMortgagePlanRecordListViewController::tableView_numberOfRowsInSection(TableView&,
                                                                                   long) {
    return static_cast<long>(itemList_.size());
}

double QVRentOrMortgagePlanRecordListViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath&) {
    return QVCommonTwoLinesCell::cellHeight();
}

std::shared_ptr<TableViewCell>
QVRentOrMortgagePlanRecordListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QVCommonTwoLinesCell>(
        tableView.dequeueReusableCellWithIdentifier(QVCommonTwoLinesCell::kReuseIdentifier));
    if (!cell) cell = View::make<QVCommonTwoLinesCell>();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the current list gets a bare cell instead of an out-of-range read.
    if (row >= itemList_.size()) return cell;
    auto item = itemList_[row];
    cell->setCommonTwoLineCellStyle(1);
    cell->titleLabel->setText(item->recordTitle);
    cell->descriptionLabel->setText(item->recordAmount);
    cell->dateLabel->setText(item->recordTime);
    cell->subDescriptionLabel->setText(item->recordDescription);
    std::weak_ptr<QVRentOrMortgagePlanRecordListViewController> weak = self();
    // The block keeps the item itself rather than the row number, so a tap opens the record the
    // cell shows even if itemList_ has been replaced meanwhile. It is set on each fill because a
    // reused cell still carries the block of its former row.
    cell->setCommonTwoLineCellSelectedBlock([weak, item] {
        auto list = weak.lock();
        if (!list) return;
        list->buriedPointEvent();
        list->handleJumpDetailViewControllerEvent(item);
    });
    return cell;
}

// ---- The screen

QVRentOrMortgagePlanRecordViewController::~QVRentOrMortgagePlanRecordViewController() {
    if (segmentControl_) segmentControl_->setSegmentControlDelegate(nullptr);
}

void QVRentOrMortgagePlanRecordViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setupSubViews();
}

void QVRentOrMortgagePlanRecordViewController::setupSubViews() {
    setTitle(KQVRentOrMortgagePlanRepaymentRecord);
    navigationBar()->setBarTitle(KQVRentOrMortgagePlanRepaymentRecord);
    auto me =
        std::static_pointer_cast<QVRentOrMortgagePlanRecordViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(
        me, &QVRentOrMortgagePlanRecordViewController::handleBackButtonEvent);
    buriedPointArray_ = {"house03003", "house03004", "house03005"};
    auto root = view();
    const auto bounds = root->bounds();
    // Below the bar: the 64-point bar of the layout, and 24 more on an X-class screen
    // (navigationBarHeight() already counts them).
    if (isIPhoneX()) segmentTopConstraint_ += 24;
    // On an ordinary screen the segments start at 64 and the pages at 108. On an X-class one they
    // start at 88 and 132, and with bounds 812 high the pages get 812 - 88 - 44 = 680.
    const double top = 64 + segmentTopConstraint_;
    segmentControl_ = View::make<QVSegmentControl>(Rect{0, top, bounds.size.width, 44});
    segmentControl_->setAutoresizingMask(FlexibleWidth);
    segmentControl_->setButtonFont(QVFont::fontSize(15));
    segmentControl_->setTitleArray({"全部", "成功", "失败"});
    segmentControl_->setAccessibilityIdentifier("rentRecordSegment");
    segmentControl_->setSegmentControlDelegate(
        std::static_pointer_cast<QVSegmentControlDelegate>(me));
    root->addSubview(segmentControl_);
    scrollView_ =
        View::make<ScrollView>(Rect{0, top + 44, bounds.size.width, bounds.size.height - top - 44});
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setAccessibilityIdentifier("rentRecordPages");
    scrollView_->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(me));
    root->addSubview(scrollView_);
    for (long index = 0; index < 3; ++index) {
        auto list = ViewController::make<QVRentOrMortgagePlanRecordListViewController>();
        // Type and plan id must be in place before view() is first asked for: the list's
        // viewDidLoad uses the type in the table's identifier and sends both with the first
        // request. All three lists load up front, not when their page is first shown.
        list->setRentOrMortgagePlanRecordListType(static_cast<std::uint64_t>(index));
        list->setRentOrMortgagePlanId(rentOrMortgagePlanId_);
        listViewControllers_.push_back(list);
        addChildViewController(list);
        scrollView_->addSubview(list->view());
        list->didMoveToParentViewController(this);
    }
    layOutPages();
    root->bringSubviewToFront(navigationBar());
    // The lists have just begun their own first load, so the first viewWillAppear must not ask
    // them to reload.
    isRefreshLoadingData_ = false;
}

void QVRentOrMortgagePlanRecordViewController::layOutPages() {
    const auto size = scrollView_->bounds().size;
    // With a width of 375 the pages sit at x = 0, 375 and 750 and the content is 1125 wide, so one
    // page width is one paging step.
    for (std::size_t i = 0; i < listViewControllers_.size(); ++i)
        listViewControllers_[i]->view()->setFrame(
            Rect{static_cast<double>(i) * size.width, 0, size.width, size.height});
    scrollView_->setContentSize(Size{size.width * 3, size.height});
}

void QVRentOrMortgagePlanRecordViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The first appearance only sets the flag; each later one refreshes all three lists, not just
    // the visible one.
    if (!isRefreshLoadingData_) {
        isRefreshLoadingData_ = true;
    } else {
        for (auto& list : listViewControllers_)
            list->handleUpdateRentOrMortgagePlanRecordListDataEvent();
    }
    // Restoring the selection is not a user's choice. With the delegate detached it can't reach
    // notifySegmentControl, which would report a tap event; viewDidAppear attaches it again.
    segmentControl_->setSegmentControlDelegate(nullptr);
    segmentControl_->setSelectedIndex(selectedIndex_, false);
    showPageWithIndex(selectedIndex_, false);
}

void QVRentOrMortgagePlanRecordViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    // The frames made in setupSubViews came from the bounds at load time, so the pages are laid
    // out again from the scroll view's size on screen.
    layOutPages();
    segmentControl_->setSegmentControlDelegate(std::static_pointer_cast<QVSegmentControlDelegate>(
        std::static_pointer_cast<QVRentOrMortgagePlanRecordViewController>(shared_from_this())));
}

void QVRentOrMortgagePlanRecordViewController::showPageWithIndex(long index, bool animated) {
    if (index < 0 || index >= 3 || !scrollView_) return;
    scrollView_->setContentOffset(
        Point{static_cast<double>(index) * scrollView_->bounds().size.width, 0}, animated);
}

void QVRentOrMortgagePlanRecordViewController::notifySegmentControl(QVSegmentControl& control,
                                                                    long index, bool animated) {
    // The range check protects buriedPointArray_ as well, since both hold three entries. Until
    // setupSubViews has added the lists, the size is smaller and an early notification is dropped.
    if (&control != segmentControl_.get() || index < 0 ||
        index >= static_cast<long>(listViewControllers_.size()))
        return;
    QVBuriedPointTool::house03ModuleBuriedPointEvent(
        buriedPointArray_[static_cast<std::size_t>(index)]);
    showPageWithIndex(index, animated);
    selectedIndex_ = index;
}

void QVRentOrMortgagePlanRecordViewController::scrollViewDidEndDecelerating(
    ScrollView& scrollView) {
    if (&scrollView != scrollView_.get()) return;
    const double width = scrollView.bounds().size.width;
    if (width <= 0) return;
    // The division is truncated: an offset of 750 at a width of 375 gives page 2. The width check
    // above avoids dividing by zero before layout.
    const long page = static_cast<long>(scrollView.contentOffset().x / width);
    // A swipe that settles on the page it started from changes nothing.
    if (page != segmentControl_->selectedIndex()) {
        segmentControl_->setSelectedIndex(page, true);
        selectedIndex_ = page;
    }
}

void QVRentOrMortgagePlanRecordViewController::handleBackButtonEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
