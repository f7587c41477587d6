/*
 * Shows a table whose rows come from one vector, accumlateItemList_: an optional header entry
 * first, then the records. loadData runs when the view loads, on a pull and as the retry after a
 * failure, and its result arrives in handleAccumulatedReply. A success goes on to
 * handleAccumulatedResponse, which rebuilds the vector and reloads the table, while a failure
 * leaves the rows alone. The table callbacks choose cell and height by which pointer of an Entry
 * is set, so the two must be changed together.
 */
#include "QVSecondDetails/Controller/QVAllVolumeTableViewController.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVSecondDetails/Controller/QVStatisticsPageSupport.h"
#include "QVSecondDetails/View/QVStatisticsCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

void QVAllVolumeTableViewController::loadView() {
    QVBaseViewController::loadView();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
}

void QVAllVolumeTableViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    // Runs before the toast is shown, so the indicator is added after the table and the
    // placeholder that fill the page.
    setupView();
    accumlateItemList_.clear();
    toastView_ = QVToastView::toastViewWithIndicatorAndText("");
    toastView_->showInView(view(), 30);
    loadData(KQVAccumulatedFirstStartIndex);
}

void QVAllVolumeTableViewController::setupView() {
    // Comes before the table is made, so it precedes the first dequeueCell.
    QVStatisticsCells::registerInterfaceFiles();
    setTitle(KQVAllVolume);
    auto self = std::static_pointer_cast<QVAllVolumeTableViewController>(shared_from_this());
    if (auto bar = navigationBar()) {
        bar->setBarTitle(KQVAllVolume);
        bar->setLeftBarItemTarget(self, &QVAllVolumeTableViewController::handleBackEvent);
    }
    tableViewTopConstraint_ = isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight();
    const Rect b = view()->bounds();
    // The placeholder and the table share this rectangle under the bar. On a view 812 high with a
    // top of 88 it is 724 high.
    const Rect below{0, tableViewTopConstraint_, b.width(), b.height() - tableViewTopConstraint_};

    // Shown only until the first successful reply.
    backgroundView_ = QVStatisticsPageSupport::makeEmptyLabel(KQVAllVolumeEmptyText, below);
    // Added before the table, so it lies beneath it.
    view()->addSubview(backgroundView_);

    tableView_ = QVStatisticsPageSupport::makeTable(below, "allVolumeTable", self, self);
    view()->addSubview(tableView_);
    // The page holds the table, which holds the refresh header and its block; a strong capture
    // would close that ring.
    std::weak_ptr<QVAllVolumeTableViewController> weak = self;
    tableView_->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->handleRefreshEvent();
    }));
    // The views added above would otherwise lie over the bar.
    if (auto bar = navigationBar()) view()->bringSubviewToFront(bar);
}

// Callers here pass only the first index. A reply replaces the list, so another index would show
// that page alone, not append it.
void QVAllVolumeTableViewController::loadData(std::int64_t startIndex) {
    QVStatisticsPageSupport::startRequest(
        QVLoadAccumulatedRequest::initWithStartIndex(startIndex, KQVAccumulatedPageCount),
        std::static_pointer_cast<QVAllVolumeTableViewController>(shared_from_this()), true,
        &QVAllVolumeTableViewController::handleAccumulatedReply);
}

// Runs first on both the success and the failure path, so the indicator is gone before new rows or
// a message appear.
void QVAllVolumeTableViewController::endLoading() {
    QVStatisticsPageSupport::dismissLoadingToast(toastView_);
    QVStatisticsPageSupport::endRefreshing(tableView_);
}

void QVAllVolumeTableViewController::handleAccumulatedReply(
    bool failed, const std::shared_ptr<QVBaseResponse>& response,
    const std::optional<QVRequestError>& error) {
    if (!failed) {
        // A missing response or body becomes an empty object, which leaves the verdict to the
        // parser's isSuccess check.
        handleAccumulatedResponse(response && response->sourceData() ? *response->sourceData()
                                                                     : nlohmann::json::object());
        return;
    }
    endLoading();
    std::weak_ptr<QVAllVolumeTableViewController> weak =
        std::static_pointer_cast<QVAllVolumeTableViewController>(shared_from_this());
    // The flag tells whether rows are already on show. The retry block holds the page weakly,
    // since it may outlive this call.
    QVStatisticsPageSupport::showFailure(*this, response, error, !accumlateItemList_.empty(),
                                         [weak] {
                                             if (auto page = weak.lock())
                                                 page->loadData(KQVAccumulatedFirstStartIndex);
                                         });
}

void QVAllVolumeTableViewController::handleAccumulatedResponse(const nlohmann::json& sourceData) {
    endLoading();
    hideLoadFailure();
    auto parser = QVLoadAccumulatedParser::jsonParserWithSelfClass();
    parser->setSourceData(sourceData);
    // Leaving before the clear keeps the former rows when the envelope reports no success; the
    // indicator and the failure view are already gone by then.
    if (!parser->isSuccess()) return;
    accumlateItemList_.clear();
    // The header must go in first, as the vector's order is the row order: with a header and 30
    // records there are 31 rows, and the first record is row 1.
    if (auto header = parser->accumulatedHeaderInfo())
        accumlateItemList_.push_back({header, nullptr});
    for (const auto& record : parser->listData()) accumlateItemList_.push_back({nullptr, record});
    // A header without records counts as content, so the placeholder returns only when the reply
    // yields neither.
    if (backgroundView_) backgroundView_->setHidden(!accumlateItemList_.empty());
    if (tableView_) tableView_->reloadData();
}

void QVAllVolumeTableViewController::handleRefreshEvent(QVSender sender) {
    (void)sender;
    loadData(KQVAccumulatedFirstStartIndex);
}

long QVAllVolumeTableViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                     long section) {
    (void)tableView, (void)section;
    return static_cast<long>(accumlateItemList_.size());
}

std::shared_ptr<TableViewCell> QVAllVolumeTableViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // A negative row turns into a huge unsigned number, so the one comparison below covers both
    // ends.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= accumlateItemList_.size()) return View::make<TableViewCell>();
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    const Entry& entry = accumlateItemList_[row];
    if (entry.header) {
        auto cell = QVStatisticsPageSupport::dequeueCell<QVAllVolumeHeaderTableViewCell>(
            "QVAllVolumeHeaderTableViewCell", table);
        cell->setHeaderInfo(*entry.header);
        return cell;
    }
    auto cell = QVStatisticsPageSupport::dequeueCell<QVAllAccumulatedTableViewCell>(
        "QVAllAccumulatedTableViewCell", table);
    if (entry.record) cell->setAccumulatedInfo(*entry.record);
    return cell;
}

double QVAllVolumeTableViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= accumlateItemList_.size()) return 0;
    // The same order of tests as in tableView_cellForRowAtIndexPath, so a row's height belongs to
    // the cell it gets. An entry with neither pointer takes no space.
    if (accumlateItemList_[row].header) return QVAllVolumeHeaderTableViewCell::cellHeight();
    if (accumlateItemList_[row].record) return QVAllAccumulatedTableViewCell::cellHeight();
    return 0;
}
