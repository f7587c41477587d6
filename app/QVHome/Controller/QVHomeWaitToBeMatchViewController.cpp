/*
 * Loads the waiting transactions page by page and turns each accepted reply into table rows.
 * Appearing, pulling down and scrolling to the end all set isLoadingNewData_ and then send the
 * same request; the flag must be set first, since startIndex reads it to pick the cursor. The
 * reply enters at qvConnectionItem, is checked and parsed, and rebuilds rows_ from the reply's
 * head and the transactions gathered in calculateList_. The table callbacks read rows_ alone, so
 * nothing in the list changes until a reply has been accepted.
 */
#include "QVHome/Controller/QVHomeWaitToBeMatchViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVListReplyChecks.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVHome/Controller/QVDialogWithDetailedDescriptionViewController.h"
#include "QVHome/View/QVHomeTotalEarningsCells.h"
#include "QVHome/View/QVHomeWaitToBeMatchCells.h"
#include "QVHome/View/QVHomeWaitToBeMatchHaveNoRecordsCell.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr double kWaitMatchLoadingDelay = 30;
// Used twice: as the size asked for and as the test for a further page. The two must stay equal,
// or a full page would be taken for the last one.
constexpr long kWaitMatchPageSize = 20;
// The purchase success page, told by name (the trade-result feature lies beside this one).
constexpr const char kWaitMatchSuccessPageName[] = "QVTradeResultSuccessViewController";

// The plain text goes in first, so the amount still shows when fillLabel returns nothing;
// otherwise the styled text replaces it.
void fillWaitMatchAmount(const std::shared_ptr<Label>& label, const std::string& amount,
                         double numberSize, double yuanSize) {
    label->setText(amount);
    if (auto text = QVBaseUICommon::fillLabel(amount, QVFont::aileronThinFontSize(numberSize),
                                              Font::systemFont(yuanSize)))
        label->setAttributedText(*text);
}

}  // namespace

// Withdraws by the delegate base pointer, because with two base classes that address can differ
// from the page's own. The raw this is needed here: shared_from_this no longer works once
// destruction has begun.
QVHomeWaitToBeMatchViewController::~QVHomeWaitToBeMatchViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

// Valid while a shared_ptr owns the page, so not from the constructor or the destructor.
std::shared_ptr<QVHomeWaitToBeMatchViewController> QVHomeWaitToBeMatchViewController::self() {
    return std::static_pointer_cast<QVHomeWaitToBeMatchViewController>(shared_from_this());
}

void QVHomeWaitToBeMatchViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    calculateList_.clear();
    setTitle(KQVHomeToBeMatchAssets);
    navigationBar()->setBarTitle(KQVHomeToBeMatchAssets);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setAccessibilityIdentifier("waitMatchTable");
    setShowPullToRefresh(true);
    setShowInfiniteScrolling(true);
}

// Rows from an earlier visit stay in place under the loading toast, because the lists are cleared
// when the new reply is accepted and not here.
void QVHomeWaitToBeMatchViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    isLoadingNewData_ = true;
    homeWaitToBeMatchAssetsNetRequest();
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kWaitMatchLoadingDelay);
}

void QVHomeWaitToBeMatchViewController::pullToRefreshAction() {
    handleListLoadInitDataEvent(nullptr);
}

void QVHomeWaitToBeMatchViewController::infiniteScrollingAction() {
    handleListLoadMoreEvent(nullptr);
}

// The sender is ignored, which lets the pull action and the retry block from waitMatchReload call
// this with nullptr.
void QVHomeWaitToBeMatchViewController::handleListLoadInitDataEvent(QVSender sender) {
    (void)sender;
    isLoadingNewData_ = true;
    homeWaitToBeMatchAssetsNetRequest();
}

// A false flag makes startIndex continue from the last transaction held and makes the reply append
// instead of replace.
void QVHomeWaitToBeMatchViewController::handleListLoadMoreEvent(QVSender sender) {
    (void)sender;
    isLoadingNewData_ = false;
    homeWaitToBeMatchAssetsNetRequest();
}

// With 20 transactions held, load-more sends the id of the 20th. The empty test also protects
// back(), which is undefined on an empty vector.
std::string QVHomeWaitToBeMatchViewController::startIndex() const {
    if (isLoadingNewData_ || calculateList_.empty()) return "-1";
    return calculateList_.back()->transactionId;
}

