/*
 * Runs a page with two paged leaderboards on one set of code, each keeping its state in a Tab.
 * viewDidLoad builds both tabs, and setUpTab sends each one's first request. A reply carries its
 * tab's type to handleRankingListReply, which reports a failure or passes the data to applyReply,
 * where the tab's list is filled and its table reloaded. The table callbacks find the Tab from the
 * table they are given and read that list. The loading flag links these steps: it is set before a
 * reload's request, since both the cursor and the later clearing of the list depend on it.
 */
#include "QVSecondDetails/Controller/QVRankingListViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVSecondDetails/Controller/QVStatisticsPageSupport.h"
#include "QVSecondDetails/View/QVListPageCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

constexpr double kRankingTabBarHeight = 44;

// The two title colours let setSelected alone mark the active tab, so selectTab needs no colour
// code.
void styleRankingTabButton(const std::shared_ptr<Button>& button, const char* title) {
    button->setTitle(title, ControlStateNormal);
    button->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    button->setTitleColor(QVColor::mainColor(), ControlStateSelected);
    button->titleLabel()->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 15));
    button->setBackgroundColor(Color::white());
}

}  // namespace

void QVRankingListViewController::loadView() {
    QVBaseViewController::loadView();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
}

void QVRankingListViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    // Comes before the tables exist, since their cells are fetched by identifier.
    QVListPageCells::registerInterfaceFiles();
    setTitle(KQVRankingList);
    auto self = std::static_pointer_cast<QVRankingListViewController>(shared_from_this());
    if (auto bar = navigationBar()) {
        bar->setBarTitle(KQVRankingList);
        bar->setLeftBarItemTarget(self, &QVRankingListViewController::handleBackButtonEvent);
    }
    // Must be set before setUpTab runs, which places the tab containers below the bar from this
    // value.
    topViewTopConstraint_ = isIPhoneX() ? 103 : 79;
    const Rect b = view()->bounds();

    topView_ = View::make<View>(Rect{0, topViewTopConstraint_, b.width(), kRankingTabBarHeight});
    topView_->setAutoresizingMask(FlexibleWidth);
    topView_->setBackgroundColor(Color::white());
    view()->addSubview(topView_);
    // Each button takes half the bar: at a width of 375 both are 187.5 wide, and the second starts
    // at x = 187.5.
    yesterdayBtn_ = View::make<Button>(Rect{0, 0, b.width() / 2, kRankingTabBarHeight});
    styleRankingTabButton(yesterdayBtn_, KQVRankingListYesterdayTitle);
    yesterdayBtn_->setAccessibilityIdentifier("rankingYesterdayButton");
    accumulateBtn_ =
        View::make<Button>(Rect{b.width() / 2, 0, b.width() / 2, kRankingTabBarHeight});
    styleRankingTabButton(accumulateBtn_, KQVRankingListAccumulateTitle);
    accumulateBtn_->setAccessibilityIdentifier("rankingAccumulateButton");
    // The buttons belong to the page, so a handler that held the page strongly would keep both
    // alive for good.
    std::weak_ptr<QVRankingListViewController> weak = self;
    yesterdayBtn_->addTarget(
        [weak](Control&) {
            if (auto s = weak.lock()) s->yesterdayBtnClick();
        },
        ControlEventTouchUpInside);
    accumulateBtn_->addTarget(
        [weak](Control&) {
            if (auto s = weak.lock()) s->accumulateBtnClick();
        },
        ControlEventTouchUpInside);
    topView_->addSubview(yesterdayBtn_);
    topView_->addSubview(accumulateBtn_);

    setUpTab(QVRankingListTypeYesterday);
    setUpTab(QVRankingListTypeAccumulate);
    // The yesterday tab shows first; both load at once.
    yesterdayBtn_->setSelected(true);
    // The active tab's button takes no touches, so it cannot be chosen twice; selectTab moves this
    // lock to the other button.
    yesterdayBtn_->setUserInteractionEnabled(false);
    // isOnShow reads this hidden flag, so hiding the container also keeps a failure of the
    // accumulated tab silent until that tab is chosen.
    right_.container->setHidden(true);
}

