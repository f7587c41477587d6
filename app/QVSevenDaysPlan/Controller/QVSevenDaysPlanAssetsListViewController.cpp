/*
 * Shows one kind of trade record, joins or exits, as a paged table over an empty-state view.
 * Pull-down, footer and a notification all lead to handleListDataRequest, which asks from the
 * start or after the last row; handleTradeRecord then replaces or extends the rows, sets the
 * footer and posts the totals. isLoadingNewData_ chooses between replacing and extending, and
 * requestSerial_ drops overtaken replies. The list works alone or inside the holdings page, which
 * it tells of loaded pages and failures.
 */
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanAssetsListViewController.h"

#include <cctype>
#include <limits>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVSevenDaysPlan/Controller/QVAddSevenDaysPlanDetailController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanAssetsViewController.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/TradeRecords/QVSevenDaysPlanTradeRecordsRequests.h"
#include "QVSevenDaysPlan/View/QVSevenDaysPlanTradeInfoCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

constexpr double kSevenDaysListLoadingDelay = 30;
constexpr double kSevenDaysListErrorDelay = 1.5;
constexpr const char kSevenDaysListNoRecords[] = "暂无记录";

std::shared_ptr<Label> sevenDaysEmptyLabel(const std::shared_ptr<View>& parent, double top,
                                           double size, const std::string& identifier) {
    // The width is taken from the parent's bounds at this moment, 335 in a parent 375 wide; the
    // resizing mask then keeps the side margins of 20 when the parent changes size.
    auto label = View::make<Label>(Rect{20, top, parent->bounds().width() - 40, 40});
    label->setAutoresizingMask(FlexibleWidth);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(0xFF999999));
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

void fillSevenDaysNoDataLine(const std::shared_ptr<Label>& label, const std::string& html,
                             std::optional<AttributedString>& reusable) {
    // An empty line clears the label, so the text of an earlier reply does not stay on screen.
    if (html.empty()) {
        label->setText("");
        return;
    }
    // Created on the first fill and then handed in again, so each label works with one attributed
    // string of its own.
    if (!reusable) reusable.emplace();
    QVBaseUICommon::fillLable(label, html, *reusable, TextAlignment::Center, label->font());
    label->setTextColor(QVColor::colorWithValue(0xFF999999));
}

}  // namespace

QVSevenDaysPlanAssetsListViewController::~QVSevenDaysPlanAssetsListViewController() = default;

std::shared_ptr<QVSevenDaysPlanAssetsListViewController>
QVSevenDaysPlanAssetsListViewController::self() {
    // Works only once a shared_ptr owns the list, so it cannot be called from the constructor.
    return std::static_pointer_cast<QVSevenDaysPlanAssetsListViewController>(shared_from_this());
}

// Builds the views and hooks up the triggers but sends no request itself; the first rows come
// through the pull-down, the footer or the refresh notification.
void QVSevenDaysPlanAssetsListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    prepareDatas();
    itemList_.clear();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));

    backgroundView_ = View::make<View>(root->bounds());
    backgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backgroundView_->setAccessibilityIdentifier("sevenDaysAssetsEmptyView");
    noDataTitleLabel_ = sevenDaysEmptyLabel(backgroundView_, 50, 15, "noDataTitleLabel");
    noDataSubTitleLabel_ = sevenDaysEmptyLabel(backgroundView_, 92, 12, "noDataSubTitleLabel");
    noDataDescriptionLabel_ =
        sevenDaysEmptyLabel(backgroundView_, 134, 12, "noDataDescriptionLabel");
    // Hidden until a reply leaves the list without rows, so "no records" is not claimed before
    // anything has been loaded.
    backgroundView_->setHidden(true);
    root->addSubview(backgroundView_);

    tableView_ = View::make<TableView>(root->bounds());
    tableView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Clear, because the empty-state view was added first and lies under the table: with no rows
    // it shows through, and the table above it can still be pulled down.
    tableView_->setBackgroundColor(Color{0, 0, 0, 0});
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setAccessibilityIdentifier(assetsListType_ == KQVSevenDaysTradeTypeExit
                                               ? "sevenDaysExitRecordsTable"
                                               : "sevenDaysJoinRecordsTable");
    auto me = self();
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(me));
    root->addSubview(tableView_);

    // The list keeps the table and the table keeps its header and footer, so strong references in
    // their blocks would form a cycle.
    std::weak_ptr<QVSevenDaysPlanAssetsListViewController> weak = me;
    tableView_->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto list = weak.lock()) list->handleListLoadInitDataEvent();
    }));
    auto footer = RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([weak] {
        if (auto list = weak.lock()) list->handleListLoadMoreEvent();
    });
    tableView_->setRefreshFooter(footer);
    // handleTradeRecord shows the footer again with the first reply; until then there is nothing
    // to load more of.
    footer->setHidden(true);
}

void QVSevenDaysPlanAssetsListViewController::prepareDatas() {
    platform::NotificationCenter::defaultCenter()
        .addObserver<QVSevenDaysPlanAssetsListViewController>(
            self(), KQVSevenDaysPlanRefreshParameter,
            [](QVSevenDaysPlanAssetsListViewController& list, const platform::Notification& note) {
                list.handleRefreshParameter(note);
            });
}