void QVHomeWaitToBeMatchViewController::homeWaitToBeMatchAssetsNetRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    auto builder = QVLoadToBeMatchAssetsBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(startIndex(), kWaitMatchPageSize);
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setIsLimitTime(false);
    // handleConnectionSuccess compares this type before it parses the list, so a reply without it
    // would be ignored.
    item->setConnectionType(QVConnectionTypeLoadWaitMatchAssets);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// The toast and both loading animations stop first, whatever the outcome. The flag is reset last,
// because handleUpdateToBeMatchAssets still reads it to choose between replacing and appending;
// resetting it earlier would append a refreshed first page to the old list.
void QVHomeWaitToBeMatchViewController::qvConnectionItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    QVToastView::sharedToastView()->hide();
    if (isRefreshViewAnimating()) stopRefreshAction();
    if (isInfiniteScrollingViewAnimating()) stopInfiniteAction();
    if (!error && item) {
        handleConnectionSuccess(item);
    } else {
        showWaitMatchLoadFailure(std::nullopt);
    }
    isLoadingNewData_ = false;
}

// Tests rows_ and not calculateList_: a page without transactions still has its head and heading,
// which are worth keeping on screen.
void QVHomeWaitToBeMatchViewController::showWaitMatchLoadFailure(const OptString& message) {
    showLoadFailure(!rows_.empty(), message, waitMatchReload());
}

// The retry starts again from the first page, even when the request that failed was a load-more.
QVBaseViewController::VoidBlock QVHomeWaitToBeMatchViewController::waitMatchReload() {
    std::weak_ptr<QVHomeWaitToBeMatchViewController> weak = self();
    return [weak] {
        if (auto page = weak.lock()) page->handleListLoadInitDataEvent(nullptr);
    };
}

// A reply without a network error can still carry a body that is not a JSON dictionary, and that
// is shown as a load failure too.
void QVHomeWaitToBeMatchViewController::handleConnectionSuccess(
    const std::shared_ptr<QVConnectionItem>& item) {
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!dictionary) {
        showWaitMatchLoadFailure(std::nullopt);
        return;
    }
    if (item->connectionType() == QVConnectionTypeLoadWaitMatchAssets)
        handleUpdateToBeMatchAssets(*dictionary);
}

// Expects one field of the row to be set. Both lists grow by one entry per call, a marker being
// boxed as a number, so they must also be cleared together.
void QVHomeWaitToBeMatchViewController::appendRow(Row row) {
    rows_.push_back(row);
    // The base's list mirrors the rows, so its empty-list checks hold.
    if (row.status)
        itemList().push_back(row.status);
    else if (row.tips)
        itemList().push_back(row.tips);
    else if (row.transaction)
        itemList().push_back(row.transaction);
    else
        itemList().push_back(std::make_shared<std::uint64_t>(row.cellType.value_or(0)));
}

// Rebuilds the whole table in a fixed order: head, optional notice, heading, then transactions or
// the no-records row. For example, a first page of 20 followed by a page of 5, with no notice,
// gives 1 + 1 + 25 = 27 rows.
void QVHomeWaitToBeMatchViewController::handleUpdateToBeMatchAssets(
    const nlohmann::json& dictionary) {
    auto parser = QVLoadToBeMatchAssetsParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    // A refused reply returns before anything is cleared, so the old rows and the load-more cursor
    // survive.
    if (!QVListParserAccepted(*this, *parser, QVConnectionTypeLoadWaitMatchAssets, !rows_.empty(),
                              waitMatchReload()))
        return;
    hideLoadFailure();
    rows_.clear();
    itemList().clear();
    appendRow(Row{parser->homeWaitToBeMatchEarningStatusItem(), nullptr, std::nullopt, nullptr});
    if (parser->homeWaitToBeMatchTipsItem()->showTipsStatus == 1)
        appendRow(Row{nullptr, parser->homeWaitToBeMatchTipsItem(), std::nullopt, nullptr});
    appendRow(Row{nullptr, nullptr, 0, nullptr});
    // Only a first-page load drops the transactions held; a load-more keeps them and adds to them
    // below.
    if (isLoadingNewData_ && !calculateList_.empty()) calculateList_.clear();
    const auto& transactions = parser->calculateRateList();
    auto footer = refreshFooter();
    // The no-records row is for an empty first page. An empty load-more takes the other branch,
    // adds nothing and ends paging.
    if (transactions.empty() && isLoadingNewData_) {
        isShowNoRecordCell_ = true;
        if (footer) footer->setHidden(true);
        appendRow(Row{nullptr, nullptr, 1, nullptr});
    } else {
        isShowNoRecordCell_ = false;
        if (footer) {
            footer->setHidden(false);
            // A page of 20 leaves load-more available, while 0 to 19 closes it. A list of exactly
            // 40 therefore takes a third request, which returns nothing, before the footer shows
            // the end.
            if (static_cast<long>(transactions.size()) == kWaitMatchPageSize)
                footer->resetNoMoreData();
            else
                footer->endRefreshingWithNoMoreData();
        }
        calculateList_.insert(calculateList_.end(), transactions.begin(), transactions.end());
        // Walks the full list and not just the new page, because rows_ was emptied above.
        for (const auto& transaction : calculateList_)
            appendRow(Row{nullptr, nullptr, std::nullopt, transaction});
    }
    tableView()->reloadData();
}

