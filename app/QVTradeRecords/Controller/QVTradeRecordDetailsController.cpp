/*
 * Loads one trade record and shows it as a table whose rows are rebuilt from a successful reply.
 * viewDidLoad prepares the bar and starts the request; its completion either passes the data on to
 * be parsed into row objects or shows a failure whose retry sends the request again. The height
 * and cell callbacks read the same row list and test which field of a row is set, so a new kind of
 * row needs a branch in both. Status and tips are stored before the reload, because rows, heights,
 * banner and footer depend on them.
 */
#include "QVTradeRecords/Controller/QVTradeRecordDetailsController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVOperationView/QVOpreationView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVTradeRecords/Model/QVTradeRecordsRequests.h"
#include "QVTradeRecords/View/QVTradeRecordDetailsCells.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "QVTradeResult/View/QVTradeResultCells.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr std::uint32_t kTradeDetailBackground = 0xFFF5F5F5;
// These two values go into a row's marker and tell apart the rows that carry no record of their
// own.
constexpr std::uint64_t kTradeDetailTipRow = 1;
constexpr std::uint64_t kTradeDetailOperationRow = 2;

// Gets a cell in three steps: one waiting for reuse, else the last object of the cell's nib, else
// one made directly when the nib gives nothing of this type. Callers therefore use the result
// without a null check. Registering first makes the nib available to the second step.
template <class Cell>
std::shared_ptr<Cell> tradeDetailCell(TableView& tableView) {
    Cell::registerNib();
    if (auto reused = std::dynamic_pointer_cast<Cell>(
            tableView.dequeueReusableCellWithIdentifier(Cell::kReuseIdentifier)))
        return reused;
    auto objects = QVBaseUICommon::loadNibNamed(Cell::kReuseIdentifier);
    auto cell = objects.empty() ? nullptr : std::dynamic_pointer_cast<Cell>(objects.back());
    return cell ? cell : View::make<Cell>();
}

}  // namespace

void QVTradeRecordDetailsController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    view()->setBackgroundColor(QVColor::colorWithValue(kTradeDetailBackground));
    tableView()->setBackgroundColor(QVColor::colorWithValue(kTradeDetailBackground));
    tableView()->setAccessibilityIdentifier("tradeRecordDetailTable");
    setupSubiews();
    netTradeRecoreDetailRequest();
}

void QVTradeRecordDetailsController::setupSubiews() {
    // Only types 1 and 2 have an event; any other type, the default 0 included, logs nothing.
    if (tradeType_ == 1) {
        QVBuriedPointTool::recordsModuleBuriedPointEvent("records01004");
    } else if (tradeType_ == 2) {
        QVBuriedPointTool::recordsModuleBuriedPointEvent("records01005");
    }
    // An unset title and an empty one are treated alike, so the opener may leave it out.
    const std::string title =
        pageTitleStr_ && !pageTitleStr_->empty() ? *pageTitleStr_ : KQVTradeRecordDetailTitle;
    setTitle(title);
    navigationBar()->setBarTitle(title);
    // shared_from_this needs the page to be held by a shared_ptr already, so this setup cannot
    // move into a constructor.
    auto self = std::static_pointer_cast<QVTradeRecordDetailsController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(self, &QVTradeRecordDetailsController::handleBackEvent);
}

void QVTradeRecordDetailsController::netTradeRecoreDetailRequest() {
    showLoadingAnimation();
    auto request =
        QVTradeRecordDetailRequest::initWithTradeType(tradeType_, tradeRecordId_, planRecordId_);
    std::weak_ptr<QVTradeRecordDetailsController> weak =
        std::static_pointer_cast<QVTradeRecordDetailsController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        // If the page was closed before the reply, the reply is dropped. Otherwise this pointer
        // keeps the page alive until the completion returns.
        auto page = weak.lock();
        if (!page) return;
        // Comes before the branches so that each outcome ends the animation, including the early
        // return for a session kicked offline.
        page->hiddenLoadingAnimation();
        if (!failed) {
            page->handleTradeRecordDetailRequest(response ? response->data() : std::nullopt);
            return;
        }
        const QVRequestError err = error.value_or(QVRequestError());
        // A session kicked offline gets no failure view from this page. The network test comes
        // first, so a network error is still shown with its reload whatever its code is.
        if (!err.isNetError() && QVPortMgr::isKickedOffline(err.code())) return;
        // Nothing else reloads the page: an empty one gets the network view and its reload.
        page->showLoadFailure(!page->itemList().empty(), err, [weak] {
            if (auto again = weak.lock()) again->netTradeRecoreDetailRequest();
        });
    });
}

