#include "QVSecondDetails/Controller/QVRankingListViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVSecondDetails/View/QVListPageCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

constexpr double kRankingTabBarHeight = 44;

// The failure's code for the kicked-offline test: the envelope's, else the error's.
long rankingFailureCode(const std::shared_ptr<QVBaseResponse>& response,
                        const std::optional<QVRequestError>& error) {
    if (response) return static_cast<long>(response->error());
    return error ? error->code() : 0;
}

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
    QVListPageCells::registerInterfaceFiles();
    setTitle(KQVRankingList);
    auto self = std::static_pointer_cast<QVRankingListViewController>(shared_from_this());
    if (auto bar = navigationBar()) {
        bar->setBarTitle(KQVRankingList);
        bar->setLeftBarItemTarget(self, &QVRankingListViewController::handleBackButtonEvent);
    }
    topViewTopConstraint_ = isIPhoneX() ? 103 : 79;
    const Rect b = view()->bounds();

    topView_ = View::make<View>(Rect{0, topViewTopConstraint_, b.width(), kRankingTabBarHeight});
    topView_->setAutoresizingMask(FlexibleWidth);
    topView_->setBackgroundColor(Color::white());
    view()->addSubview(topView_);
    yesterdayBtn_ = View::make<Button>(Rect{0, 0, b.width() / 2, kRankingTabBarHeight});
    styleRankingTabButton(yesterdayBtn_, KQVRankingListYesterdayTitle);
    yesterdayBtn_->setAccessibilityIdentifier("rankingYesterdayButton");
    accumulateBtn_ =
        View::make<Button>(Rect{b.width() / 2, 0, b.width() / 2, kRankingTabBarHeight});
    styleRankingTabButton(accumulateBtn_, KQVRankingListAccumulateTitle);
    accumulateBtn_->setAccessibilityIdentifier("rankingAccumulateButton");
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
    yesterdayBtn_->setUserInteractionEnabled(false);
    right_.container->setHidden(true);
}

void QVRankingListViewController::setUpTab(QVRankingListType type) {
    Tab& tab = tabFor(type);
    const bool left = type == QVRankingListTypeYesterday;
    const Rect b = view()->bounds();
    const double top = topViewTopConstraint_ + kRankingTabBarHeight + 1;
    tab.container = View::make<View>(Rect{0, top, b.width(), b.height() - top});
    tab.container->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view()->addSubview(tab.container);

    tab.background = View::make<Label>(Rect{0, 0, b.width(), 160});
    auto empty = std::static_pointer_cast<Label>(tab.background);
    empty->setText(KQVRankingListEmptyText);
    empty->setTextAlignment(TextAlignment::Center);
    empty->setTextColor(QVColor::colorWithValue(0xFF999999));
    empty->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 14));
    empty->setUserInteractionEnabled(false);
    empty->setHidden(true);

    tab.table = View::make<TableView>(tab.container->bounds());
    tab.table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tab.table->setBackgroundColor(Color::clear());
    tab.table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tab.table->setAccessibilityIdentifier(left ? "rankingYesterdayTable"
                                               : "rankingAccumulateTable");
    auto self = std::static_pointer_cast<QVRankingListViewController>(shared_from_this());
    tab.table->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::shared_ptr<TableViewDataSource>(self)));
    tab.table->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::shared_ptr<TableViewDelegate>(self)));
    tab.container->addSubview(tab.table);
    tab.container->addSubview(tab.background);

    std::weak_ptr<QVRankingListViewController> weak = self;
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
    tab.loading = true;
    tab.table->refreshFooter()->setHidden(true);
    rankingListNetRequest(type);
    tab.toast = QVToastView::toastViewWithIndicatorAndText("");
    tab.toast->showInView(tab.container, 30);
}

QVRankingListViewController::Tab& QVRankingListViewController::tabFor(QVRankingListType type) {
    return type == QVRankingListTypeYesterday ? left_ : right_;
}

QVRankingListViewController::Tab* QVRankingListViewController::tabForTable(const TableView& table) {
    if (left_.table.get() == &table) return &left_;
    if (right_.table.get() == &table) return &right_;
    return nullptr;
}

std::string QVRankingListViewController::startIndexOf(const Tab& tab) {
    if (tab.loading) return "-1";
    // The header record is never a cursor.
    for (auto it = tab.list.rbegin(); it != tab.list.rend(); ++it)
        if (it->row) return it->row->leaderboardId;
    return "";
}