// ---- Table

long QVHomeWaitToBeMatchViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                        long section) {
    (void)tableView, (void)section;
    return static_cast<long>(rows_.size());
}

// The tests must follow the same order as in tableView_cellForRowAtIndexPath, or a row would get
// another cell's height.
double QVHomeWaitToBeMatchViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row wraps to a huge value in the unsigned cast, so this one comparison covers
    // both ends.
    if (row >= rows_.size()) return 0;
    const Row& item = rows_[row];
    if (item.status) return QVHomeTotalEarningsInfoCell::cellHeight();
    if (item.tips) return QVHomeWaitToBeMatchTipsCell::cellHeight();
    if (item.transaction) return QVHomeWaitToBeMatchCalculateStateCell::cellHeight();
    // An optional without a value never equals 0, so a row with no marker does not pass for the
    // heading.
    if (item.cellType == 0u) return QVHomeWaitToBeMatchNewestRankCell::cellHeight();
    return QVHomeWaitToBeMatchHaveNoRecordsCell::cellHeight();
}

std::shared_ptr<TableViewCell> QVHomeWaitToBeMatchViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end becomes an empty Row, which fails the tests below and ends at the blank
    // cell.
    const Row item = row < rows_.size() ? rows_[row] : Row{};
    if (item.status) return cellForWaitToBeMatchEarningStatusItem(tableView, *item.status);
    if (item.tips) {
        auto cell = QVDequeueViewNibCell<QVHomeWaitToBeMatchTipsCell>(tableView);
        cell->tipsLabel->setText(item.tips->tipsContent);
        return cell;
    }
    if (item.transaction) {
        auto cell = QVDequeueViewNibCell<QVHomeWaitToBeMatchCalculateStateCell>(tableView);
        cell->setCalculateStateListItem(item.transaction);
        return cell;
    }
    if (item.cellType == 0u)
        return QVDequeueViewNibCell<QVHomeWaitToBeMatchNewestRankCell>(tableView);
    if (item.cellType == 1u) {
        QVRegisterHomeWaitToBeMatchHaveNoRecordsCellNib();
        auto cell = QVBaseUICommon::cellFromIdentifier(
            QVHomeWaitToBeMatchHaveNoRecordsCell::kReuseIdentifier,
            std::static_pointer_cast<TableView>(tableView.shared_from_this()));
        // When no cell comes back, the blank cell below is used, so the table still receives one.
        if (cell) return cell;
    }
    return cellForSpace(tableView);
}