// Builds one tab's views and sends its first request. The container must exist before the table,
// which takes its bounds, and before the toast, which is shown in it.
void QVRankingListViewController::setUpTab(QVRankingListType type) {
    Tab& tab = tabFor(type);
    const bool left = type == QVRankingListTypeYesterday;
    const Rect b = view()->bounds();
    // The bar starting at 79 ends at 123 and the container starts at 79 + 44 + 1 = 124 (148 when
    // the bar starts at 103). The spare point leaves a line of the page's background between them.
    const double top = topViewTopConstraint_ + kRankingTabBarHeight + 1;
    tab.container = View::make<View>(Rect{0, top, b.width(), b.height() - top});
    tab.container->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view()->addSubview(tab.container);

    tab.background = QVStatisticsPageSupport::makeEmptyLabel(KQVRankingListEmptyText,
                                                             Rect{0, 0, b.width(), 160});
    // Stays hidden until applyReply has counted the rows, so the empty text does not show while
    // the first request is running.
    tab.background->setHidden(true);

    auto self = std::static_pointer_cast<QVRankingListViewController>(shared_from_this());
    // The page is both data source and delegate of both tables, which is why the callbacks have to
    // look up the tab by table.
    tab.table = QVStatisticsPageSupport::makeTable(
        tab.container->bounds(), left ? "rankingYesterdayTable" : "rankingAccumulateTable", self,
        self);
    tab.container->addSubview(tab.table);
    // Added after the table so that it lies on top; the label takes no touches, so the table
    // beneath can still be pulled.
    tab.container->addSubview(tab.background);

    std::weak_ptr<QVRankingListViewController> weak = self;
    // The page owns the table and the table owns these blocks, so they hold the page weakly to
    // avoid a cycle.
    tab.table->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak, type] {
        if (auto s = weak.lock()) s->loadInitData(type);
    }));
    tab.table->setRefreshFooter(
        RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([weak, left] {
            if (auto s = weak.lock()) {
                if (left)
                    s->handleLeftListLoadMoreEvent();
                else
                    s->handleRightListLoadMoreEvent();
            }
        }));
    // Set before the request so that startIndexOf gives "-1" and applyReply treats the reply as a
    // reload.
    tab.loading = true;
    // There is nothing to extend yet; appendPage shows the footer again once the list holds a full
    // page of entries.
    tab.table->refreshFooter()->setHidden(true);
    rankingListNetRequest(type);
    tab.toast = QVToastView::toastViewWithIndicatorAndText("");
    tab.toast->showInView(tab.container, 30);
}

QVRankingListViewController::Tab& QVRankingListViewController::tabFor(QVRankingListType type) {
    return type == QVRankingListTypeYesterday ? left_ : right_;
}

// Compares addresses, so a table that is neither tab's gives null, which the callbacks answer with
// no rows, an empty cell or zero height.
QVRankingListViewController::Tab* QVRankingListViewController::tabForTable(const TableView& table) {
    if (left_.table.get() == &table) return &left_;
    if (right_.table.get() == &table) return &right_;
    return nullptr;
}

// Searches from the end for the last entry that holds a row. A list of header, "41", "57" gives
// "57"; a list with the header alone, or an empty one, gives "".
std::string QVRankingListViewController::startIndexOf(const Tab& tab) {
    if (tab.loading) return "-1";
    // The header record is never a cursor.
    for (auto it = tab.list.rbegin(); it != tab.list.rend(); ++it)
        if (it->row) return it->row->leaderboardId;
    return "";
}

// Reads the cursor at the moment of sending, so a caller that wants the first page has to set the
// loading flag beforehand. The page is not kept alive for the reply: once it is gone, the reply is
// dropped.
void QVRankingListViewController::rankingListNetRequest(QVRankingListType type) {
    auto request = QVLoadRankingListRequest::initWithStartIndex(startIndexOf(tabFor(type)),
                                                                KQVRankingListPageCount, type);
    // The tab travels with the reply: both tabs' requests may be on their way at once.
    QVStatisticsPageSupport::startRequest(
        request, std::static_pointer_cast<QVRankingListViewController>(shared_from_this()), false,
        &QVRankingListViewController::handleRankingListReply, type);
}

