/*
 * Drives a paged article list in which operationList_ is the one source for the table rows, the
 * next request's cursor and the empty view. A request combines the stored operation id with
 * startId(); its answer enters at qvConnectionItem and, when good, runs through
 * handleConnectionSuccess to handleUpdateList. isLoadingNewData_ ties both ends together: a pull
 * sets it before sending, the merge reads it to choose between replacing and appending, and it is
 * cleared only once the answer has been handled.
 */
#include "QVDiscovery/Controller/QVMediaReportsListController.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVDiscovery/View/MediaReports/QVMediaReportsCell.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

// The loading delay is only an upper bound, because qvConnectionItem hides the toast as soon as an
// answer or an error arrives.
constexpr double kMediaReportsLoadingDelay = 30;
constexpr double kMediaReportsErrorDelay = 1.5;
constexpr double kMediaReportsMismatchDelay = 3;

}  // namespace

QVMediaReportsListController::~QVMediaReportsListController() {
    // The cast picks the delegate base, the same pointer type that the requests were given. self()
    // cannot be used here: during destruction shared_from_this() no longer has an owner to share
    // and would throw.
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

// Needs a controller that is already owned by a shared_ptr, so it must not be called from a
// constructor or destructor.
std::shared_ptr<QVMediaReportsListController> QVMediaReportsListController::self() {
    return std::static_pointer_cast<QVMediaReportsListController>(shared_from_this());
}

void QVMediaReportsListController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView()->setAccessibilityIdentifier("mediaReportsTable");
    const auto frame = tableView()->frame();
    backgroundView_ = View::make<View>(frame);
    backgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // With interaction off the empty view takes no touches itself, so the list can still be pulled
    // while the message shows.
    backgroundView_->setUserInteractionEnabled(false);
    backgroundView_->setAccessibilityIdentifier("mediaReportsEmptyView");
    auto empty = View::make<Label>(Rect{0, 80, frame.width(), 20});
    empty->setAutoresizingMask(FlexibleWidth);
    empty->setText("暂无相关报道");
    empty->setFont(QVFont::fontSize(14));
    empty->setTextColor(QVColor::colorWithValue(0xFF999999));
    empty->setTextAlignment(TextAlignment::Center);
    backgroundView_->addSubview(empty);
    // Stays hidden until a page has been merged, so that "no reports" is not claimed before a
    // reply has said so.
    backgroundView_->setHidden(true);
    root->addSubview(backgroundView_);
}

void QVMediaReportsListController::setEventOperationTitle(const std::string& title) {
    eventOperationTitle_ = title;
    view();
    // An empty title leaves the bar as it is, although the stored title is still replaced.
    if (!title.empty()) navigationBar()->setBarTitle(title);
}

void QVMediaReportsListController::setEventOperationId(const std::string& operationId) {
    // Stored first because the request at the end reads the member. The list is expected to be
    // empty here: rows are not cleared, and startId() would take its cursor from them.
    eventOperationId_ = operationId;
    // handleUpdateList uses backgroundView_ without a null check, and viewDidLoad creates it, so
    // the view has to be loaded before a reply can arrive.
    view();
    setShowPullToRefresh(true);
    setShowInfiniteScrolling(true);
    mediaReportsListNetRequest();
}

std::string QVMediaReportsListController::startId() const {
    // During a refresh the old rows are still in the list, so emptiness alone is not enough to ask
    // for the first page; the flag is tested as well.
    if (isLoadingNewData_ || operationList_.empty()) return "-1";
    return operationList_.back()->operationId;
}

void QVMediaReportsListController::mediaReportsListNetRequest() {
    // Only an empty list gets the loading toast; a pull or a load-more over existing rows goes
    // without it.
    if (operationList_.empty())
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(
            view(), kMediaReportsLoadingDelay);
    auto builder = QVLoadOperationPageBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(eventOperationId_, startId(), KQVMediaReportsPageCount);
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setIsLimitTime(false);
    // handleConnectionSuccess compares this type before it parses, so a request without it would
    // have its reply dropped.
    item->setConnectionType(QVConnectionTypeLoadOperationPage);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVMediaReportsListController::pullToRefreshAction() {
    if (isLoadingNewData_) return;
    // Must be set before the request is built, since startId() reads it to return "-1".
    isLoadingNewData_ = true;
    mediaReportsListNetRequest();
}

// Leaves isLoadingNewData_ alone, so the cursor is the last row's id and the merge appends.
void QVMediaReportsListController::infiniteScrollingAction() { mediaReportsListNetRequest(); }

void QVMediaReportsListController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                    const std::optional<QVNetworkError>& error) {
    QVToastView::sharedToastView()->hide();
    // Neither branch applies to the first load, which is started by code and not by a gesture.
    if (isRefreshViewAnimating())
        stopRefreshAction();
    else if (isInfiniteScrollingViewAnimating())
        stopInfiniteAction();
    if (error) {
        // Errors of other kinds show no message here; the rows stay as they were.
        if (error->isNetError()) handleShowNetworkBadEvent(*error);
    } else {
        handleConnectionSuccess(item);
    }
    // Comes last because handleUpdateList still needs the flag. It is cleared after errors too,
    // otherwise later pulls would be ignored.
    isLoadingNewData_ = false;
}

