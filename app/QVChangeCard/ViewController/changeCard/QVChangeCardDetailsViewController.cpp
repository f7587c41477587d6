/*
 * Chooses which of four row items the table shows and drives the step that follows from them. The
 * items are made once in viewDidLoad and stay the same objects; setItemList puts a selection of
 * them in the table, and the height and cell callbacks recognise a row by comparing pointers. On
 * each appearance the card's hasCanWithDrawCash decides between fixed rows and a request, whose
 * reply fills the property item and picks the rows. Button taps then read those same items.
 */
#include "QVChangeCard/ViewController/changeCard/QVChangeCardDetailsViewController.h"

#include <nlohmann/json.hpp>

#include "QVAddRate/Controller/QVAddRateAssetsViewController.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVChangeCard/View/QVChangeCardDetailsCells.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardBindRoute.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardRequestSupport.h"
#include "QVWithdrawals/Controller/QVWithdrawalsViewController.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// A reusable cell of the identifier, else the one of its interface file, else a new one.
template <class Cell>
std::shared_ptr<Cell> detailsCell(TableView& tableView) {
    // Runs before the dequeue so the identifier is registered by the time the table looks it up.
    // The dynamic cast turns a cell of another class into null, which falls through to loading the
    // interface file.
    Cell::registerNib();
    if (auto reused = std::dynamic_pointer_cast<Cell>(
            tableView.dequeueReusableCellWithIdentifier(Cell::kReuseIdentifier)))
        return reused;
    auto objects = QVBaseUICommon::loadNibNamed(Cell::kNibName);
    auto cell = objects.empty() ? nullptr : std::dynamic_pointer_cast<Cell>(objects.back());
    return cell ? cell : View::make<Cell>();
}

}  // namespace

// Needs a shared_ptr to own the screen already, so it can't be used from a constructor. The cells'
// blocks capture this result because a strong pointer would keep the screen alive through its own
// table.
std::weak_ptr<QVChangeCardDetailsViewController> QVChangeCardDetailsViewController::weakSelf() {
    return std::static_pointer_cast<QVChangeCardDetailsViewController>(shared_from_this());
}

void QVChangeCardDetailsViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    // The items come first: viewWillAppear and the table callbacks dereference them without a null
    // check.
    setupDatas();
    setupView();
}

void QVChangeCardDetailsViewController::setupDatas() {
    changeCardDetailsTopItem_ = std::make_shared<QVChangeCardDetailsTopItem>();
    changeCardDetailsPropertyItem_ = std::make_shared<QVChangeCardDetailsPropertyItem>();
    changeCardDetailsPassItem_ = std::make_shared<QVChangeCardDetailsPassItem>();
    changeCardDetailsBindNewCardItem_ = std::make_shared<QVChangeCardDetailsBindNewCardItem>();
    // The bank fields are copied once, so the card has to be set before the view loads. A card set
    // later still counts for hasCanWithDrawCash and the actions, but the property row keeps the
    // earlier name and number.
    if (myBankCardInfo_) {
        changeCardDetailsPropertyItem_->bankIconImageUrl = myBankCardInfo_->bankIconImageUrl;
        changeCardDetailsPropertyItem_->bankName = myBankCardInfo_->bankName;
        changeCardDetailsPropertyItem_->cardNumber = myBankCardInfo_->cardNumber;
    }
}

void QVChangeCardDetailsViewController::setupView() {
    setTitle(KQVChangeCard);
    navigationBar()->setBarTitle(KQVChangeCard);
    auto self = std::static_pointer_cast<QVChangeCardDetailsViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(self,
                                          &QVChangeCardDetailsViewController::handleBackEvent);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF2F2F2));
    tableView()->setAccessibilityIdentifier("changeCardDetailsTable");
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView()->setTableFooterView(View::make<View>(Rect{0, 0, view()->bounds().width(), 0}));
}

void QVChangeCardDetailsViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // While the flag is 1 the rows wait for the reply, and those from an earlier appearance stay
    // until then. A missing card or another flag value needs no request and goes straight to the
    // passed rows with binding enabled.
    if (myBankCardInfo_ && myBankCardInfo_->hasCanWithDrawCash == 1) {
        netLoadAccountAssetInfoRequest();
        return;
    }
    changeCardDetailsBindNewCardItem_->canBindNewCard = true;
    setItemList(
        {changeCardDetailsTopItem_, changeCardDetailsPassItem_, changeCardDetailsBindNewCardItem_});
    tableView()->reloadData();
}

void QVChangeCardDetailsViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Loading