void QVTradeRecordDetailsController::handleTradeRecordDetailRequest(
    const std::optional<nlohmann::json>& data) {
    // A retry also ends here, so the failure view of the earlier attempt has to go before the new
    // rows appear.
    hideLoadFailure();
    auto parser = QVTradeRecordDetailParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    tradeStatus_ = parser->tradeStatus();
    tradeTips_ = parser->tradeTips();
    auto& rows = itemList();
    // Clearing makes a new reply replace the rows instead of adding to them. They are then added
    // in display order: progress, tip if there is one, detail lines, operation. A withdrawal in
    // status 3 with a tip and three lines gives 1 + 1 + 3 + 1 = 6 rows.
    rows.clear();
    // The parser's records are reused by the next page's parse: this page keeps copies.
    auto progress = std::make_shared<QVTradeRecordDetailProgressItem>(*parser->progressItem());
    rows.push_back(
        std::make_shared<QVTradeRecordDetailRow>(QVTradeRecordDetailRow{progress, {}, {}}));
    if (!tradeTips_.empty())
        rows.push_back(std::make_shared<QVTradeRecordDetailRow>(
            QVTradeRecordDetailRow{nullptr, QVTradeRecordDetailMarker{kTradeDetailTipRow}, {}}));
    std::shared_ptr<QVTradeRecordDetailListItem> lastLine;
    for (const auto& line : parser->itemList()) {
        lastLine = std::make_shared<QVTradeRecordDetailListItem>(*line);
        rows.push_back(std::make_shared<QVTradeRecordDetailRow>(
            QVTradeRecordDetailRow{nullptr, std::nullopt, lastLine}));
    }
    if (tradeType_ == 2 && tradeStatus_ == 3)
        rows.push_back(std::make_shared<QVTradeRecordDetailRow>(QVTradeRecordDetailRow{
            nullptr, QVTradeRecordDetailMarker{kTradeDetailOperationRow}, {}}));
    // The row shares this pointer, so the change reaches the list. The last detail line is marked
    // even when the operation row follows it; a reply without lines marks nothing.
    if (lastLine) lastLine->lineShowType = 2;
    // Comes after the rows, tips and status are complete, since the table callbacks read all
    // three.
    tableView()->reloadData();
    setupFooterView();
}

void QVTradeRecordDetailsController::setupFooterView() {
    if (tradeStatus_ == 2) {
        QVTradeRecordDetailsFooterView::registerNib();
        auto objects = QVBaseUICommon::loadNibNamed(QVTradeRecordDetailsFooterView::kNibName);
        tableView()->setTableFooterView(
            objects.empty() ? View::make<QVTradeRecordDetailsFooterView>() : objects.front());
        return;
    }
    // An empty view takes the place of a footer set earlier.
    tableView()->setTableFooterView(View::make<View>());
}

std::uint64_t QVTradeRecordDetailsController::operationBannerType() const {
    if (tradeType_ != 2) return 0;
    // The operation row is added under the same condition that gives 6 here, so the two should
    // change together.
    return tradeStatus_ == 3 ? 6 : 4;
}

// ---- Back

void QVTradeRecordDetailsController::handleBackEvent(QVSender sender) {
    (void)sender;
    auto nav = navigationController();
    if (!nav) return;
    const auto stack = nav->viewControllers();
    auto self = shared_from_this();
    auto it = std::find(stack.begin(), stack.end(), self);
    // The screen below is the entry just before this page. The tests for size, for a found page
    // and for it not being first keep std::prev inside the stack. With root, success page, details
    // the result is true and back goes to the root; with root, list, details it is false and back
    // pops to the list.
    const bool belowIsSuccess =
        stack.size() >= 2 && it != stack.end() && it != stack.begin() &&
        std::dynamic_pointer_cast<QVTradeResultSuccessViewController>(*std::prev(it)) != nullptr;
    if (belowIsSuccess) {
        // The trade is over: back leads home rather than to its result page.
        nav->popToRootViewControllerAnimated(true);
        QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeHome);
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
        return;
    }
    nav->popViewControllerAnimated(true);
}