void QVSevenDaysPlanAssetsListViewController::handleRefreshParameter(
    const platform::Notification& notification) {
    (void)notification;
    // Set without asking whether a reload is already running: the new request takes a higher
    // serial, so the reply to the earlier one is dropped.
    isLoadingNewData_ = true;
    handleListDataRequest(false);
}

void QVSevenDaysPlanAssetsListViewController::handleListLoadInitDataEvent() {
    // A reload already under way ends the header when it completes.
    if (isLoadingNewData_) return;
    isLoadingNewData_ = true;
    handleListDataRequest(true);
}

// Leaves isLoadingNewData_ alone, so with rows shown and no reload under way the request goes on
// from the last row.
void QVSevenDaysPlanAssetsListViewController::handleListLoadMoreEvent() {
    handleListDataRequest(true);
}

// The cursor of the next request: the last row's indexId, or empty, meaning from the start, during
// a reload or when there are no rows.
std::string QVSevenDaysPlanAssetsListViewController::startId() const {
    if (isLoadingNewData_ || itemList_.empty()) return "";
    return itemList_.back()->indexId;
}

// Reads leading digits only: "120" gives 120, "12a" gives 12, and an empty text or one that starts
// with a non-digit gives 0. A value above 2147483647 also gives 0; testing after each digit keeps
// the 64-bit value from overflowing on a long text.
std::int32_t QVSevenDaysPlanAssetsListViewController::startIndexForStartId(
    const std::string& startId) {
    std::int64_t value = 0;
    for (char c : startId) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) return 0;
    }
    return static_cast<std::int32_t>(value);
}

void QVSevenDaysPlanAssetsListViewController::handleListDataRequest(bool isPull) {
    // A guest has no records: asking would only meet the session check.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        // No completion will run for a guest, so the flag and the header are reset here; otherwise
        // the next pull-down would be taken for a reload still under way.
        isLoadingNewData_ = false;
        if (auto header = tableView_->refreshHeader(); header && header->isRefreshing())
            header->endRefreshing();
        return;
    }
    // A pull has its own header or footer to show progress, so only the reload started by
    // notification puts up a toast, which the completion hides.
    if (!isPull) {
        toastView_ = QVToastView::toastViewWithIndicatorAndText("");
        toastView_->showInView(view(), kSevenDaysListLoadingDelay);
    }
    const std::string cursor = startId();
    // Fixed now and captured, since the flag and the rows may change before the reply arrives.
    const bool fromStart = cursor.empty();
    auto request = QVSevenDaysPlanTradeListRequest::initWithProjectForTradeList(
        assetsListType_, fromStart ? 0 : startIndexForStartId(cursor), KQVSevenDaysPlanTradeCount);
    // The reply compares its number with the newest one. If a footer load takes 5 and a reload
    // then takes 6, the reply to 5 returns at once and only the reply to 6 touches the rows,
    // header and footer.
    const std::uint64_t serial = ++requestSerial_;
    std::weak_ptr<QVSevenDaysPlanAssetsListViewController> weak = self();
    request->startRequestWithCompletionBlock(
        [weak, serial, fromStart](bool failed, std::shared_ptr<QVBaseResponse> response,
                                  std::optional<QVRequestError> error) {
            auto list = weak.lock();
            if (!list) return;
            // A reply overtaken by a later request of this list would repeat or undo rows.
            if (serial != list->requestSerial_) return;
            if (list->toastView_) list->toastView_->hide();
            auto header = list->tableView_->refreshHeader();
            auto footer = list->tableView_->refreshFooter();
            if (header && header->isRefreshing())
                header->endRefreshing();
            else if (footer && footer->isRefreshing())
                footer->endRefreshing();
            if (!failed) {
                // A page asked for from the start replaces the rows, whatever the flag says now.
                if (fromStart) list->isLoadingNewData_ = true;
                list->handleTradeRecord(response ? response->data() : std::nullopt);
            } else {
                // A network error is shown without looking at its code; of the others, only the
                // kicked-offline code stays silent here.
                const QVRequestError err = error.value_or(QVRequestError());
                // A session ended elsewhere is told by the log-out.
                if (err.isNetError() || !QVPortMgr::isKickedOffline(err.code()))
                    list->showListLoadFailure(err);
            }
            // Cleared last, because handleTradeRecord reads the flag to decide whether the old
            // rows go.
            list->isLoadingNewData_ = false;
        });
}

