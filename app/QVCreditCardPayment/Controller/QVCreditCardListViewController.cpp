/*
 * Shows a signed-in user's credit cards as table rows and leads from them to repayment, bill
 * checks, adding a card and a menu of records and coupons. Each appearance of the screen asks the
 * server again; the reply is parsed into listModel_ and flattened into itemList, the table's row
 * source. Row kinds are worked out from both together, so handleListData replaces them in one pass
 * and reloads the table last. Cells, menu and dialog call back through blocks that hold the screen
 * weakly. listModel_ is null until a reply has been parsed, and its readers check for that.
 */
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillCheckMgr.h"
#include "QVCreditCardPayment/Controller/QVCreditCardBindViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageReply.h"
#include "QVCreditCardPayment/View/creditCardList/QVCreditCardListCells.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr const char kCreditCardRecordTitle[] = "还款记录";
constexpr const char kCreditCardCouponTitle[] = "我的还款券";
constexpr const char kCreditCardCancelTitle[] = "取消";
constexpr double kCreditCardListBadgeTop = 28;
constexpr double kCreditCardListSpaceHeight = 40;
// The repayment page, opened by its registered name with the card's identifier.
constexpr const char kCreditCardRepaymentScreen[] = "QVCreditCardRepaymentViewController";

}  // namespace

// Blocks capture this pointer and lock it when they run, so a callback that arrives after the
// screen is gone does nothing. A shared_ptr must already own the screen, or shared_from_this()
// throws; that rules out calls from the constructor.
std::weak_ptr<QVCreditCardListViewController> QVCreditCardListViewController::weakSelf() {
    return std::static_pointer_cast<QVCreditCardListViewController>(shared_from_this());
}

void QVCreditCardListViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    auto bar = navigationBar();
    bar->setBarTitle(kTitle);
    bar->updateRightBadgeImageViewTopConstraint(kCreditCardListBadgeTop);
    auto self = std::static_pointer_cast<QVCreditCardListViewController>(shared_from_this());
    bar->setRightBarItemText(
        std::nullopt, std::string(kMoreImage), std::string(kMoreImage),
        QVTargetAction::make(self, &QVCreditCardListViewController::handleMoreEvent));
    bar->setLeftBarItemTarget(self, &QVCreditCardListViewController::handleBackEvent);
    tableView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setAccessibilityIdentifier("creditCardListTable");
    tableView()->setContentInset(EdgeInsets{isIPhoneX() ? 44.0 : 20.0, 0, 0, 0});
    // Made before any row exists, because a card cell's bill check dereferences billCheckMgr_
    // without a null test.
    billCheckMgr_ = std::make_shared<QVCreditCardBillCheckMgr>();
    showLoadingAnimation();
}

void QVCreditCardListViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard010");
    // Loading here and not in viewDidLoad refreshes the rows on return from a pushed page, so a
    // card just added or a changed binding status can show up.
    loadDataNetRequest();
}

void QVCreditCardListViewController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
    // Taking the pop gesture and giving it back in viewWillDisappear form a pair. Between the two
    // calls the edge swipe asks gestureRecognizerShouldBegin below; a screen pushed on top gets
    // the gesture in its former state.
    popGesture_.take(*this,
                     std::static_pointer_cast<QVCreditCardListViewController>(shared_from_this()));
}

void QVCreditCardListViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    popGesture_.giveBack(*this, this);
}

bool QVCreditCardListViewController::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    // The edge swipe performs this screen's own back, never the system pop.
    if (QVPopGestureTakeover::isPopGesture(*this, g)) handleBackEvent(nullptr);
    // False goes back for any recognizer that asks, so the swipe is refused even though it has
    // already triggered the back step above. Returning true for the pop gesture would let the
    // system pop run as well.
    return false;
}

// Shared by the bar's left item and the edge swipe, which passes a null sender. backToLast_
// chooses between one step back and a return to the root of the stack.
void QVCreditCardListViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    auto nav = navigationController();
    if (!nav) return;
    if (backToLast_) {
        nav->popViewControllerAnimated(true);
    } else {
        nav->popToRootViewControllerAnimated(true);
    }
}

