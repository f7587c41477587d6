/*
 * Shows the list of plans, first from a locally stored reply and then from the network, and routes
 * taps to web pages or plan screens. Both sources end in handlePlanListData, which rebuilds the
 * rows and reloads the table. The rows belong to the session named in rowsSession_;
 * handleSessionChangeEvent compares it with the current one and swaps the rows when the user has
 * changed. A request carries the session it started under, and its reply is dropped if that
 * session is over.
 */
#include "QVPlansList/Controller/QVPlanListViewController.h"

#include <cstdint>

#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVPlansList/View/QVPlanListCells.h"
#include "platform/foundation/Json.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

// The dream-plan list's origin marker for a list opened from this tab.
constexpr std::uint64_t kDreamPlanListFromPlansTab = 1;

// The failure's code for the kicked-offline test: the envelope's, else the error's.
long planListFailureCode(const std::shared_ptr<QVBaseResponse>& response,
                         const std::optional<QVRequestError>& error) {
    // An error's code wins when both are present; the response is consulted only without an error,
    // and 0 means neither was given.
    if (error) return error->code();
    return response ? static_cast<long>(response->error()) : 0;
}

// Nothing is pushed, and nothing is reported, when the screen cannot be made or there is no root
// navigation controller.
void pushPlanScreen(const std::string& className, const std::any& params = {}) {
    auto screen = QVAppRoutes::makeScreen(className, params);
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    if (screen && root) root->pushViewController(screen, true);
}

}  // namespace

void QVPlanListViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    // Comes before loadCache, whose reload makes the table ask for these cells. No request starts
    // in this method; that is left to setIsShow and the refresh header.
    QVPlanListCells::registerInterfaceFiles();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setAccessibilityIdentifier("planListTable");
    setupSubviews();
    loadCache();
}

void QVPlanListViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // The user may have logged in or out while this page was off screen.
    handleSessionChangeEvent();
}

void QVPlanListViewController::setupSubviews() {
    if (auto bar = navigationBar()) {
        bar->setTitleImageViewWithImage(
            platform::media::Image::named("planlist_navigationtbartitle"));
        bar->resetLeftBarItem();
    }
    std::weak_ptr<QVPlanListViewController> weak =
        std::static_pointer_cast<QVPlanListViewController>(shared_from_this());
    // The table keeps this block and the controller keeps the table, so the block holds the
    // controller weakly to avoid a cycle.
    tableView()->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->handlePlanListDataRequestEvent();
    }));
    tableViewBottomConstraint_ = isIPhoneX() ? 34 : 0;
    if (tableViewBottomConstraint_ > 0) {
        Rect frame = tableView()->frame();
        // The height is reduced from its present value, for example 700 to 666, so a second call
        // of setupSubviews would take off another 34.
        frame.size.height -= tableViewBottomConstraint_;
        tableView()->setFrame(frame);
    }
}

// An empty string stands for the logged-out state. It is compared like a user id, so login, logout
// and a change of user all show up as a different session.
std::string QVPlanListViewController::currentSession() {
    auto& account = QVUserAccount::sharedUserAccount();
    return account.isLoginned() ? account.userId() : std::string();
}

void QVPlanListViewController::loadCache() {
    // Set before the cache is read: even when nothing is stored, the session counts as loaded and
    // handleSessionChangeEvent does not start over on its next call.
    rowsSession_ = currentSession();
    auto& cache = QVLocalCache::sharedLocalCache();
    // Logged-out users share one stored list, while a logged-in user's list is also keyed by user
    // id, so one account never reads another's.
    const std::optional<std::string> data =
        rowsSession_.empty()
            ? cache.cacheFromLocalFile(KQVLocalCacheKeyPlanListUnLogin)
            : cache.cacheFromLocalFile(KQVLocalCacheKeyPlanListLogin, rowsSession_);
    // Missing, empty or unreadable data leaves the rows as they are; after a session change that
    // means an empty list until a reply arrives.
    if (!data || data->empty()) return;
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(*data);
    if (!dictionary) return;
    auto response = QVBaseResponse::baseResponseWithSelfClass();
    response->setSourceData(std::move(*dictionary));
    // Goes through the same path as a network reply, with true so that the data just read is not
    // written back.
    handlePlanListData(response, true);
}

