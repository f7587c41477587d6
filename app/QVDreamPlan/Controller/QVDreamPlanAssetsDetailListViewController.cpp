/*
 * Shows the dream plans of one type as a table that is filled page by page. The first load, a
 * pull, the footer and the owning page's refresh all end in listDataNetRequest, whose reply passes
 * through handleReply into itemList_ and from there into the table. The two loading flags decide
 * which request may start and whether a reply replaces or extends the rows, while generation_ lets
 * a reload disown requests sent before it. The list type has to be set before the view loads,
 * because loading the view sends the first request.
 */
#include "QVDreamPlan/Controller/QVDreamPlanAssetsDetailListViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVRecordListFrame.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonCell/QVCommonTwoLinesCell.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

constexpr double kDreamHistoryLoadingDelay = 30;
constexpr double kDreamHistoryErrorDelay = 1.5;

// Picks the tap event by where the page was opened and by plan type. From the list page only
// Finished is told apart, so a Stopped row gives "dream01014"; otherwise the three types have an
// event each, with Stopped taking the default branch and giving "dream02005".
const char* dreamHistoryRowEvent(QVDreamPlanAssetsDetailListType type, bool fromList) {
    if (fromList)
        return type == QVDreamPlanAssetsDetailListTypeFinished ? "dream01013" : "dream01014";
    switch (type) {
        case QVDreamPlanAssetsDetailListTypeSaving:
            return "dream02006";
        case QVDreamPlanAssetsDetailListTypeFinished:
            return "dream02004";
        default:
            return "dream02005";
    }
}

}  // namespace

// The table and the empty view are built before the request at the end, because a successful reply
// writes to both.
void QVDreamPlanAssetsDetailListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView_ = QVRecordListTable(root->bounds(), "dreamHistoryTable");
    tableView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    root->addSubview(tableView_);

    emptyView_ = QVRecordListEmptyView(root->bounds(), "暂无梦想计划记录", 80);
    emptyView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    emptyView_->setAccessibilityIdentifier("dreamHistoryEmptyView");
    root->addSubview(emptyView_);

    auto self =
        std::static_pointer_cast<QVDreamPlanAssetsDetailListViewController>(shared_from_this());
    // The list owns the table, so the table gets only weak references back; strong ones would form
    // a cycle and keep both alive.
    tableView_->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::shared_ptr<TableViewDelegate>(self)));
    tableView_->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::shared_ptr<TableViewDataSource>(self)));
    std::weak_ptr<QVDreamPlanAssetsDetailListViewController> weak = self;
    QVRecordListInstallRefresh(
        *tableView_,
        [weak] {
            if (auto list = weak.lock()) list->handleAssetsDetailListLoadInitDataEvent(nullptr);
        },
        [weak] {
            if (auto list = weak.lock()) list->handleAssetsDetailListLoadMoreEvent(nullptr);
        });
    // The first page is a reload: no next page is asked beside it.
    handleAssetsDetailListLoadInitDataEvent(nullptr);
}

// A reload must ask from the beginning even though the old rows are still held, so the flag is
// tested before the last row is read. The emptiness test also guards back(), which is undefined on
// an empty container.
std::string QVDreamPlanAssetsDetailListViewController::startIndex() const {
    if (isLoadingNewData_ || itemList_.empty()) return "";
    return itemList_.back()->indexId;
}

void QVDreamPlanAssetsDetailListViewController::handleAssetsDetailListLoadInitDataEvent(
    QVSender sender) {
    (void)sender;
    // A pull during a running reload is ignored. The flag is lowered at the end of handleReply,
    // after success and failure alike, so that the next reload can start.
    if (isLoadingNewData_) return;
    isLoadingNewData_ = true;
    // Whatever was asked before the reload would land on rows the reload replaces.
    ++generation_;
    // The reply of an outstanding next page will be dropped by the generation check and so can't
    // lower this flag itself. Left raised, it would hold back paging after the reload.
    isLoadingMore_ = false;
    listDataNetRequest();
}

void QVDreamPlanAssetsDetailListViewController::handleAssetsDetailListLoadMoreEvent(
    QVSender sender) {
    (void)sender;
    // One next page at a time, and none beside a reload: its cursor would be stale.
    if (QVRecordListHoldsNextPage(tableView_.get(), isLoadingNewData_, isLoadingMore_)) return;
    isLoadingMore_ = true;
    listDataNetRequest();
}

