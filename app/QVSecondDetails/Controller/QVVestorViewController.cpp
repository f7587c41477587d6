/*
 * Drives a paged table from sending a request to drawing its rows. Loads go out through
 * listDataNetRequest, and the reply comes back to handleInvestmentListReply, which either reports
 * the failure or passes the JSON on to be parsed, merged into investmentItemList_ and drawn.
 * isLoadingNewData_ steers this round trip: it decides which cursor startId sends and whether the
 * reply is merged as a reload or as a further page. So it has to be set before a reload's request
 * is built and cleared only after the reply is merged.
 */
#include "QVSecondDetails/Controller/QVVestorViewController.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVSecondDetails/Controller/QVStatisticsPageSupport.h"
#include "QVSecondDetails/View/QVListPageCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

void QVVestorViewController::loadView() {
    QVBaseViewController::loadView();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
}

void QVVestorViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setupSubView();
}

void QVVestorViewController::setupSubView() {
    QVListPageCells::registerInterfaceFiles();
    setTitle(KQVInvesterList);
    // shared_from_this needs a shared_ptr that already owns the page, so this setup cannot run
    // from a constructor.
    auto self = std::static_pointer_cast<QVVestorViewController>(shared_from_this());
    if (auto bar = navigationBar()) {
        bar->setBarTitle(KQVInvesterList);
        bar->setLeftBarItemTarget(self, &QVVestorViewController::handleBackEvent);
    }
    // Set before any request, so that the first one sends an empty cursor and its reply is merged
    // as a reload.
    isLoadingNewData_ = true;
    investmentItemList_.clear();
    // The empty label and the table share the area under this offset: with 88 and a view 812 high,
    // both start at 88 and are 724 high.
    tableViewTopConstraint_ = isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight();
    const Rect b = view()->bounds();

    const Rect below{0, tableViewTopConstraint_, b.width(), b.height() - tableViewTopConstraint_};
    backgroundView_ = QVStatisticsPageSupport::makeEmptyLabel(KQVInvesterListEmptyText, below);
    view()->addSubview(backgroundView_);

    tableView_ = QVStatisticsPageSupport::makeTable(below, "vestorTable", self, self);
    view()->addSubview(tableView_);
    // The table is a member of the page, so blocks that held the page strongly could keep both
    // alive for good. Once the page is gone the lock fails and the block does nothing.
    std::weak_ptr<QVVestorViewController> weak = self;
    tableView_->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->handleLoadInvestmentListDataEvent();
    }));
    tableView_->setRefreshFooter(
        RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([weak] {
            if (auto s = weak.lock()) s->handleLoadInvestmentListMoreDataEvent();
        }));
    tableView_->refreshFooter()->setHidden(true);
    if (auto bar = navigationBar()) view()->bringSubviewToFront(bar);
}

void QVVestorViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // setupSubView left isLoadingNewData_ true, so handleLoadInvestmentListDataEvent would return
    // without sending anything; the first load therefore calls listDataNetRequest directly.
    if (!hasAppeared_) {
        hasAppeared_ = true;
        listDataNetRequest();
        return;
    }
    // Coming back reloads from the first page instead of appending one more.
    handleLoadInvestmentListDataEvent();
}

std::string QVVestorViewController::startId() const {
    // During a reload the old rows are still in the list; without this check the reload would ask
    // for what follows them.
    if (isLoadingNewData_) return "";
    // Searches from the end and skips entries without a row, such as the column titles: titles,
    // 57, 41 gives "41", while titles alone give "".
    for (auto it = investmentItemList_.rbegin(); it != investmentItemList_.rend(); ++it)
        if (it->row) return std::to_string(it->row->indexID);
    return "";
}

void QVVestorViewController::listDataNetRequest() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), 30);
    QVStatisticsPageSupport::startRequest(
        QVLoadTodayInvestmentRequest::initWithStartIndex(startId(), KQVTodayInvestmentPageCount),
        std::static_pointer_cast<QVVestorViewController>(shared_from_this()), false,
        &QVVestorViewController::handleInvestmentListReply);
}

void QVVestorViewController::handleLoadInvestmentListDataEvent(QVSender sender) {
    (void)sender;
    if (isLoadingNewData_) return;
    // Must come before listDataNetRequest, which reads the flag through startId while it builds
    // the request.
    isLoadingNewData_ = true;
    listDataNetRequest();
}

// Leaves isLoadingNewData_ alone: while it is false, the cursor is the last row's id and the reply
// extends the list.
void QVVestorViewController::handleLoadInvestmentListMoreDataEvent(QVSender sender) {
    (void)sender;
    listDataNetRequest();
}

void QVVestorViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVVestorViewController::handleInvestmentListReply(
    bool failed, const std::shared_ptr<QVBaseResponse>& response,
    const std::optional<QVRequestError>& error) {
    if (!failed) {
        // A null response, or one without JSON, becomes an empty object and ends as an empty page
        // instead of a null dereference.
        handleUpdateInvestorList(response && response->sourceData() ? *response->sourceData()
                                                                    : nlohmann::json::object());
        return;
    }
    // A failure ends the loading state, so that a pull asks again.
    QVToastView::sharedToastView()->hide();
    QVStatisticsPageSupport::endRefreshing(tableView_);
    // handleLoadInvestmentListDataEvent returns early while this is set, so the retry block below
    // depends on it being cleared.
    isLoadingNewData_ = false;
    // No list came: the page does not claim there were no investments today.
    const bool hasRows = !investmentItemList_.empty();
    if (backgroundView_ && !hasRows) backgroundView_->setHidden(true);
    std::weak_ptr<QVVestorViewController> weak =
        std::static_pointer_cast<QVVestorViewController>(shared_from_this());
    // The retry reloads from the first page, even when the request that failed was for a later
    // one.
    QVStatisticsPageSupport::showFailure(*this, response, error, hasRows, [weak] {
        if (auto page = weak.lock()) page->handleLoadInvestmentListDataEvent();
    });
}

void QVVestorViewController::handleUpdateInvestorList(const nlohmann::json& sourceData) {
    QVToastView::sharedToastView()->hide();
    hideLoadFailure();
    QVStatisticsPageSupport::endRefreshing(tableView_);
    auto parser = QVLoadTodayInvestmentParser::jsonParserWithSelfClass();
    // Has to come before the next call, which reads both the raw JSON and listData() from this
    // parser.
    parser->setSourceData(sourceData);
    handleInvestmentParserSuccess(parser);
}

void QVVestorViewController::handleInvestmentParserSuccess(
    const std::shared_ptr<QVLoadTodayInvestmentParser>& parser) {
    // A reply without a data object brings no rows (the reused parser would still hold
    // the previous reply's).
    const auto* data = parser->sourceData() && parser->sourceData()->is_object() &&
                               parser->sourceData()->contains("data")
                           ? &(*parser->sourceData())["data"]
                           : nullptr;
    // A "data" that is null or an array has the key but still counts as no data, so the page stays
    // empty.
    const bool hasData = data && data->is_object();
    // The size of this page also tells appendPage whether it was full: with 20 rows asked for, 20
    // count as full and 19 do not.
    const std::vector<std::shared_ptr<QVTodayInvestmentInfo>> page =
        hasData ? parser->listData() : std::vector<std::shared_ptr<QVTodayInvestmentInfo>>{};
    // The column titles head a reloaded list.
    QVStatisticsPageSupport::appendPage(
        investmentItemList_, page, isLoadingNewData_,
        static_cast<long>(page.size()) >= KQVTodayInvestmentPageCount,
        isLoadingNewData_ ? std::optional<Entry>(Entry{parser->headerInfoItem(), nullptr})
                          : std::nullopt,
        KQVTodayInvestmentPageCount, tableView_ ? tableView_->refreshFooter() : nullptr,
        [](const QVTodayInvestmentInfo& a, const QVTodayInvestmentInfo& b) {
            return a.indexID == b.indexID;
        });
    // The column titles are an entry too, so the label shows only when the list holds nothing at
    // all.
    if (backgroundView_) backgroundView_->setHidden(!investmentItemList_.empty());
    if (tableView_) tableView_->reloadData();
    // Cleared last, because the merge above reads it twice; cleared earlier, a reload would be
    // passed on as a further page without column titles.
    isLoadingNewData_ = false;
}

long QVVestorViewController::tableView_numberOfRowsInSection(TableView& tableView, long section) {
    (void)tableView, (void)section;
    return static_cast<long>(investmentItemList_.size());
}

std::shared_ptr<TableViewCell> QVVestorViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    // A negative row turns into a huge size_t, so this one test covers both ends. Row 5 of a
    // 3-entry list gets a blank cell here and height 0 in tableView_heightForRowAtIndexPath.
    if (row >= investmentItemList_.size()) return View::make<TableViewCell>();
    const Entry& entry = investmentItemList_[row];
    if (entry.header) {
        return QVStatisticsPageSupport::dequeueCell<QVTodayVestorHeaderTableViewCell>(
            "QVTodayVestorHeaderTableViewCell", table);
    }
    auto cell = QVStatisticsPageSupport::dequeueCell<QVTodayVestorTableViewCell>(
        "QVTodayVestorTableViewCell", table);
    if (entry.row) cell->setTodayInvestmentInfo(*entry.row);
    return cell;
}

double QVVestorViewController::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                 const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= investmentItemList_.size()) return 0;
    if (investmentItemList_[row].header) return QVTodayVestorHeaderTableViewCell::cellHeight();
    if (investmentItemList_[row].row) return QVTodayVestorTableViewCell::cellHeight();
    // An entry with neither record takes up no space.
    return 0;
}