void QVPlanListViewController::handleSessionChangeEvent() {
    // In the usual case nothing changed, and both the rows and the scroll position stay untouched.
    if (rowsSession_ == currentSession()) return;
    // Another session's rows never show: drop them, then this session's stored reply.
    itemList().clear();
    // The reload follows the clearing at once, so the table does not go on using the old row
    // count. With a top inset of 64, the offset becomes -64, which puts the first row just below
    // the inset.
    if (auto table = tableView()) {
        table->reloadData();
        // The next session's list starts at its top, not where the last one was read.
        table->setContentOffset(Point{0, -table->contentInset().top});
    }
    loadCache();
}

void QVPlanListViewController::setIsShow(bool isShow) {
    isShow_ = isShow;
    view()->setHidden(!isShow);
    // Every logout ends with the main frame selecting a tab, which tells this page too.
    handleSessionChangeEvent();
    // Hiding the page still checks the session but asks for no data. The check comes first, so a
    // new user's request starts with the former user's rows already gone.
    if (isShow) handlePlanListDataRequestEvent();
}

void QVPlanListViewController::handlePlanListDataRequestEvent() {
    ++dataRequestCount_;
    auto request = std::make_shared<QVPlansListRequest>();
    std::weak_ptr<QVPlanListViewController> weak =
        std::static_pointer_cast<QVPlanListViewController>(shared_from_this());
    // The session is captured by value as the request starts; reading it in the reply would always
    // match the current one and defeat the check in handlePlanListReply.
    request->startRequestWithCompletionBlock(
        [weak, session = currentSession()](bool failed, std::shared_ptr<QVBaseResponse> response,
                                           std::optional<QVRequestError> error) {
            if (auto self = weak.lock())
                self->handlePlanListReply(session, failed, response, error);
        });
}

void QVPlanListViewController::handlePlanListReply(const std::string& requestSession, bool failed,
                                                   const std::shared_ptr<QVBaseResponse>& response,
                                                   const std::optional<QVRequestError>& error) {
    // Done before any early return, so the spinner also stops for failed and outdated replies.
    if (auto header = tableView()->refreshHeader(); header && header->isRefreshing())
        header->endRefreshing();
    // A reply asked for by an earlier session (before a logout or a change of user) would
    // show and store that session's plans under the current one.
    handleSessionChangeEvent();
    // For example, a request sent while logged out carries ""; if user "42" has logged in by the
    // time it returns, the reply is dropped, along with any error in it.
    if (requestSession != currentSession()) return;
    if (failed) {
        // A kicked-offline code shows no failure here. For other failures the existing rows stay,
        // the first argument tells showLoadFailure whether there are any, and the retry block
        // sends a fresh request.
        if (!QVPortMgr::isKickedOffline(planListFailureCode(response, error))) {
            const QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
            std::weak_ptr<QVPlanListViewController> weak =
                std::static_pointer_cast<QVPlanListViewController>(shared_from_this());
            showLoadFailure(!itemList().empty(), e, [weak] {
                if (auto self = weak.lock()) self->handlePlanListDataRequestEvent();
            });
        }
        return;
    }
    hideLoadFailure();
    handlePlanListData(response, false);
}