void QVRankingListViewController::handleRankingListReply(
    QVRankingListType type, bool failed, const std::shared_ptr<QVBaseResponse>& response,
    const std::optional<QVRequestError>& error) {
    if (failed) {
        // A failure ends the loading state too, so that a pull asks again.
        Tab& tab = tabFor(type);
        // Runs before the on-show test so that a hidden tab is released too; otherwise its flag
        // would stay set and loadInitData would refuse every later pull.
        endLoading(tab);
        // Only the tab on show speaks, of its own rows: the other one asks again when it is
        // chosen, and must not take the reload from the tab the user is looking at.
        if (!isOnShow(type)) return;
        std::weak_ptr<QVRankingListViewController> weak =
            std::static_pointer_cast<QVRankingListViewController>(shared_from_this());
        QVStatisticsPageSupport::showFailure(*this, response, error, !tab.list.empty(),
                                             [weak, type] {
                                                 if (auto page = weak.lock()) page->reload(type);
                                             });
        return;
    }
    // A success without a response becomes a reply without data, which still ends the loading
    // state but adds no rows.
    const std::optional<nlohmann::json> data = response ? response->data() : std::nullopt;
    if (type == QVRankingListTypeYesterday)
        handleUpdateYesterdayRankingList(data);
    else
        handleUpdateAccumulateRankingList(data);
}

// False as well before setUpTab has made the container.
bool QVRankingListViewController::isOnShow(QVRankingListType type) {
    const Tab& tab = tabFor(type);
    return tab.container && !tab.container->isHidden();
}

// Leaves a request already under way alone; its reply will hide the toast and clear the flag.
void QVRankingListViewController::reload(QVRankingListType type) {
    Tab& tab = tabFor(type);
    if (tab.loading) return;
    // The network view has gone: the tab shows it is asking.
    if (tab.toast) tab.toast->showInView(tab.container, 30);
    loadInitData(type);
}

// The toast is hidden but kept, because reload shows the same one again.
void QVRankingListViewController::endLoading(Tab& tab) {
    QVStatisticsPageSupport::endRefreshing(tab.table);
    if (tab.toast) tab.toast->hide();
    tab.loading = false;
}

void QVRankingListViewController::handleUpdateYesterdayRankingList(
    const std::optional<nlohmann::json>& data) {
    applyReply(QVRankingListTypeYesterday, data);
}

void QVRankingListViewController::handleUpdateAccumulateRankingList(
    const std::optional<nlohmann::json>& data) {
    applyReply(QVRankingListTypeAccumulate, data);
}

void QVRankingListViewController::applyReply(QVRankingListType type,
                                             const std::optional<nlohmann::json>& data) {
    Tab& tab = tabFor(type);
    // The other tab's rows do not fill the tab on show.
    if (isOnShow(type)) hideLoadFailure();
    // Done before appendPage sets the footer's state, so that ending the refresh cannot overwrite
    // the idle or no-more-data state chosen there.
    QVStatisticsPageSupport::endRefreshing(tab.table);
    if (tab.toast) tab.toast->hide();

    auto parser = QVLoadRankingListParser::jsonParserWithSelfClass();
    parser->setIsLeft(type == QVRankingListTypeYesterday);
    parser->setDataDictionary(data);
    // A reply without a data object brings no rows (the shared parser would still hold
    // another reply's, perhaps the other tab's).
    const bool hasData = data && data->is_object();
    const std::vector<std::shared_ptr<QVLoadRankingListInfo>> page =
        hasData ? parser->listData() : std::vector<std::shared_ptr<QVLoadRankingListInfo>>{};
    const auto headerInfo = parser->headerInfo();

    // A signed-in user's own ranking heads the list.
    const bool loggedIn = QVUserAccount::sharedUserAccount().isLoginned();
    // A full page means more may follow. With a page count of 20, 20 new rows leave the footer
    // idle, while 7 mark the end; if those 7 are the whole list, the footer is hidden as well.
    QVStatisticsPageSupport::appendPage(
        tab.list, page, tab.loading, static_cast<long>(page.size()) == KQVRankingListPageCount,
        loggedIn ? std::optional<Entry>(Entry{headerInfo, nullptr}) : std::nullopt,
        KQVRankingListPageCount, tab.table ? tab.table->refreshFooter() : nullptr,
        [](const QVLoadRankingListInfo& a, const QVLoadRankingListInfo& b) {
            return a.leaderboardId == b.leaderboardId;
        });
    if (tab.background) {
        // The header entry must not count as a ranking row: signed in, a count of 1 is the header
        // alone and the empty text shows, while signed out a count of 1 is a real row and hides
        // it.
        const std::size_t count = tab.list.size();
        tab.background->setHidden(loggedIn ? count > 1 : count >= 1);
    }
    if (tab.table) tab.table->reloadData();
    // Cleared last, because appendPage above still needs the flag to know whether to drop the old
    // rows.
    tab.loading = false;
}