void QVChangeCardDetailsViewController::netLoadAccountAssetInfoRequest() {
    // Signed out meanwhile: nothing to ask, the rows stay.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    // Comes after the sign-in check because the request's completion is what hides the indicator;
    // on the early return it would stay up.
    showLoadingAnimation();
    QVChangeCardStartRequest(std::make_shared<QVLoadAccountAssetInfoRequest>(), weakSelf(),
                             &QVChangeCardDetailsViewController::handleLoadAccountAssetInfoSuccess,
                             &QVChangeCardDetailsViewController::handleNetWorkBadEvent);
}

void QVChangeCardDetailsViewController::handleNetWorkBadEvent() {
    auto weak = weakSelf();
    showNetworkBadView([weak](bool) {
        if (auto self = weak.lock()) self->netLoadAccountAssetInfoRequest();
    });
}

void QVChangeCardDetailsViewController::handleLoadAccountAssetInfoSuccess(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVLoadAccountAssetInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // Fills the existing item in place, since the table callbacks compare rows against this very
    // pointer. The bank fields set in setupDatas are left alone.
    auto& item = *changeCardDetailsPropertyItem_;
    item.fixedAsset = parser->fixedAsset;
    item.currentAsset = parser->currentAsset;
    item.withDrawDealing = parser->withDrawDealing;
    item.fixedRollOutDealing = parser->fixedRollOutDealing;
    item.operation = parser->operation;
    item.operationDesc = parser->operationDesc;
    item.addRateSwitch = parser->addRateSwitch;
    // Tests for text, not for an amount: a fixedAsset of "0.00" still selects the holdings card,
    // which then stands alone without the top and bind rows.
    if (!item.fixedAsset.empty()) {
        setItemList({changeCardDetailsPropertyItem_});
    } else if (myBankCardInfo_ && myBankCardInfo_->hasCanWithDrawCash == 1) {
        changeCardDetailsBindNewCardItem_->canBindNewCard = false;
        setItemList({changeCardDetailsTopItem_, changeCardDetailsPropertyItem_,
                     changeCardDetailsBindNewCardItem_});
    } else {
        // Reached when the card was cleared or its flag changed while the request ran, or when the
        // load was called directly for such a card.
        changeCardDetailsBindNewCardItem_->canBindNewCard = true;
        setItemList({changeCardDetailsTopItem_, changeCardDetailsPassItem_,
                     changeCardDetailsBindNewCardItem_});
    }
    tableView()->reloadData();
}

// ---- Heights

double QVChangeCardDetailsViewController::changeCardDetailsPropertyCellHeight() const {
    // Starts from the height with all four amounts and takes off 35 for each one not above zero.
    // On screen type 4 with two such amounts this gives 318 - 2 * 35 = 248.
    double height = 310;
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case 1:
        case 2:
            height = 298;
            break;
        case 4:
            height = 318;
            break;
        default:
            break;
    }
    const auto& item = *changeCardDetailsPropertyItem_;
    for (const std::string* amount :
         {&item.fixedAsset, &item.currentAsset, &item.withDrawDealing, &item.fixedRollOutDealing})
        if (!QVChangeCardAmountIsAboveZero(*amount)) height -= 35;
    return height;
}

double QVChangeCardDetailsViewController::changeCardHasAddRateDetailsPropertyCellHeight() const {
    // Here the test is for empty text, so an amount of "0" keeps its 50, and fixedRollOutDealing
    // plays no part. Screen type 1 with both texts empty gives 347 - 2 * 50 = 247.
    double height = 357;
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case 1:
            height = 347;
            break;
        case 2:
            height = 351;
            break;
        case 4:
            height = 363;
            break;
        default:
            break;
    }
    const auto& item = *changeCardDetailsPropertyItem_;
    if (item.currentAsset.empty()) height -= 50;
    if (item.withDrawDealing.empty()) height -= 50;
    return height;
}

// ---- Table

long QVChangeCardDetailsViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList().size());
}

double QVChangeCardDetailsViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    // A negative row becomes a huge unsigned value in the cast, so the one test below catches both
    // ends.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= itemList().size()) return 0;
    const auto& item = itemList()[row];
    if (item == changeCardDetailsTopItem_) return QVChangeCardDetailsTopCell::cellHeight();
    if (item == changeCardDetailsPassItem_) return QVChangeCardDetailsPassCell::cellHeight();
    if (item == changeCardDetailsBindNewCardItem_)
        return QVCahngeCardDetAailsBindNewCardCell::cellHeight();
    // This choice has to match the one in tableView_cellForRowAtIndexPath, or a card would be laid
    // out with the other card's height.
    if (item == changeCardDetailsPropertyItem_)
        return changeCardDetailsPropertyItem_->fixedAsset.empty()
                   ? changeCardDetailsPropertyCellHeight()
                   : changeCardHasAddRateDetailsPropertyCellHeight();
    return 0;
}