// The owning page calls this when it comes back into view. If a reload is already running, the
// call is absorbed by it.
void QVDreamPlanAssetsDetailListViewController::handleUpdateDreamPlanAssetsDetailListDataEvent() {
    handleAssetsDetailListLoadInitDataEvent(nullptr);
}

void QVDreamPlanAssetsDetailListViewController::listDataNetRequest() {
    if (!isViewLoaded()) return;
    // The text-less indicator is shown only when the table isn't being pulled; handleReply hides
    // it again.
    if (!QVRecordListIsPulling(tableView_.get()))
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(
            view(), kDreamHistoryLoadingDelay);
    // This is the same condition under which startIndex returns "", so a request without a cursor
    // counts as a reload. It is captured now, along with the generation, because both members may
    // have changed by the time the reply arrives.
    const bool reload = isLoadingNewData_ || itemList_.empty();
    const std::uint64_t generation = generation_;
    auto request = QVLoadDreamPlanAssetsRequest::initWithStartIndex(
        startIndex(), KQVFixedAssetsDetailCount, listType_);
    // The list stays alive until its request has answered.
    auto self =
        std::static_pointer_cast<QVDreamPlanAssetsDetailListViewController>(shared_from_this());
    request->startRequestWithCompletionBlock(
        [self, generation, reload](bool failed, std::shared_ptr<QVBaseResponse> response,
                                   std::optional<QVRequestError> error) {
            self->handleReply(generation, reload, failed, response, error);
        });
}

void QVDreamPlanAssetsDetailListViewController::handleReply(
    std::uint64_t generation, bool reload, bool failed,
    const std::shared_ptr<QVBaseResponse>& response, const std::optional<QVRequestError>& error) {
    // The check comes before anything else, since the indicator and the flags now belong to the
    // newer request. For example, a next page sent at generation 1 is dropped whole if a pull has
    // since raised generation_ to 2.
    if (generation != generation_) return;  // asked before the latest reload
    QVToastView::sharedToastView()->hide();
    QVRecordListEndPulling(tableView_.get());
    if (!reload) isLoadingMore_ = false;
    if (!failed) {
        // A reply without a response object is handed on as absent data instead of being
        // dereferenced.
        handleLoadDreamPlanAssetsSuccess(response ? response->data() : std::nullopt);
    } else {
        // A failure may arrive without an error object; a default one then stands in. A lost
        // connection gets the view with a retry, other errors show their message, and a
        // kicked-offline code shows nothing here.
        const QVRequestError err = error.value_or(QVRequestError());
        if (err.isNetError()) {
            showNetworkBadView();
        } else if (!QVPortMgr::isKickedOffline(err.code())) {
            QVToastView::sharedToastViewWithText(err.messageForError())
                ->showInView(view(), kDreamHistoryErrorDelay);
        }
    }
    // Lowered last, because handleLoadDreamPlanAssetsSuccess reads the flag to decide whether the
    // old rows are cleared.
    isLoadingNewData_ = false;
}

void QVDreamPlanAssetsDetailListViewController::showNetworkBadView() {
    auto bad = QVNetWorkBadView::netWorkBadViewWithText("");
    bad->setAccessibilityIdentifier("dreamHistoryNetworkBadView");
    std::weak_ptr<QVDreamPlanAssetsDetailListViewController> weak =
        std::static_pointer_cast<QVDreamPlanAssetsDetailListViewController>(shared_from_this());
    bad->showInView(view(), [weak](bool) {
        if (auto list = weak.lock()) {
            // With no rows held, the retry counts as a reload: the raised flag turns away a pull
            // made meanwhile, and the reply is handled as a first page.
            if (list->itemList_.empty()) list->isLoadingNewData_ = true;
            list->listDataNetRequest();
        }
    });
}