// ---- Loading

void QVCreditCardListViewController::loadDataNetRequest() {
    // Without a signed-in user no request goes out, and the rows stay as they were.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    std::make_shared<QVCreditCardListRequest>()->startRequestWithCompletionBlock(
        QVCreditCardPageReply(*this, &QVCreditCardListViewController::handleListData,
                              &QVCreditCardListViewController::handleLoadFailure));
}

// Hands loadDataNetRequest over with the error as the action for loading again. Neither itemList
// nor listModel_ is touched here, so rows from an earlier reply remain.
void QVCreditCardListViewController::handleLoadFailure(const QVRequestError& error) {
    QVCreditCardShowLoadError(*this, error, &QVCreditCardListViewController::loadDataNetRequest);
}

// Builds the rows in a fixed order: cards, then the optional add-card and apply rows, then the
// space row. Cards are stored as their items and the other rows as a boxed long with the row kind.
// With two cards, addCardStatus 1 and applicationStatus 0 the list is card, card, add-card, space.
// If parsing gives no model, only the space row is left.
void QVCreditCardListViewController::handleListData(const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardListParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto& items = itemList();
    items.clear();
    listModel_ = parser->creditCardListModel();
    // Has to follow the assignment of listModel_, since the badge is decided from the coupon id in
    // the new model.
    handleRightBadgeShowEvent();
    if (listModel_) {
        for (const auto& card : listModel_->creditCardList) items.push_back(card);
        if (listModel_->addCardStatus == 1)
            items.push_back(std::make_shared<long>(QVCreditCardListRowKindAddCard));
        if (listModel_->applicationStatus == 1)
            items.push_back(std::make_shared<long>(QVCreditCardListRowKindApply));
    }
    items.push_back(std::make_shared<long>(QVCreditCardListRowKindSpace));
    tableView()->reloadData();
}

// Tells which type sits behind an itemList entry, which is untyped. Indexes below the card count
// are cards and give 1; later ones hold a boxed long that is read back. With two cards and four
// entries, index 1 gives 1, index 2 gives the stored kind and index 4 gives 0. Putting a non-card
// entry ahead of the cards would make the casts here and in the cell method read the wrong type.
long QVCreditCardListViewController::rowKindAt(std::size_t index) const {
    if (!listModel_) return index == 0 ? long{QVCreditCardListRowKindSpace} : 0;
    const std::size_t cards = listModel_->creditCardList.size();
    if (index < cards) return 1;
    // itemList() is reached through a const_cast, but the list is only read here.
    auto& items = const_cast<QVCreditCardListViewController*>(this)->itemList();
    if (index >= items.size()) return 0;
    return *std::static_pointer_cast<long>(items[index]);
}

// ---- Coupon marks and the "more" menu

void QVCreditCardListViewController::handleRightBadgeShowEvent() {
    // An empty id stands for no model, so the comparison is made, and the badge set, on every
    // reply.
    const std::string latest = listModel_ ? listModel_->latestCouponId : "";
    navigationBar()->setIsRightBadgeShow(
        QVCreditCardCouponMarks::isNewerThanStored(latest, KQVCreditCardListRightBadgeKey));
}

// The bar badge and the mark on the coupon row are stored under separate keys. Opening the menu
// records the latest coupon for the badge only, so the coupon row can still be marked as new until
// it is chosen.
void QVCreditCardListViewController::handleMoreEvent(QVSender sender) {
    (void)sender;
    QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01008");
    endEditing(*tableView(), true);
    navigationBar()->setIsRightBadgeShow(false);
    std::optional<std::string> latest;
    // An absent coupon id stays nullopt and is not turned into an empty string, which keeps it
    // distinct when it is remembered.
    if (listModel_ && listModel_->hasLatestCouponId) latest = listModel_->latestCouponId;
    QVCreditCardCouponMarks::remember(latest, KQVCreditCardListRightBadgeKey);
    const bool couponIsNew =
        QVCreditCardCouponMarks::isNewerThanStored(latest.value_or(""), KQVCreditCardListCouponKey);
    // The order of the titles matters: handleActionSheetClickEvent switches on the index, and the
    // coupon mark is set on items[1]. A new entry placed before the end needs both adjusted.
    auto items = QVActionSheetViewMgr::configActionSheetItemArray(
        {kCreditCardRecordTitle, kCreditCardCouponTitle, kCreditCardCancelTitle});
    for (auto& item : items) item->newIdentifierShowType = 2;
    items[1]->newIdentifierShowType = couponIsNew ? 1 : 2;
    auto weak = weakSelf();
    QVActionSheetViewMgr::showActionSheetViewInViewController(
        shared_from_this(), items, [weak](long index) {
            if (auto self = weak.lock()) self->handleActionSheetClickEvent(index);
        });
}