// The cell may have been used before, so both branches set the badge's visibility and its tap
// block; leaving either out of the second branch could keep an old badge alive.
std::shared_ptr<TableViewCell>
QVHomeWaitToBeMatchViewController::cellForWaitToBeMatchEarningStatusItem(
    TableView& tableView, const QVHomeWaitToBeMatchEarningStatusItem& item) {
    auto cell = QVDequeueViewNibCell<QVHomeTotalEarningsInfoCell>(tableView);
    // The head keeps its height on every phone: a tall one must not grow the figures past it.
    const double scale = std::min(QVDeviceInfo::uiScale(), QVDeviceInfo::uiScaleForWidth());
    auto allowance = item.allowanceItem;
    if (allowance && allowance->allowanceStatus == 1) {
        cell->activityImageView->setHidden(false);
        std::weak_ptr<QVHomeWaitToBeMatchViewController> weak = self();
        // The cell keeps the block, so a strong page pointer could form a cycle through the table.
        // The record is weak as well: once a reload has released it, a tap opens no dialog.
        std::weak_ptr<QVHomeWaitToBeMatchAllowanceItem> record = allowance;
        cell->homeTotalAssetsJumpToHaveMatchEventBlock = [weak, record] {
            // Reported before the pointers are checked, so the tap is counted even if the dialog
            // cannot open.
            QVBuriedPointTool::matchModuleBuriedPointEvent("match01001");
            auto page = weak.lock();
            auto held = record.lock();
            if (!page || !held) return;
            showDialogViewControllerWithSelf(page, held->activityTitle, held->activityDescription,
                                             held->netAssetValueText, held->netAssetValueYieldRate,
                                             held->platformSubsidyText,
                                             held->platformSubsidyYieldRate, held->attention);
        };
        const auto type = QVDeviceInfo::deviceScreenSizeType();
        if (type == 1 || type == 2) cell->activityRightConstraint->setConstant(25);
    } else {
        cell->activityImageView->setHidden(true);
        cell->homeTotalAssetsJumpToHaveMatchEventBlock = nullptr;
    }
    cell->toalEarningsDescriptionLabel->setText("待匹配");
    fillWaitMatchAmount(cell->toalEarningsLabel, item.waitMatchAssetsAmounts, 43 * scale,
                        16 * scale);
    fillWaitMatchAmount(cell->nearWeekEarningsLabel, item.yesterdayEarnings, 26 * scale,
                        16 * scale);
    cell->nearWeekDescriptionLabel->setText("昨日收益");
    cell->nearMonthEarningsLabel->setText(item.sevenDayYield);
    // Passes the unit size as a whole number and not as a Font, so it is cut down: at a scale of
    // 1.1, 17.6 becomes 17.
    if (auto text =
            QVBaseUICommon::fillLabel(item.sevenDayYield, QVFont::aileronThinFontSize(26 * scale),
                                      static_cast<long>(16 * scale)))
        cell->nearMonthEarningsLabel->setAttributedText(*text);
    cell->nearMonthDescriptionLabel->setText("七日年化收益率");
    return cell;
}

void QVHomeWaitToBeMatchViewController::showDialogViewControllerWithSelf(
    const std::shared_ptr<ViewController>& screen, const std::string& activityTitle,
    const std::string& activityDescription, const std::string& moneyManagement,
    const std::string& moneyMangementRate, const std::string& platformAllowance,
    const std::string& planformAllowanceRate, const std::string& andDescription) {
    if (!screen) return;
    auto dialog = ViewController::make<QVDialogWithDetailedDescriptionViewController>();
    dialog->setDiaglogTitle(activityTitle, activityDescription, moneyManagement, moneyMangementRate,
                            platformAllowance, planformAllowanceRate, andDescription);
    // The screen's child list keeps the dialog alive after the local pointer goes. The order
    // matters: join the parent, add the view, then report the move.
    screen->addChildViewController(dialog);
    dialog->view()->setFrame(screen->view()->frame());
    screen->view()->addSubview(dialog->view());
    dialog->didMoveToParentViewController(screen.get());
    dialog->setOKButtonTitle("我知道了", "");
    std::weak_ptr<QVDialogWithDetailedDescriptionViewController> weak = dialog;
    // The dialog owns this block, so a strong capture would keep it alive for good. Locking holds
    // it until the block ends, since leaving the parent may drop its last other owner.
    dialog->okButtonBlock = [weak](Control&) {
        auto held = weak.lock();
        if (!held) return;
        held->view()->removeFromSuperview();
        held->removeFromParentViewController();
    };
}

// Keeps the no-records page from scrolling up, except on screen size type 1. Negative offsets
// pass, so pull-to-refresh still works, and the reset to 0 cannot trigger itself again because 0
// is not above 0.
void QVHomeWaitToBeMatchViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (scrollView.contentOffset().y > 0 && isShowNoRecordCell_ &&
        QVDeviceInfo::deviceScreenSizeType() != 1)
        scrollView.setContentOffset(Point{0, 0});
}

// Going back must not land on the purchase success page. With a stack of home, success and this
// page, the size is 3 and index 1 is the success page, so the pop goes to the root; otherwise it
// goes back one page. The size test also keeps the subtraction from wrapping.
void QVHomeWaitToBeMatchViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    auto nav = navigationController();
    if (!nav) return;
    const auto stack = nav->viewControllers();
    if (stack.size() > 1) {
        const auto& below = stack[stack.size() - 2];
        if (below && below->className() == kWaitMatchSuccessPageName) {
            nav->popToRootViewControllerAnimated(true);
            QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeHome);
            QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
            return;
        }
    }
    nav->popViewControllerAnimated(true);
}