// Applies one reply in turn to the footer, the posted totals, the rows, the empty state and the
// table. Missing data still goes through the parser and the same steps.
void QVSevenDaysPlanAssetsListViewController::handleTradeRecord(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVSevenDaysPlanTradeRecordsParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    const auto& page = parser->itemList();
    if (auto footer =
            std::dynamic_pointer_cast<RefreshAutoStateFooter>(tableView_->refreshFooter())) {
        footer->setHidden(false);
        // A full page means more rows may follow, so the footer is made ready again; a shorter or
        // empty page ends the list with the reply's own text. When the last page happens to be
        // exactly full, one more request is needed to find the end.
        if (static_cast<int>(page.size()) == KQVSevenDaysPlanTradeCount) {
            footer->resetNoMoreData();
        } else {
            footer->setTitle(parser->loadAllDataTip(), RefreshState::NoMoreData);
            footer->endRefreshingWithNoMoreData();
        }
    }
    assetsString_ = parser->assets();
    // Posted for every reply handled, load-more replies included, so listeners get the totals that
    // came with the latest page.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVSevenDaysPlanAcceptParameter,
        nlohmann::json{{"assets", parser->assets()},
                       {"canWithdrawTitle", parser->canWithdrawTitle()},
                       {"canWithdrawAsset", parser->canWithdrawAsset()}});
    // With 20 rows shown, a reload that brings 5 leaves 5, while a load-more that brings 5 leaves
    // 25.
    if (isLoadingNewData_) itemList_.clear();
    itemList_.insert(itemList_.end(), page.begin(), page.end());
    backgroundView_->setHidden(!itemList_.empty());
    if (itemList_.empty()) handleNoDataEvent(*parser->noDataItem());
    tableView_->reloadData();
    // Stays false until a reply has been handled; showListLoadFailure passes it on so the holdings
    // page can tell a list with something to show from one that never loaded.
    pageShown_ = true;
    if (auto page = holdings()) page->handleListPageShown();
}

// Null when the list has no parent or sits in another kind of controller, so callers test the
// result and manage without it.
std::shared_ptr<QVSevenDaysPlanAssetsViewController>
QVSevenDaysPlanAssetsListViewController::holdings() {
    return std::dynamic_pointer_cast<QVSevenDaysPlanAssetsViewController>(parentViewController());
}

void QVSevenDaysPlanAssetsListViewController::showListLoadFailure(const QVRequestError& error) {
    // The holdings page tells it (a list shown keeps its rows or its empty state under a
    // toast); a list on its own, a toast.
    if (auto page = holdings()) {
        page->showListLoadFailure(pageShown_, error);
        return;
    }
    QVToastView::sharedToastViewWithText(error.messageForError())
        ->showInView(view(), kSevenDaysListErrorDelay);
}

void QVSevenDaysPlanAssetsListViewController::handleNoDataEvent(
    const QVSevenDaysPlanNoDataItem& item) {
    // Only the title has a fixed text to fall back on; the two lines under it stay blank when the
    // reply gives none.
    noDataTitleLabel_->setText(item.noDataTips.empty() ? kSevenDaysListNoRecords : item.noDataTips);
    fillSevenDaysNoDataLine(noDataSubTitleLabel_, item.noDataSubTitle,
                            noDataSubTitleAttributedString_);
    fillSevenDaysNoDataLine(noDataDescriptionLabel_, item.loadAllDataTip,
                            noDataDescriptionAttributedString_);
}

// ---- Table

long QVSevenDaysPlanAssetsListViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                              long section) {
    (void)tableView, (void)section;
    return static_cast<long>(itemList_.size());
}

double QVSevenDaysPlanAssetsListViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return QVSevenDaysPlanTradeInfoCell::cellHeight();
}

std::shared_ptr<TableViewCell>
QVSevenDaysPlanAssetsListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = QVDequeueViewNibCell<QVSevenDaysPlanTradeInfoCell>(tableView);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the records gets a cell with no record set instead of a read out of range. A
    // negative row becomes a huge unsigned number and is caught by the same test.
    if (row >= itemList_.size()) return cell;
    auto item = itemList_[row];
    cell->setTradeInfoItem(*item);
    // Cells are reused, so the block is set again for each row. It captures the record and not the
    // row number, so a tap opens the record the cell was filled with even if the rows have since
    // been replaced.
    std::weak_ptr<QVSevenDaysPlanAssetsListViewController> weak = self();
    cell->tradeButtonEventBlock = [weak, item] {
        if (auto list = weak.lock()) list->openRecord(item);
    };
    return cell;
}

void QVSevenDaysPlanAssetsListViewController::openRecord(
    const std::shared_ptr<QVSevenDaysPlanTradeInfoItem>& item) {
    if (!item) return;
    auto detail = ViewController::make<QVAddSevenDaysPlanDetailController>();
    detail->setTradeRecordId(item->tradeRecordId);
    detail->setTradeType(item->tradeType);
    detail->setPageTitleStr(item->pageTitle);
    // The stack the holdings page lies on (the main frame's); a page shown on a stack of
    // its own keeps the detail above it rather than under it.
    std::shared_ptr<NavigationController> nav;
    // The parent's stack is tried first, then the main frame's; with neither, no page is pushed.
    if (auto parent = parentViewController()) nav = parent->navigationController();
    if (!nav)
        if (auto frame = QVAppRoutes::shared().mainViewController())
            nav = frame->navigationController();
    if (nav) nav->pushViewController(detail, true);
    // Logged whether or not a page was pushed, and the event follows the list's type, not the
    // record's.
    QVBuriedPointTool::sevenDaysPlanUserAccountModuleBuriedPointEvent(
        assetsListType_ == KQVSevenDaysTradeTypeJoin ? "seven04003" : "seven04004");
}