std::shared_ptr<TableViewCell> QVChangeCardDetailsViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= itemList().size())
        return QVTableViewController::tableView_cellForRowAtIndexPath(tableView, indexPath);
    const auto& item = itemList()[row];
    auto weak = weakSelf();
    if (item == changeCardDetailsTopItem_)
        return detailsCell<QVChangeCardDetailsTopCell>(tableView);
    if (item == changeCardDetailsPassItem_)
        return detailsCell<QVChangeCardDetailsPassCell>(tableView);
    if (item == changeCardDetailsBindNewCardItem_) {
        auto cell = detailsCell<QVCahngeCardDetAailsBindNewCardCell>(tableView);
        cell->setCanBindNewCard(changeCardDetailsBindNewCardItem_->canBindNewCard);
        // A reused cell still carries the target from its last use; without clearing, one tap
        // would run the handler once for each time the cell was filled.
        cell->bindNewCardButton->removeAllTargets();
        cell->bindNewCardButton->addTarget(
            [weak](Control&) {
                if (auto self = weak.lock()) self->handleBindNewCardEvent();
            },
            ControlEventTouchUpInside);
        return cell;
    }
    // What remains is the property item, as setItemList is given no others here. An empty
    // fixedAsset means the plain card with the transfer button, otherwise the holdings card.
    if (changeCardDetailsPropertyItem_->fixedAsset.empty()) {
        auto cell = detailsCell<QVChangeCardDetailsPropertyCell>(tableView);
        cell->setItem(*changeCardDetailsPropertyItem_);
        cell->transOutButton->removeAllTargets();
        cell->transOutButton->addTarget(
            [weak](Control&) {
                if (auto self = weak.lock()) self->handleTransOutEvent();
            },
            ControlEventTouchUpInside);
        return cell;
    }
    auto cell = detailsCell<QVChangeCardHasAddRateDetailsPropertyCell>(tableView);
    cell->setItem(*changeCardDetailsPropertyItem_);
    cell->changeCardHasAddRateCellClickBlock = [weak] {
        if (auto self = weak.lock()) self->handleChangeCardEvent();
    };
    return cell;
}

// ---- Actions

void QVChangeCardDetailsViewController::push(const std::shared_ptr<ViewController>& screen) {
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void QVChangeCardDetailsViewController::handleTransOutEvent() {
    const auto& item = *changeCardDetailsPropertyItem_;
    // The reply's operation picks the step, and a value matching neither constant does nothing.
    // For a card change, the quit value of addRateSwitch takes precedence and leads to the
    // holdings instead of the new-card form.
    if (item.operation == QVChangeCardOperationChangeCard) {
        if (item.addRateSwitch == KQVChangeCardAddRateSwitchQuit)
            handleQuitAddRateAssetsEvent();
        else
            handleChangeCardEvent();
    } else if (item.operation == QVChangeCardOperationTransferOut) {
        auto withdrawals = ViewController::make<QVWithdrawalsViewController>();
        withdrawals->setIsFromChangeCard(true);
        push(withdrawals);
    }
}

void QVChangeCardDetailsViewController::handleChangeCardEvent() {
    // Shared by the plain card's button and the holdings card's block. The result is ignored
    // because a failure has already shown its toast.
    QVChangeCardPushBindViewController(*this, navigationController(), myBankCardInfo_);
}

void QVChangeCardDetailsViewController::handleQuitAddRateAssetsEvent() {
    // The plain card carries this button, so "fixedAsset" is empty here: the holdings screen
    // opens without an amount in its header, and the user leaves the plan from there.
    auto holdings = ViewController::make<QVAddRateAssetsViewController>();
    holdings->setAddRateAssets(changeCardDetailsPropertyItem_->fixedAsset);
    push(holdings);
}

void QVChangeCardDetailsViewController::handleBindNewCardEvent() {
    if (!changeCardDetailsBindNewCardItem_->canBindNewCard) return;
    auto bind = ViewController::make<QVBindCardViewController>();
    bind->setBindBankcardType(QVBindBankcardTypeChangeCard);
    // With no card the page still opens, just without the holder's name and ID number.
    if (myBankCardInfo_) {
        bind->setCardOwnerName(myBankCardInfo_->cardHolderName);
        bind->setCardOwnerIdNo(myBankCardInfo_->personalIdentificationNum);
    }
    push(bind);
}