// Starts again from the first page. A pull during a running load sends nothing, and that load's
// reply stops the pull header. The old rows stay visible until the new ones arrive.
void QVRankingListViewController::loadInitData(QVRankingListType type) {
    Tab& tab = tabFor(type);
    if (tab.loading) return;
    tab.loading = true;
    rankingListNetRequest(type);
}

void QVRankingListViewController::handleLeftListLoadInitDataEvent(QVSender sender) {
    (void)sender;
    loadInitData(QVRankingListTypeYesterday);
}

void QVRankingListViewController::handleRightListLoadInitDataEvent(QVSender sender) {
    (void)sender;
    loadInitData(QVRankingListTypeAccumulate);
}

// Leaves the loading flag alone, so the cursor is the last row's id and the reply is added to the
// list instead of replacing it.
void QVRankingListViewController::handleLeftListLoadMoreEvent(QVSender sender) {
    (void)sender;
    rankingListNetRequest(QVRankingListTypeYesterday);
}

void QVRankingListViewController::handleRightListLoadMoreEvent(QVSender sender) {
    (void)sender;
    rankingListNetRequest(QVRankingListTypeAccumulate);
}

// Swaps the containers and buttons before asking for data, so a reply finds the chosen tab on show
// and may report its failure.
void QVRankingListViewController::selectTab(QVRankingListType type) {
    const bool left = type == QVRankingListTypeYesterday;
    if (left_.container) left_.container->setHidden(!left);
    if (right_.container) right_.container->setHidden(left);
    auto chosen = left ? yesterdayBtn_ : accumulateBtn_;
    auto other = left ? accumulateBtn_ : yesterdayBtn_;
    if (chosen) {
        chosen->setSelected(true);
        chosen->setUserInteractionEnabled(false);
    }
    if (other) {
        other->setUserInteractionEnabled(true);
        other->setSelected(false);
    }
    // Covers a first load that failed or brought nothing. If the first load is still running, two
    // replies arrive: the first fills the list, and appendPage drops the repeated rows of the
    // second.
    if (tabFor(type).list.empty()) rankingListNetRequest(type);
}

void QVRankingListViewController::yesterdayBtnClick(QVSender sender) {
    (void)sender;
    selectTab(QVRankingListTypeYesterday);
}

void QVRankingListViewController::accumulateBtnClick(QVSender sender) {
    (void)sender;
    selectTab(QVRankingListTypeAccumulate);
}

void QVRankingListViewController::handleBackButtonEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long QVRankingListViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                  long section) {
    (void)section;
    const Tab* tab = tabForTable(tableView);
    return tab ? static_cast<long>(tab->list.size()) : 0;
}

std::shared_ptr<TableViewCell> QVRankingListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const Tab* tab = tabForTable(tableView);
    // A negative row turns into a huge unsigned value, so the single range check below catches it
    // too.
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    if (!tab || row >= tab->list.size()) return View::make<TableViewCell>();
    const Entry& entry = tab->list[row];
    // An entry holds a header or a row, and that decides the cell class; the height callback tests
    // in the same order, so cell and height agree.
    if (entry.header) {
        auto cell = QVStatisticsPageSupport::dequeueCell<QVRankingPictuerTableViewCell>(
            "QVRankingPictuerTableViewCell", table);
        cell->setRankHeaderInfo(*entry.header);
        return cell;
    }
    auto cell = QVStatisticsPageSupport::dequeueCell<QVRankingListTableViewCell>(
        "QVRankingListTableViewCell", table);
    if (entry.row) cell->setRankingListInfo(*entry.row);
    return cell;
}

double QVRankingListViewController::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                      const IndexPath& indexPath) {
    const Tab* tab = tabForTable(tableView);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Mirrors the range check for the cells: a row outside the list, or an entry with neither
    // pointer, takes no height.
    if (!tab || row >= tab->list.size()) return 0;
    if (tab->list[row].header) return QVRankingPictuerTableViewCell::cellHeight();
    if (tab->list[row].row) return QVRankingListTableViewCell::cellHeight();
    return 0;
}
