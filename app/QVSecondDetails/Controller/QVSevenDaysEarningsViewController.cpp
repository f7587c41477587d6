/*
 * Shows a header and one row per day from a single unpaged request. viewDidLoad prepares the page,
 * shows the toast and sends the request; a pull or a retry sends the same request again. A
 * successful reply rebuilds historyItemList_ from scratch and reloads the table, while a failed
 * one leaves the list as it was and reports the error. The table callbacks read that list, whose
 * order matters because the highlighted day is found by its row number.
 */
#include "QVSecondDetails/Controller/QVSevenDaysEarningsViewController.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVSecondDetails/Controller/QVStatisticsPageSupport.h"
#include "QVSecondDetails/View/QVStatisticsCells.h"

using namespace platform::ui;

void QVSevenDaysEarningsViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setupView();
    // Shown before the request so that endLoading has a toast to dismiss when the reply comes.
    toastView_ = QVToastView::toastViewWithIndicatorAndText("");
    toastView_->showInView(view(), 60);
    loadHistoryAnnualizedRateDataNetRequest();
}

void QVSevenDaysEarningsViewController::setupView() {
    QVStatisticsCells::registerInterfaceFiles();
    historyItemList_.clear();
    setTitle(KQVSevenDaysEarnings);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    if (auto bar = navigationBar()) bar->setBarTitle(KQVSevenDaysEarnings);
    tableView()->setAccessibilityIdentifier("sevenDaysEarningsTable");
    // A pull reaches this class through pullToRefreshAction, which sends the request again.
    setShowPullToRefresh(true);
}

void QVSevenDaysEarningsViewController::loadHistoryAnnualizedRateDataNetRequest() {
    // Passing true holds the page strongly until its reply has been handled, even if the user has
    // left it by then.
    QVStatisticsPageSupport::startRequest(
        std::make_shared<QVLoadHistoryAnnualizedRateRequest>(),
        std::static_pointer_cast<QVSevenDaysEarningsViewController>(shared_from_this()), true,
        &QVSevenDaysEarningsViewController::handleHistoryAnnualizedRateReply);
}

// The first reply releases the toast for good; on later replies the pointer is null and just the
// pull control is stopped.
void QVSevenDaysEarningsViewController::endLoading() {
    QVStatisticsPageSupport::dismissLoadingToast(toastView_);
    QVStatisticsPageSupport::endRefreshing(tableView());
}

void QVSevenDaysEarningsViewController::handleHistoryAnnualizedRateReply(
    bool failed, const std::shared_ptr<QVBaseResponse>& response,
    const std::optional<QVRequestError>& error) {
    if (!failed) {
        handleLoadHistoryAnnualizedRateResponse(response ? response->data() : std::nullopt);
        return;
    }
    endLoading();
    // Unlike the request, the retry holds the page weakly, since the page's own failure view may
    // keep it for as long as the page lives.
    std::weak_ptr<QVSevenDaysEarningsViewController> weak =
        std::static_pointer_cast<QVSevenDaysEarningsViewController>(shared_from_this());
    // With entries from an earlier load the failure leaves them in place; with none, the retry is
    // offered instead.
    QVStatisticsPageSupport::showFailure(*this, response, error, !historyItemList_.empty(), [weak] {
        if (auto page = weak.lock()) page->loadHistoryAnnualizedRateDataNetRequest();
    });
}

void QVSevenDaysEarningsViewController::handleLoadHistoryAnnualizedRateResponse(
    const std::optional<nlohmann::json>& data) {
    endLoading();
    hideLoadFailure();
    auto parser = QVLoadHistoryAnnualizedRateParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // The reply replaces the whole list, so repeated or overlapping requests cannot leave a day in
    // it twice.
    historyItemList_.clear();
    // The header has to go in before the days: the cell callback highlights row 1, counting on the
    // header at row 0.
    if (auto header = parser->loadHistoryAnnualizedRateHeaderInfo())
        historyItemList_.push_back({header, nullptr});
    // Without days the previous maximum stays, which is harmless because just the day cells read
    // it.
    if (!parser->listData().empty()) {
        for (const auto& day : parser->listData()) historyItemList_.push_back({nullptr, day});
        maxLoadHistoryAnnualizedRate_ = parser->maxLoadHistoryAnnualizedRate();
    }
    if (auto table = tableView()) table->reloadData();
}

// The list is not cleared here, so the old rows stay on screen until the reply arrives.
void QVSevenDaysEarningsViewController::handleRefreshControlChangedEvent(QVSender sender) {
    (void)sender;
    loadHistoryAnnualizedRateDataNetRequest();
}

long QVSevenDaysEarningsViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                        long section) {
    (void)tableView, (void)section;
    // Counts the header too: seven days with a header give 8 rows.
    return static_cast<long>(historyItemList_.size());
}

std::shared_ptr<TableViewCell> QVSevenDaysEarningsViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The cast above makes a negative row huge, so this check covers both ends of the range.
    if (row >= historyItemList_.size()) return cellForSpace(tableView);
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    const Entry& entry = historyItemList_[row];
    if (entry.header) {
        auto cell = QVStatisticsPageSupport::dequeueCell<QVHistoryHeaderViewTableViewCell>(
            "QVHistoryHeaderViewTableViewCell", table);
        cell->setHeaderInfo(*entry.header);
        return cell;
    }
    // For a list of header, d1, d2, row 1 shows d1 highlighted and row 2 shows d2 plain; both bars
    // are scaled against the same maximum.
    auto cell = QVStatisticsPageSupport::dequeueCell<QVHistoryTableViewCell>(
        "QVHistoryTableViewCell", table);
    // The first day row after the header is highlighted.
    if (entry.day) cell->setHistoryInfo(*entry.day, maxLoadHistoryAnnualizedRate_, row == 1);
    return cell;
}

double QVSevenDaysEarningsViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= historyItemList_.size()) return 0;
    // Tests header before day, as the cell callback does, so each height fits its cell.
    if (historyItemList_[row].header) return QVHistoryHeaderViewTableViewCell::cellHeight();
    if (historyItemList_[row].day) return QVHistoryTableViewCell::cellHeight();
    return 0;
}