void QVTradeRecordDetailsController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // Paired with giveBack in viewWillDisappear, so that this page's refusal of gestures applies
    // while it is on screen and does not carry over to another one.
    popGesture_.take(*this,
                     std::static_pointer_cast<QVTradeRecordDetailsController>(shared_from_this()));
}

void QVTradeRecordDetailsController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    popGesture_.giveBack(*this, this);
}

bool QVTradeRecordDetailsController::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    // The pop gesture acts as a back tap, and the page may already be popped when false is
    // returned. Any other gesture asked about here is refused too, without going back.
    if (QVPopGestureTakeover::isPopGesture(*this, g)) handleBackEvent(nullptr);
    return false;
}

// ---- Table

long QVTradeRecordDetailsController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                     long section) {
    (void)tableView, (void)section;
    return static_cast<long>(itemList().size());
}

double QVTradeRecordDetailsController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    auto row = rowAt(static_cast<std::size_t>(indexPath.row));
    // A missing row gets height 0 here and the space cell in the cell callback, so both callbacks
    // cope with it.
    if (!row) return 0;
    if (row->progress) return QVTradeRecordProgressCell::cellHeight();
    if (row->line) return QVTradeRecordDetailsCell::cellHeight();
    // Measured from the same tradeTips_ that the cell callback puts in the label, so height and
    // text belong together.
    if (row->marker && row->marker->uiType == kTradeDetailTipRow)
        return QVTradeRecordWithdrawTipCell::cellHeight(tradeTips_);
    if (row->marker && row->marker->uiType == kTradeDetailOperationRow)
        return QVTradeOperationCell::cellHeight() + 25;
    return 0;
}

std::shared_ptr<TableViewCell> QVTradeRecordDetailsController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto row = rowAt(static_cast<std::size_t>(indexPath.row));
    if (row && row->progress) {
        auto cell = tradeDetailCell<QVTradeRecordProgressCell>(tableView);
        cell->setItem(row->progress);
        return cell;
    }
    if (row && row->line) {
        auto cell = tradeDetailCell<QVTradeRecordDetailsCell>(tableView);
        cell->setItem(row->line);
        // Copied by value, so the block does not depend on the row list, which a later reply
        // clears. The block is set on each pass because a reused cell may still hold the link of
        // another row.
        const std::string link = row->line->viewDetailLinkUrl;
        cell->setTradeRecordDetailCompletionBlock(
            [link] { QVBaseUICommon::showWebViewControllerWithUrl(link); });
        return cell;
    }
    if (row && row->marker && row->marker->uiType == kTradeDetailTipRow) {
        auto cell = tradeDetailCell<QVTradeRecordWithdrawTipCell>(tableView);
        cell->tipLabel()->setText(tradeTips_);
        return cell;
    }
    if (row && row->marker && row->marker->uiType == kTradeDetailOperationRow) {
        auto cell = std::dynamic_pointer_cast<QVTradeOperationCell>(
            tableView.dequeueReusableCellWithIdentifier(QVTradeOperationCell::kIdentifier));
        // Made with the identifier that the dequeue above asks for, so that the table can find
        // this cell again for reuse.
        if (!cell)
            cell = View::make<QVTradeOperationCell>(TableViewCellStyle::Default,
                                                    QVTradeOperationCell::kIdentifier);
        cell->setBackgroundColor(tableView.backgroundColor());
        cell->contentView()->setBackgroundColor(tableView.backgroundColor());
        if (auto banner = cell->opreationView()) {
            banner->setBackgroundColor(tableView.backgroundColor());
            banner->setBannerType(operationBannerType());
        }
        return cell;
    }
    return cellForSpace(tableView);
}