// The sheet is dismissed first for any index, so cancel, index 2, needs no case and falls to the
// default.
void QVCreditCardListViewController::handleActionSheetClickEvent(long index) {
    QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion(nullptr);
    switch (index) {
        case 0:
            QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01009");
            if (listModel_)
                QVBaseUICommon::showWebViewControllerWithUrl(listModel_->repayRecordLinkUrl);
            break;
        case 1:
            QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01010");
            if (!listModel_) break;
            QVBaseUICommon::showWebViewControllerWithUrl(listModel_->repayCouponLinkUrl);
            // Choosing the coupon row stores the id under the coupon key, so the next time the
            // menu opens the same coupon is compared with itself.
            QVCreditCardCouponMarks::remember(
                listModel_->hasLatestCouponId
                    ? std::optional<std::string>(listModel_->latestCouponId)
                    : std::nullopt,
                KQVCreditCardListCouponKey);
            break;
        default:
            break;
    }
}

// ---- Row actions

void QVCreditCardListViewController::handleJumpBindCreditCardEvent() {
    QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01007");
    if (auto nav = navigationController())
        nav->pushViewController(ViewController::make<QVCreditCardBindViewController>(), true);
}

// The tap is recorded before the binding status is looked at, so it counts whichever way it ends.
// Repayment opens only with bindCardStatus 1; another value, or no model, leads to the dialog that
// offers to bind a card first.
void QVCreditCardListViewController::handleJumpRepaymentEvent(const std::string& creditCardId) {
    QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01011");
    if (listModel_ && listModel_->bindCardStatus == 1) {
        auto page = QVAppRoutes::makeScreen(kCreditCardRepaymentScreen, creditCardId);
        auto nav = navigationController();
        // The page is created by its registered name, so it can come back null; a toast is then
        // shown in place of a push.
        if (!page || !nav) {
            showTextToastView(kUnavailableMessage);
            return;
        }
        nav->pushViewController(page, true);
        return;
    }
    // The dialog is the screen's child: its block holds the screen weakly, or the two would
    // keep each other alive.
    auto weak = weakSelf();
    showDialogViewWithTitle(
        std::string("提示"), listModel_ ? listModel_->unBindCardDesc : std::string(),
        TextAlignment::Center, std::string("去绑定"), std::string("稍后再说"), [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto nav = self->navigationController())
                nav->pushViewController(ViewController::make<QVBindCardViewController>(), true);
        });
}

// The loading animation starts here and ends in the completion, which shows a toast only for a
// message that is present and not empty. The check's result model is ignored.
void QVCreditCardListViewController::handleCheckBillEvent(
    const std::shared_ptr<QVCreditCardBankInfoItem>& item) {
    showLoadingAnimation();
    auto weak = weakSelf();
    billCheckMgr_->showCheckBillLayerInViewController(
        shared_from_this(), QVCreditCardBillCheckBuriedPointTypeList, item,
        [weak](const std::optional<std::string>& message,
               const std::shared_ptr<QVCreditCardBillCheckModel>&) {
            auto self = weak.lock();
            if (!self) return;
            self->hiddenLoadingAnimation();
            if (message && !message->empty()) self->showTextToastView(*message);
        });
}

// ---- Table

long QVCreditCardListViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                     long section) {
    (void)tableView, (void)section;
    return static_cast<long>(itemList().size());
}

double QVCreditCardListViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    switch (rowKindAt(static_cast<std::size_t>(indexPath.row))) {
        case 1:
            return QVCreditCardListCell::cellHeight();
        case QVCreditCardListRowKindAddCard:
            return QVCreditCardListAddCardCell::cellHeight();
        case QVCreditCardListRowKindApply:
            return QVCreditCardListApplyCell::cellHeight();
        case QVCreditCardListRowKindSpace:
            return kCreditCardListSpaceHeight;
        // Kind 0, an index outside the list, gets a plain row here and a bare cell in the cell
        // method. A new row kind needs a case in both switches.
        default:
            return 44;
    }
}

std::shared_ptr<TableViewCell> QVCreditCardListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (rowKindAt(row)) {
        case 1:
            return cellForListCell(tableView, itemAt<QVCreditCardBankInfoItem>(row));
        case QVCreditCardListRowKindAddCard:
            return cellForAddCardCell(tableView);
        case QVCreditCardListRowKindApply:
            return cellForApply(tableView);
        case QVCreditCardListRowKindSpace:
            return cellForSpace(tableView);
        default:
            return View::make<TableViewCell>();
    }
}

// The blocks are set again on each call, because a reused cell still carries those of the card it
// showed before.
std::shared_ptr<TableViewCell> QVCreditCardListViewController::cellForListCell(
    TableView& tableView, const std::shared_ptr<QVCreditCardBankInfoItem>& item) {
    auto cell = std::dynamic_pointer_cast<QVCreditCardListCell>(
        tableView.dequeueReusableCellWithIdentifier(QVCreditCardListCell::kReuseIdentifier));
    if (!cell)
        cell = View::make<QVCreditCardListCell>(
            TableViewCellStyle::Default, std::string(QVCreditCardListCell::kReuseIdentifier));
    cell->setBankInfoItem(item);
    auto weak = weakSelf();
    // The id is copied into the click block, so a tap acts on the card this cell was filled with,
    // even if a later reply replaces the list.
    const std::string cardId = item ? item->creditCardId : std::string();
    cell->setListClickBlock([weak, cardId] {
        if (auto self = weak.lock()) self->handleJumpRepaymentEvent(cardId);
    });
    cell->setCheckBillBlock([weak](const std::shared_ptr<QVCreditCardBankInfoItem>& card) {
        auto self = weak.lock();
        if (!self) return;
        QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03001");
        self->handleCheckBillEvent(card);
    });
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardListViewController::cellForAddCardCell(
    TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<QVCreditCardListAddCardCell>(
        tableView.dequeueReusableCellWithIdentifier(QVCreditCardListAddCardCell::kReuseIdentifier));
    if (!cell)
        cell = View::make<QVCreditCardListAddCardCell>(
            TableViewCellStyle::Default,
            std::string(QVCreditCardListAddCardCell::kReuseIdentifier));
    auto weak = weakSelf();
    cell->setAddCardBlock([weak] {
        if (auto self = weak.lock()) self->handleJumpBindCreditCardEvent();
    });
    return cell;
}

// Title and address are copied from the current model when the cell is built; a later reply
// reaches the row through the table reload. The block captures only the address, so it needs no
// weak pointer to the screen.
std::shared_ptr<TableViewCell> QVCreditCardListViewController::cellForApply(TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<QVCreditCardListApplyCell>(
        tableView.dequeueReusableCellWithIdentifier(QVCreditCardListApplyCell::kReuseIdentifier));
    if (!cell)
        cell = View::make<QVCreditCardListApplyCell>(
            TableViewCellStyle::Default, std::string(QVCreditCardListApplyCell::kReuseIdentifier));
    const std::string title = listModel_ ? listModel_->title : std::string();
    cell->applyButton->setTitle(title, ControlStateNormal);
    const std::string url = listModel_ ? listModel_->applicationUrl : std::string();
    cell->setApplyBlock([url] { QVBaseUICommon::showWebViewControllerWithUrl(url); });
    return cell;
}