// A null response changes nothing, neither the rows nor the stored copy.
void QVPlanListViewController::handlePlanListData(const std::shared_ptr<QVBaseResponse>& response,
                                                  bool isCache) {
    if (!response) return;
    auto parser = QVPlanListParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response->data());
    // Only network replies are stored, as the complete source JSON and not the parsed rows, so
    // loadCache can later feed the same parser. The store is chosen by the same session rule that
    // loadCache reads with; the two must stay in step.
    if (!isCache && response->sourceData()) {
        const std::string data = platform::Json::dump(*response->sourceData());
        auto& cache = QVLocalCache::sharedLocalCache();
        const std::string session = currentSession();
        if (session.empty())
            cache.saveToLocalFile(data, KQVLocalCacheKeyPlanListUnLogin,
                                  response->hostServerTime());
        else
            cache.saveToLocalFile(data, KQVLocalCacheKeyPlanListLogin, response->hostServerTime(),
                                  session);
    }
    QVItemList& rows = itemList();
    rows.clear();
    // Each row is copied into its own shared object, because the parser and its list end with this
    // call.
    for (const QVPlanListRow& row : parser->itemList())
        rows.push_back(std::make_shared<QVPlanListRow>(row));
    rowsSession_ = currentSession();
    tableView()->reloadData();
}

// ---- Taps and routing

void QVPlanListViewController::handleJumpActionEvent(const std::shared_ptr<QVPlanListItem>& item) {
    if (!item) return;
    // Types 1 and 4 open the item's web page, 2 the setup screen, 3 the list and 5 the detail
    // screen. An unknown type opens nothing, yet the tap is still recorded below.
    switch (item->planJumpType) {
        case 1:
        case 4:
            QVBaseUICommon::showWebViewControllerWithUrl(item->planH5Url);
            break;
        case 2:
            handleJumpPlanSettingEvent(item);
            break;
        case 3:
            handleJumpPlanListEvent(item);
            break;
        case 5:
            handleJumpPlanDetailEvent(item);
            break;
        default:
            break;
    }
    handlePlanListBuriedPoint(item);
}

void QVPlanListViewController::handleJumpPlanSettingEvent(
    const std::shared_ptr<QVPlanListItem>& item) {
    // Only these two plan types have a setup screen here; a jump type of 2 on another plan opens
    // nothing.
    if (item->planType == KQVPlanTypeAddRate)
        pushPlanScreen("QVAddRateInfoViewController");
    else if (item->planType == KQVPlanTypeDream)
        pushPlanScreen("QVDreamPlanSettingViewController");
}

void QVPlanListViewController::handleJumpPlanListEvent(
    const std::shared_ptr<QVPlanListItem>& item) {
    // The parameter travels in a std::any as std::uint64_t, so the receiving screen must cast to
    // exactly that type.
    if (item->planType == KQVPlanTypeDream)
        pushPlanScreen("QVDreamPlanListViewController", kDreamPlanListFromPlansTab);
}

void QVPlanListViewController::handleJumpPlanDetailEvent(
    const std::shared_ptr<QVPlanListItem>& item) {
    if (item->planType == KQVPlanTypeSevenDays)
        pushPlanScreen("QVSevenDaysPlanDetailViewController");
}

std::string QVPlanListViewController::buriedPointEventId(const QVPlanListItem& item) {
    // Every status other than running takes the second id of its pair: a running dream plan gives
    // plan01001, any other dream plan plan01002.
    const bool running = item.planStatus == KQVPlanStatusRunning;
    switch (item.planType) {
        case KQVPlanTypeDream:
            return running ? "plan01001" : "plan01002";
        case KQVPlanTypeAddRate:
            return running ? "plan01003" : "plan01004";
        case KQVPlanTypeSevenDays:
            return running ? "plan01009" : "plan01010";
        default:
            // An empty id tells handlePlanListBuriedPoint to record nothing.
            return "";
    }
}

void QVPlanListViewController::handlePlanListBuriedPoint(
    const std::shared_ptr<QVPlanListItem>& item) {
    if (!item) return;
    const std::string eventId = buriedPointEventId(*item);
    if (!eventId.empty()) QVBuriedPointTool::planModuleBuriedPointEvent(eventId);
}

// ---- Rows