void QVRankingListViewController::rankingListNetRequest(QVRankingListType type) {
    auto request = QVLoadRankingListRequest::initWithStartIndex(startIndexOf(tabFor(type)),
                                                                KQVRankingListPageCount, type);
    std::weak_ptr<QVRankingListViewController> weak =
        std::static_pointer_cast<QVRankingListViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak, type](bool failed,
                                                          std::shared_ptr<QVBaseResponse> response,
                                                          std::optional<QVRequestError> error) {
        if (auto self = weak.lock()) self->handleRankingListReply(type, failed, response, error);
    });
}

void QVRankingListViewController::handleRankingListReply(
    QVRankingListType type, bool failed, const std::shared_ptr<QVBaseResponse>& response,
    const std::optional<QVRequestError>& error) {
    if (failed) {
        // A failure ends the loading state too, so that a pull asks again.
        endLoading(tabFor(type));
        const long code = rankingFailureCode(response, error);
        if (!QVPortMgr::isKickedOffline(code)) {
            const QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
            showTextToastView(e.messageForError());
        }
        return;
    }
    const std::optional<nlohmann::json> data = response ? response->data() : std::nullopt;
    if (type == QVRankingListTypeYesterday) {
        handleUpdateYesterdayRankingList(data);
    } else {
        if (right_.toast) right_.toast->hide();
        handleUpdateAccumulateRankingList(data);
    }
}

void QVRankingListViewController::endLoading(Tab& tab) {
    if (tab.table) {
        auto header = tab.table->refreshHeader();
        auto footer = tab.table->refreshFooter();
        if (header && header->isRefreshing())
            header->endRefreshing();
        else if (footer && footer->isRefreshing())
            footer->endRefreshing();
    }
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
    auto header = tab.table ? tab.table->refreshHeader() : nullptr;
    auto footer = tab.table ? tab.table->refreshFooter() : nullptr;
    if (header && header->isRefreshing())
        header->endRefreshing();
    else if (footer && footer->isRefreshing())
        footer->endRefreshing();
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

    if (footer) {
        footer->setHidden(false);
        footer->setState(static_cast<long>(page.size()) == KQVRankingListPageCount
                             ? RefreshState::Idle
                             : RefreshState::NoMoreData);
    }
    if (tab.loading && !tab.list.empty()) tab.list.clear();
    const bool loggedIn = QVUserAccount::sharedUserAccount().isLoginned();
    const bool hasHeader = std::any_of(tab.list.begin(), tab.list.end(),
                                       [](const Entry& e) { return e.header != nullptr; });
    if (!hasHeader && loggedIn) tab.list.insert(tab.list.begin(), Entry{headerInfo, nullptr});
    for (const auto& row : page) {
        const bool shown = std::any_of(tab.list.begin(), tab.list.end(), [&row](const Entry& e) {
            return e.row && e.row->leaderboardId == row->leaderboardId;
        });
        if (!shown) tab.list.push_back(Entry{nullptr, row});
    }
    if (tab.background) {
        const std::size_t count = tab.list.size();
        tab.background->setHidden(loggedIn ? count > 1 : count >= 1);
    }
    if (footer &&
        (tab.list.empty() || static_cast<long>(tab.list.size()) < KQVRankingListPageCount))
        footer->setHidden(true);
    if (tab.table) tab.table->reloadData();
    tab.loading = false;
}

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

void QVRankingListViewController::handleLeftListLoadMoreEvent(QVSender sender) {
    (void)sender;
    rankingListNetRequest(QVRankingListTypeYesterday);
}

void QVRankingListViewController::handleRightListLoadMoreEvent(QVSender sender) {
    (void)sender;
    rankingListNetRequest(QVRankingListTypeAccumulate);
}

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
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    if (!tab || row >= tab->list.size()) return View::make<TableViewCell>();
    const Entry& entry = tab->list[row];
    if (entry.header) {
        auto cell = std::dynamic_pointer_cast<QVRankingPictuerTableViewCell>(
            QVBaseUICommon::cellFromIdentifier("QVRankingPictuerTableViewCell", table));
        if (!cell) cell = View::make<QVRankingPictuerTableViewCell>();
        cell->setRankHeaderInfo(*entry.header);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QVRankingListTableViewCell>(
        QVBaseUICommon::cellFromIdentifier("QVRankingListTableViewCell", table));
    if (!cell) cell = View::make<QVRankingListTableViewCell>();
    if (entry.row) cell->setRankingListInfo(*entry.row);
    return cell;
}

double QVRankingListViewController::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                      const IndexPath& indexPath) {
    const Tab* tab = tabForTable(tableView);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!tab || row >= tab->list.size()) return 0;
    if (tab->list[row].header) return QVRankingPictuerTableViewCell::cellHeight();
    if (tab->list[row].row) return QVRankingListTableViewCell::cellHeight();
    return 0;
}