void QVMediaReportsListController::handleConnectionSuccess(
    const std::shared_ptr<QVConnectionItem>& item) {
    if (!item) return;
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (dictionary && item->connectionType() == QVConnectionTypeLoadOperationPage)
        handleUpdateList(*dictionary);
}

void QVMediaReportsListController::handleShowNetworkBadEvent(const QVNetworkError& error) {
    if (operationList_.empty()) {
        // The retry handler holds the screen weakly, so a network-error view that keeps the
        // handler does not keep the screen alive.
        std::weak_ptr<QVMediaReportsListController> weak = self();
        showNetworkBadView([weak](bool) {
            if (auto list = weak.lock()) list->mediaReportsListNetRequest();
        });
    } else {
        QVToastView::sharedToastViewWithText(error.errorMessage())
            ->showInView(view(), kMediaReportsErrorDelay);
    }
}

void QVMediaReportsListController::handleUpdateList(const nlohmann::json& dictionary) {
    auto parser = QVLoadOperationPageParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    if (parser->type() != QVConnectionTypeLoadOperationPage) {
        QVToastView::sharedToastViewWithText(KQVConnectTypeNotMatchMessage)
            ->showInView(view(), kMediaReportsMismatchDelay);
        return;
    }
    if (!parser->isSuccess()) return;
    // Refers to a list inside the reused parser, so its entries are copied into operationList_
    // below before the parser serves another reply.
    const auto& page = parser->operationList();
    auto footer = refreshFooter();
    if (footer) {
        // A full page may have a successor, a shorter one is the last: 20 articles keep load-more
        // active, 7 end it. If the total is exactly 20, one further request returns 0 articles and
        // ends it then.
        if (static_cast<long>(page.size()) == KQVMediaReportsPageCount)
            footer->resetNoMoreData();
        else
            footer->endRefreshingWithNoMoreData();
    }
    // Old rows are dropped only here, after a successful parse, so a failed refresh keeps them on
    // screen.
    if (isLoadingNewData_ && !operationList_.empty()) operationList_.clear();
    operationList_.insert(operationList_.end(), page.begin(), page.end());
    syncItemList();
    backgroundView_->setHidden(!operationList_.empty());
    // Counts all rows, not this page: 7 rows hide the footer, while 20 + 5 = 25 rows keep it
    // visible in its no-more-data state.
    if (footer)
        footer->setHidden(static_cast<long>(operationList_.size()) < KQVMediaReportsPageCount);
    tableView()->reloadData();
}

void QVMediaReportsListController::syncItemList() {
    // The base class takes a list of another element type, so the pointers are copied over; both
    // lists share the same article objects. Call it after each change of operationList_.
    QVItemList items;
    items.reserve(operationList_.size());
    for (const auto& info : operationList_) items.push_back(info);
    setItemList(std::move(items));
}

void QVMediaReportsListController::handleSelectItemEvent(long row) {
    if (row < 0 || row >= static_cast<long>(operationList_.size())) return;
    // A copy of the string, so the link stays valid even if the list changes during the calls
    // below.
    const auto linkUrl = operationList_[static_cast<std::size_t>(row)]->linkUrl;
    QVBuriedPointTool::discoveryModuleBuriedPointEvent("discovery01004", linkUrl);
    QVBaseUICommon::showWebViewControllerWithUrl(linkUrl);
}

// ---- Table

long QVMediaReportsListController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(operationList_.size());
}

double QVMediaReportsListController::tableView_heightForRowAtIndexPath(TableView&,
                                                                       const IndexPath& indexPath) {
    return indexPath.row >= 0 && indexPath.row < static_cast<long>(operationList_.size())
               ? QVMediaReportsCell::cellHeight()
               : 0;
}

std::shared_ptr<TableViewCell> QVMediaReportsListController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = QVDequeueViewNibCell<QVMediaReportsCell>(tableView);
    // A row outside the list still gets a cell, because one has to be returned, but it is not
    // filled.
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(operationList_.size()))
        cell->setDiscoveryOperationInfo(operationList_[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void QVMediaReportsListController::tableView_didSelectRowAtIndexPath(TableView& tableView,
                                                                     const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    handleSelectItemEvent(indexPath.row);
}