std::shared_ptr<TableViewCell> QVPlanListViewController::cellForListGroup(
    const std::shared_ptr<TableView>& tableView,
    const std::shared_ptr<QVPlanGroupItem>& planGroupItem) {
    auto cell = std::dynamic_pointer_cast<QVPlanListGroupCell>(
        QVBaseUICommon::cellFromIdentifier("QVPlanListGroupCell", tableView));
    if (!cell)
        cell = View::make<QVPlanListGroupCell>(TableViewCellStyle::Default, "QVPlanListGroupCell");
    // Set on every call, since a reused cell still carries the group of its earlier row.
    cell->setPlanGroupItem(planGroupItem);
    return cell;
}

std::shared_ptr<TableViewCell> QVPlanListViewController::cellForListFinancial(
    const std::shared_ptr<TableView>& tableView,
    const std::shared_ptr<QVPlanListItem>& planListItem) {
    auto cell = std::dynamic_pointer_cast<QVPlanListFinancialCell>(
        QVBaseUICommon::cellFromIdentifier("QVPlanListFinancialCell", tableView));
    if (!cell)
        cell = View::make<QVPlanListFinancialCell>(TableViewCellStyle::Default,
                                                   "QVPlanListFinancialCell");
    cell->setPlanListItem(planListItem);
    return cell;
}

std::shared_ptr<TableViewCell> QVPlanListViewController::cellForListImproveEarning(
    const std::shared_ptr<TableView>& tableView,
    const std::shared_ptr<QVPlanListItem>& planListItem) {
    auto cell = std::dynamic_pointer_cast<QVPlanListImproveEarningsCell>(
        QVBaseUICommon::cellFromIdentifier("QVPlanListImproveEarningsCell", tableView));
    if (!cell)
        cell = View::make<QVPlanListImproveEarningsCell>(TableViewCellStyle::Default,
                                                         "QVPlanListImproveEarningsCell");
    cell->setPlanListItem(planListItem);
    std::weak_ptr<QVPlanListViewController> weak =
        std::static_pointer_cast<QVPlanListViewController>(shared_from_this());
    // Replaced each time the cell is filled, so a reused cell acts on its present plan. The block
    // shares ownership of the item, which stays valid after the list is rebuilt, and a tap takes
    // the same route as selecting the row.
    cell->setAddPlanBlock([weak, planListItem] {
        if (auto self = weak.lock()) self->handleJumpActionEvent(planListItem);
    });
    return cell;
}

long QVPlanListViewController::tableView_numberOfRowsInSection(TableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return static_cast<long>(itemList().size());
}

std::shared_ptr<TableViewCell> QVPlanListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // The cell builders take a shared_ptr, while the table passes itself by reference.
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    auto row = rowAt(static_cast<std::size_t>(indexPath.row));
    if (!row) return View::make<TableViewCell>();
    // The group is tested before the plan, so a row with both is drawn as a group heading.
    if (row->group) return cellForListGroup(table, row->group);
    if (row->plan && row->plan->planGroupType == KQVPlanGroupTypeImproveEarnings)
        return cellForListImproveEarning(table, row->plan);
    return cellForListFinancial(table, row->plan);
}

// The cases follow the order used in tableView_cellForRowAtIndexPath; a new kind of row must be
// added to both, or its cell gets another kind's height.
double QVPlanListViewController::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                   const IndexPath& indexPath) {
    (void)tableView;
    auto row = rowAt(static_cast<std::size_t>(indexPath.row));
    if (!row) return 0;
    if (row->group) return QVPlanListGroupCell::cellHeight();
    if (!row->plan) return 0;
    if (row->plan->planGroupType == KQVPlanGroupTypeImproveEarnings)
        return QVPlanListImproveEarningsCell::cellHeight();
    // The only height here that depends on the plan itself: the second description is passed in to
    // work it out.
    return QVPlanListFinancialCell::cellHeight(row->plan->planSecondDesc);
}

void QVPlanListViewController::tableView_didSelectRowAtIndexPath(TableView& tableView,
                                                                 const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto row = rowAt(static_cast<std::size_t>(indexPath.row));
    // Group headings carry no plan to open, so tapping one only clears the selection.
    if (row && row->plan) handleJumpActionEvent(row->plan);
}