void QVDreamPlanAssetsDetailListViewController::handleLoadDreamPlanAssetsSuccess(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVDreamPlanAssetsDetailParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    const auto& page = parser->itemList();
    auto footer = tableView_->refreshFooter();
    if (footer) {
        footer->setHidden(false);
        // A full page means there may be more; a shorter one ends the paging. With 20 rows a page
        // and 40 plans, the second page is still full, so a third request is needed, and its empty
        // page ends the list.
        if (static_cast<long>(page.size()) == KQVFixedAssetsDetailCount) {
            footer->resetNoMoreData();
        } else {
            footer->endRefreshingWithNoMoreData();
        }
    }
    // Old rows are dropped only here, once the new page has arrived, so a failed reload leaves the
    // list as it was. A next page skips this and is appended.
    if (isLoadingNewData_) itemList_.clear();
    itemList_.insert(itemList_.end(), page.begin(), page.end());
    emptyView_->setHidden(!itemList_.empty());
    // A list shorter than one page shows no footer at all: 7 rows hide it, while 20 and then 7
    // more make 27 and keep it visible in its ended state.
    if (footer && static_cast<long>(itemList_.size()) < KQVFixedAssetsDetailCount)
        footer->setHidden(true);
    tableView_->reloadData();
}

void QVDreamPlanAssetsDetailListViewController::handleSelectRow(std::size_t row) {
    // The row comes from a cell's block or from the table and may be older than the latest reload,
    // which can have shortened the list.
    if (row >= itemList_.size()) return;
    const auto& item = itemList_[row];
    if (isFromList_) {
        QVBuriedPointTool::dream01ModuleBuriedPointEvent(dreamHistoryRowEvent(listType_, true));
    } else {
        QVBuriedPointTool::dream02ModuleBuriedPointEvent(dreamHistoryRowEvent(listType_, false));
    }
    // The root stack is preferred. The list is embedded as a child of another page, so the
    // parent's stack is the last resort. The event above is recorded even when no stack is found
    // and nothing is pushed.
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (!nav) nav = navigationController();
    if (!nav) {
        if (auto parent = parentViewController()) nav = parent->navigationController();
    }
    if (!nav) return;
    auto detail = ViewController::make<QVDreamPlanDetailViewController>();
    detail->setDreamPlanId(item->dreamPlanId);
    detail->setDreamPlanAssetsDetailListType(static_cast<long>(listType_));
    nav->pushViewController(detail, true);
}

// ---- Table

long QVDreamPlanAssetsDetailListViewController::numberOfSectionsInTableView(TableView& tableView) {
    (void)tableView;
    return 1;
}

long QVDreamPlanAssetsDetailListViewController::tableView_numberOfRowsInSection(
    TableView& tableView, long section) {
    (void)tableView, (void)section;
    return static_cast<long>(itemList_.size());
}

std::shared_ptr<TableViewCell>
QVDreamPlanAssetsDetailListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    QVCommonTwoLinesCell::registerNib();
    auto cell = std::dynamic_pointer_cast<QVCommonTwoLinesCell>(
        tableView.dequeueReusableCellWithIdentifier(QVCommonTwoLinesCell::kReuseIdentifier));
    // The style is set only on a newly made cell; a recycled one already has it.
    if (!cell) {
        cell = View::make<QVCommonTwoLinesCell>();
        cell->setCommonTwoLineCellStyle(1);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < itemList_.size()) {
        const auto& item = *itemList_[row];
        cell->titleLabel->setText(item.planTitle);
        cell->descriptionLabel->setText(item.planAmount);
        cell->dateLabel->setText(item.planTime);
        cell->subDescriptionLabel->setText(item.planTypeDescription);
    }
    std::weak_ptr<QVDreamPlanAssetsDetailListViewController> weak =
        std::static_pointer_cast<QVDreamPlanAssetsDetailListViewController>(shared_from_this());
    // The block is replaced each time the cell is filled, since a recycled cell would otherwise
    // open the row it showed before. It holds the list weakly because the list owns the table and,
    // through it, the cells.
    cell->setCommonTwoLineCellSelectedBlock([weak, row] {
        if (auto list = weak.lock()) list->handleSelectRow(row);
    });
    return cell;
}

double QVDreamPlanAssetsDetailListViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return QVCommonTwoLinesCell::cellHeight();
}

void QVDreamPlanAssetsDetailListViewController::tableView_didSelectRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Taps reported by the table share the cell block's path. A negative row would become a huge
    // unsigned value here and be turned away by the bounds check in handleSelectRow.
    handleSelectRow(static_cast<std::size_t>(indexPath.row));
}
