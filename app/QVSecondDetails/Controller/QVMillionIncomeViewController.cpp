/*
 * Fills a table from entries_, in which an entry carries a header, a highest-and-lowest line or a
 * day. millionIncomeNetRequest runs when the view loads, on a pull and as the retry after a
 * failure, and handleMillionIncomeReply receives the result. A success passes through
 * handleLoadMillionIncomeResponse, which resets the loading state, to handleMillionIncomeResponse,
 * which rebuilds the rows. maxMillionIncome_ is stored beside the rows and handed to the day cells
 * as the scale of their bars, so it must come from the same reply as the days.
 */
#include "QVSecondDetails/Controller/QVMillionIncomeViewController.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVSecondDetails/Controller/QVStatisticsPageSupport.h"
#include "QVSecondDetails/View/QVStatisticsCells.h"

using namespace platform::ui;

void QVMillionIncomeViewController::viewDidLoad() {
    // The base class goes first, since the page takes its bar and table from it.
    QVTableViewController::viewDidLoad();
    QVStatisticsCells::registerInterfaceFiles();
    setTitle(KQVExtremeIncomes);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    if (auto bar = navigationBar()) bar->setBarTitle(KQVExtremeIncomes);
    tableView()->setAccessibilityIdentifier("millionIncomeTable");
    // A pull reaches the page through the pullToRefreshAction override, which calls
    // handleRefreshEvent.
    setShowPullToRefresh(true);
    toastView_ = QVToastView::toastViewWithIndicatorAndText("");
    toastView_->showInView(view(), 30);
    millionIncomeNetRequest();
}

void QVMillionIncomeViewController::millionIncomeNetRequest() {
    QVStatisticsPageSupport::startRequest(
        std::make_shared<QVLoadMillionIncomeRequest>(),
        std::static_pointer_cast<QVMillionIncomeViewController>(shared_from_this()), true,
        &QVMillionIncomeViewController::handleMillionIncomeReply);
}

void QVMillionIncomeViewController::endLoading() {
    // Every reply, failed or not, takes the indicator down and ends a pull.
    QVStatisticsPageSupport::dismissLoadingToast(toastView_);
    QVStatisticsPageSupport::endRefreshing(tableView());
}

void QVMillionIncomeViewController::handleMillionIncomeReply(
    bool failed, const std::shared_ptr<QVBaseResponse>& response,
    const std::optional<QVRequestError>& error) {
    if (!failed) {
        // A success without a response object is passed on as nullopt, and the rows are rebuilt
        // from whatever the parser makes of that.
        handleLoadMillionIncomeResponse(response ? response->data() : std::nullopt);
        return;
    }
    endLoading();
    std::weak_ptr<QVMillionIncomeViewController> weak =
        std::static_pointer_cast<QVMillionIncomeViewController>(shared_from_this());
    // The flag tells whether rows are already on show. The retry block holds the page weakly, so a
    // pending retry does not keep it alive.
    QVStatisticsPageSupport::showFailure(*this, response, error, !entries_.empty(), [weak] {
        if (auto page = weak.lock()) page->millionIncomeNetRequest();
    });
}

void QVMillionIncomeViewController::handleLoadMillionIncomeResponse(
    const std::optional<nlohmann::json>& data) {
    endLoading();
    hideLoadFailure();
    handleMillionIncomeResponse(data);
}

// Touches only the rows and their scale; the indicator, the refresh header and the failure view
// are the caller's business. There is no early exit, so a reply that yields nothing empties the
// table.
void QVMillionIncomeViewController::handleMillionIncomeResponse(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVMillionIncomeParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    entries_.clear();
    // The order fixes the row numbers: header 0, highest and lowest 1, days from 2. The highlight
    // in tableView_cellForRowAtIndexPath counts on this.
    if (auto header = parser->millionIncomeHeaderInfo())
        entries_.push_back({header, nullptr, nullptr});
    if (auto maxAndMin = parser->millionIncomeMaxAndMinInfo())
        entries_.push_back({nullptr, maxAndMin, nullptr});
    // Without days no cell reads the maximum, so the former value may stay.
    if (!parser->listData().empty()) {
        for (const auto& day : parser->listData()) entries_.push_back({nullptr, nullptr, day});
        maxMillionIncome_ = parser->maxMillionIncome();
    }
    // Comes last, because the cells read both entries_ and maxMillionIncome_.
    if (auto table = tableView()) table->reloadData();
}

void QVMillionIncomeViewController::handleRefreshEvent(QVSender sender) {
    (void)sender;
    millionIncomeNetRequest();
}

long QVMillionIncomeViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                    long section) {
    (void)tableView, (void)section;
    return static_cast<long>(entries_.size());
}

std::shared_ptr<TableViewCell> QVMillionIncomeViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // The cast makes a negative row huge, so the check below catches it as well.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= entries_.size()) return cellForSpace(tableView);
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    const Entry& entry = entries_[row];
    // Each entry is built with a single pointer set, so at most one of these branches applies.
    if (entry.header) {
        auto cell = QVStatisticsPageSupport::dequeueCell<QVMillionIncomeHeaderTableViewCell>(
            "QVMillionIncomeHeaderTableViewCell", table);
        cell->setHeaderInfo(*entry.header);
        return cell;
    }
    if (entry.maxAndMin) {
        auto cell = QVStatisticsPageSupport::dequeueCell<QVMaxAndMinTableViewCell>(
            "QVMaxAndMinTableViewCell", table);
        cell->setMaxAndMinInfo(*entry.maxAndMin);
        return cell;
    }
    // Reached by day entries; with both rows above present, seven days take rows 2 to 8.
    auto cell = QVStatisticsPageSupport::dequeueCell<QVMillionIncomeTableViewCell>(
        "QVMillionIncomeTableViewCell", table);
    // The first day row, after the header and the highest-and-lowest rows, is highlighted.
    if (entry.day) cell->setMillionIncomeInfo(*entry.day, maxMillionIncome_, row == 2);
    return cell;
}

double QVMillionIncomeViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= entries_.size()) return 0;
    // These tests mirror the cell choice above; a new kind of entry needs a branch in both, or its
    // row gets height 0.
    if (entries_[row].header) return QVMillionIncomeHeaderTableViewCell::cellHeight();
    if (entries_[row].maxAndMin) return QVMaxAndMinTableViewCell::cellHeight();
    if (entries_[row].day) return QVMillionIncomeTableViewCell::cellHeight();
    return 0;
}
