/*
 * Loads the card's repayment state when the page appears and turns the reply into a list of typed
 * rows, which the height and cell methods both switch on. The amount lives in the amount cell's
 * text field; from it come the coupon split, the default coupon, the warning and the pay button,
 * in that order. Paying and cancelling a reservation both pass through the payment password, with
 * passwordType_ remembering which request the token is for. Rows without a record draw from
 * members, so those must be set before the table reloads.
 */
#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardRepaymentViewController.h"

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonCell/QVCommonTipsCell.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillCheckMgr.h"
#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardUseRepaymentCouponViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardReserveRepayment/QVCreditCardReserveRepaymentViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageReply.h"
#include "QVCreditCardPayment/Controller/creditCardManage/QVCreditCardManageViewController.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/CreditCardRepay/QVCreditCardRepayRequests.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCardInfoCell.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCells.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

namespace {

using Kind = QVCreditCardRepaymentRowKind;
using platform::ui::ViewController;

// The record is untyped, so the kind is the sole key to its real type: the height and cell methods
// cast it back by kind, and the type pushed in handleRepayInfo must match. ReserveFailed, for one,
// carries a std::string. Spacer, Assets, Arrival, Amount, ReserveEntry and Pay carry nothing.
std::shared_ptr<QVCreditCardRepaymentRowEntry> repayRow(Kind kind,
                                                        std::shared_ptr<void> record = nullptr) {
    return std::make_shared<QVCreditCardRepaymentRowEntry>(
        QVCreditCardRepaymentRowEntry{kind, std::move(record)});
}

}  // namespace

// For blocks that outlive the call: cells, dialogs and delayed tasks hold the page this way and
// lock it before use.
std::weak_ptr<QVCreditCardRepaymentViewController> QVCreditCardRepaymentViewController::weakSelf() {
    return std::static_pointer_cast<QVCreditCardRepaymentViewController>(shared_from_this());
}

// ---- Lifecycle

void QVCreditCardRepaymentViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setUpRepaymentPage(KQVCreditCardRepayment, "creditCardRepayTable");
    navigationBar()->setRightBarItemOnlyText(
        KQVCreditCardRepaymentManageTitle,
        QVTargetAction::make(
            std::static_pointer_cast<QVCreditCardRepaymentViewController>(shared_from_this()),
            &QVCreditCardRepaymentViewController::handleManageEvent),
        0);
    // The tips row fetches its cell by identifier later, which needs the nib registered first.
    QVCommonTipsCell::registerNib();
    // Until the user types, a load may fill in the amount from repayment_.
    repaymentChanged_ = false;
}

// Asks for a load on each appearance, so changes made on the pages pushed from here show on
// return. A typed amount survives, as the load leaves the amount cell's text alone.
void QVCreditCardRepaymentViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    loadCreditCardRepayInfo();
}

void QVCreditCardRepaymentViewController::viewWillDisappear(bool animated) {
    QVCreditCardRepaymentPageController::viewWillDisappear(animated);
    // restrictCell_ is the notice cell drawn last, and null until there has been one.
    if (restrictCell_) restrictCell_->marqueeView()->endAnimations();
}

// ---- Loading

void QVCreditCardRepaymentViewController::loadCreditCardRepayInfo() {
    // When logged out it returns before the indicator is shown and before a reply could run, so
    // toastAfterLoad_ is left for the caller to show.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    using Page = QVCreditCardRepaymentViewController;
    showLoadingAnimation();
    QVCreditCardRepayInfoRequest::initWithCreditCardId(creditCardId_)
        ->startRequestWithCompletionBlock(QVCreditCardPageReplyHiding(
            *this,
            [](Page& self) {
                // The indicator shares the toast, so it goes first and the waiting message
                // follows. Clearing the message keeps the next load from showing it again.
                self.hiddenLoadingAnimation();
                if (!self.toastAfterLoad_.empty()) {
                    self.showTextToastView(self.toastAfterLoad_);
                    self.toastAfterLoad_.clear();
                }
            },
            &Page::handleRepayInfo,
            [](Page& self, const QVRequestError& error) {
                QVCreditCardShowLoadError(self, error, &Page::loadCreditCardRepayInfo);
            }));
}

// Rebuilds the row list from nothing, copies the reply into members and reloads the table last. A
// plain reply gives CardInfo, Assets, Spacer, Amount, ReserveEntry, Pay and Tips; the notice,
// failed booking, bill, reservation and arrival rows join in when their data is there.
void QVCreditCardRepaymentViewController::handleRepayInfo(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardRepaymentLoadInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto& items = itemList();
    items.clear();
    repayCouponList_.clear();
    // The list was emptied above, so a reply without coupon data does not leave the coupons of the
    // reply before.
    if (auto coupons = parser->repaymentCouponListDataItem())
        repayCouponList_ = coupons->repayCouponList;
    restrictInfoItem_ = parser->restrictInfoItem();
    // A notice without text does not count as a restriction. With text it adds the row that
    // hasRestrictRow looks for, which keeps the pay button off, and it leaves out the arrival row.
    const bool restricted = restrictInfoItem_ && !restrictInfoItem_->restrictText.empty();
    if (restricted) items.push_back(repayRow(Kind::Restrict, restrictInfoItem_));
    // A failed booking first: the user must see it whatever the phone.
    if (!parser->reserveFailedDesc().empty())
        items.push_back(repayRow(Kind::ReserveFailed,
                                 std::make_shared<std::string>(parser->reserveFailedDesc())));
    items.push_back(repayRow(Kind::CardInfo, parser->cardInfoItem()));
    if (auto bill = parser->billInfoItem(); bill && bill->supportBankStatus == 1) {
        items.push_back(repayRow(Kind::Bill, bill));
        // An unchecked bill is followed by a gap. handleMarkStatusButtonEvent keeps this pairing
        // when it swaps the bill, so change both together.
        if (bill->billType == QVCreditCardRepaymentBillTypeUnchecked)
            items.push_back(repayRow(Kind::Spacer));
    }
    if (auto reserve = parser->reserveItem(); reserve && reserve->hasReservation()) {
        items.push_back(repayRow(Kind::Reserve, reserve));
        items.push_back(repayRow(Kind::Spacer));
    }
    items.push_back(repayRow(Kind::Assets));
    items.push_back(repayRow(Kind::Spacer));
    if (auto pay = parser->payInfoItem(); pay && !pay->arrivalDateDesc.empty() && !restricted)
        items.push_back(repayRow(Kind::Arrival));
    items.push_back(repayRow(Kind::Amount));
    items.push_back(repayRow(Kind::ReserveEntry));
    items.push_back(repayRow(Kind::Pay));
    items.push_back(repayRow(Kind::Tips, parser->tipsItem()));

    cardInfoModel_ = parser->cardInfoItem();
    payInfoItem_ = parser->payInfoItem();
    protocolItem_ = parser->protocolInfoItem();
    reserveItem_ = parser->reserveItem();
    paidOffStatus_ = parser->paidOffStatus();
    repayment_ = parser->repayment();
    auto coupons = parser->repaymentCouponListDataItem();
    // Kept apart from the item because updateCouponLabelDataWithAmount overwrites the item's own
    // text; this copy brings the server's wording back when the amount is empty.
    repayCouponDesc_ = coupons ? coupons->repayCouponDesc : std::string();
    // A new item carries the server's wording, which would wipe the label worked out for a chosen
    // coupon or an entered amount. Before the amount cell exists amountText() is empty, so the
    // amount does not stand in the way on the first load.
    if (!chooseCoupon_ && amountText().empty()) couponItem_ = coupons;
    tableView()->reloadData();
}

// ---- Rows

std::vector<QVCreditCardRepaymentRowKind> QVCreditCardRepaymentViewController::rowKinds() const {
    std::vector<Kind> kinds;
    // itemList() is not const, hence the cast; the rows are only read.
    for (const auto& entry : const_cast<QVCreditCardRepaymentViewController*>(this)->itemList())
        kinds.push_back(std::static_pointer_cast<QVCreditCardRepaymentRowEntry>(entry)->kind);
    return kinds;
}

// Goes by the rows in the list rather than by restrictInfoItem_, whose text may be empty.
bool QVCreditCardRepaymentViewController::hasRestrictRow() const {
    for (auto kind : rowKinds())
        if (kind == Kind::Restrict) return true;
    return false;
}

// Must treat the kinds and records just as the cell method below does. A row without an entry has
// no height.
double QVCreditCardRepaymentViewController::tableView_heightForRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath& indexPath) {
    auto entry = itemAt<QVCreditCardRepaymentRowEntry>(static_cast<std::size_t>(indexPath.row));
    if (!entry) return 0;
    switch (entry->kind) {
        case Kind::Restrict:
            return QVRestrictCell::cellHeight();
        case Kind::ReserveFailed:
            // The record is dereferenced without a check, which holds because handleRepayInfo
            // pushes this row with a string in it.
            return QVCreditCardRepaymentReserveFailedCell::cellHeight(
                *std::static_pointer_cast<std::string>(entry->record));
        case Kind::CardInfo:
            return QVCreditCardRepaymentCardInfoCell::cellHeight();
        case Kind::Bill:
            // The height is worked out from the bill, so swapping the record needs a table reload.
            return QVCreditCardRepaymentBillRowHeight(
                std::static_pointer_cast<QVCreditCardRepaymentBillInfoItem>(entry->record));
        case Kind::Reserve:
            return QVCreditCardRepaymentReserveRepayDataCell::cellHeight();
        case Kind::Spacer:
            return 10;
        case Kind::Assets:
            return QVCreditCardRepaymentCurrentAssetsCell::cellHeight();
        case Kind::Arrival:
            return QVCreditCardRepaymentArriveDateCell::cellHeight();
        case Kind::Amount:
            return QVCreditCardRepaymentAmountCell::cellHeight();
        case Kind::ReserveEntry:
            return QVCreditCardRepaymentReserveCell::cellHeight();
        case Kind::Pay:
            return QVCreditCardRepaymentImmediatelyPayCell::cellHeight();
        case Kind::Tips: {
            auto tips = std::static_pointer_cast<QVCreditCardRepaymentTipsItem>(entry->record);
            // Measured from the same text that the cell shows, so that the row fits it.
            return QVCommonTipsCell::cellHeight(tips ? tips->displayTips() : std::string());
        }
    }
    return 0;
}

// Tries a reusable cell, then the one kept in amountCell_, and makes a new one last. The typed
// amount exists in the cell's field alone, so a fresh cell on reload would lose it. The wiring
// sits in the creation branch, so a reused cell does not get its handlers a second time.
std::shared_ptr<QVCreditCardRepaymentAmountCell> QVCreditCardRepaymentViewController::amountCellFor(
    platform::ui::TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<QVCreditCardRepaymentAmountCell>(
        tableView.dequeueReusableCellWithIdentifier(QVCreditCardRepaymentAmountCell::kIdentifier));
    if (!cell) cell = amountCell_;
    if (!cell) {
        cell = QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentAmountCell>(tableView);
        wireAmountField(cell->moneyTextField());
        auto weak = weakSelf();
        cell->setCouponButtonEventBlock([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->endEditing();
            self->showCouponViewController();
        });
    }
    amountCell_ = cell;
    return cell;
}

std::shared_ptr<platform::ui::TableViewCell>
QVCreditCardRepaymentViewController::tableView_cellForRowAtIndexPath(
    platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) {
    auto entry = itemAt<QVCreditCardRepaymentRowEntry>(static_cast<std::size_t>(indexPath.row));
    auto weak = weakSelf();
    if (!entry) return cellForSpace(tableView);
    switch (entry->kind) {
        case Kind::Restrict: {
            auto cell = QVCreditCardRepaymentCellFrom<QVRestrictCell>(tableView);
            cell->setRestrictInfoItem(std::static_pointer_cast<QVRestrictInfoItem>(entry->record));
            cell->setRestrictButtonEventBlock([weak](const std::string& url) {
                auto self = weak.lock();
                if (!self) return;
                self->endEditing();
                QVBaseUICommon::showWebViewControllerWithUrl(url);
            });
            // Kept so that viewWillDisappear can stop its marquee.
            restrictCell_ = cell;
            return cell;
        }
        case Kind::ReserveFailed: {
            auto cell =
                QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentReserveFailedCell>(tableView);
            cell->setFailedText(*std::static_pointer_cast<std::string>(entry->record));
            cell->setRebookBlock([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->endEditing();
                self->showReserveViewController();
            });
            return cell;
        }
        case Kind::CardInfo:
            return cardInfoCellFor(
                tableView,
                std::static_pointer_cast<QVCreditCardRepaymentCardInfoItem>(entry->record), [weak] {
                    if (auto self = weak.lock()) self->handleMarkStatusButtonEvent();
                });
        case Kind::Bill: {
            auto cell = QVCreditCardRepaymentBillRowCell(
                tableView,
                std::static_pointer_cast<QVCreditCardRepaymentBillInfoItem>(entry->record), [weak] {
                    auto self = weak.lock();
                    if (!self) return;
                    self->endEditing();
                    QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03005");
                    self->showCheckBillLayer();
                });
            // The table needs a cell for the row, so a bill that yields none gets the blank one.
            return cell ? cell : cellForSpace(tableView);
        }
        case Kind::Reserve: {
            auto cell =
                QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentReserveRepayDataCell>(tableView);
            cell->setReserveRepayDataItem(
                std::static_pointer_cast<QVCreditCardRepaymentReserveRepayDataItem>(entry->record));
            cell->setCancelRepaymentButtonEventBlock([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->endEditing();
                self->handleCancelReservation();
            });
            return cell;
        }
        case Kind::Spacer:
            return cellForSpace(tableView);
        case Kind::Assets:
            return currentAssetsCellFor(tableView);
        case Kind::Arrival: {
            auto cell =
                QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentArriveDateCell>(tableView);
            cell->setArriveTime(payInfoItem_ ? payInfoItem_->arrivalDateDesc : std::string());
            return cell;
        }
        case Kind::Amount: {
            auto cell = amountCellFor(tableView);
            // Fills in repayment_ until the user types. Setting the text here leaves
            // repaymentChanged_ false, so a later load can fill it again. The coupon steps are run
            // by hand, with keepChoice true so that a reload does not undo the chooser's answer.
            if (!repayment_.empty() && !repaymentChanged_) {
                cell->moneyTextField()->setText(repayment_);
                handleSplitCoupons();
                handleDefaultCoupon(true);
            } else {
                // A load may have brought a new coupon list, so it is split again against the
                // amount in the field.
                handleSplitCoupons();
            }
            cell->setCouponItem(couponItem_);
            return cell;
        }
        case Kind::ReserveEntry: {
            auto cell = QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentReserveCell>(tableView);
            reserveCell_ = cell;
            cell->setReserveItem(reserveItem_);
            // The warning for a filled-in amount waits for this row, because updateWarningView
            // writes it into reserveCell_, set just above.
            if (!repayment_.empty() && !repaymentChanged_) updateWarningView();
            cell->setReservationPaymentButtonEventBlock([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->endEditing();
                QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02013");
                self->showReserveViewController();
            });
            return cell;
        }
        case Kind::Pay: {
            auto cell =
                QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentImmediatelyPayCell>(tableView);
            // Set before updatePayButtonEnabled, which does nothing without it. The protocol item
            // goes in before that call too, as the call reads the cell's check box.
            submitCell_ = cell;
            cell->setProtocolItem(protocolItem_);
            updatePayButtonEnabled();
            cell->setImmediatelyPaymentButtonEventBlock([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->endEditing();
                QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02009");
                self->showPaymentPassword(KQVCreditCardRepaymentCheckType);
            });
            // The tick's new state is passed on directly instead of being read from the button.
            cell->setUpdatePaymentButtonEventBlock([weak](bool selected) {
                auto self = weak.lock();
                if (!self) return;
                self->endEditing();
                self->updatePayButtonEnabled(selected);
            });
            cell->setProtocolLinkButtonEventBlock([weak](const std::string& url) {
                auto self = weak.lock();
                if (!self) return;
                QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02008");
                self->endEditing();
                QVBaseUICommon::showWebViewControllerWithUrl(url);
            });
            return cell;
        }
        case Kind::Tips: {
            auto cell =
                std::dynamic_pointer_cast<QVCommonTipsCell>(QVBaseUICommon::cellFromIdentifier(
                    QVCommonTipsCell::kReuseIdentifier, this->tableView()));
            if (!cell) return cellForSpace(tableView);
            auto tips = std::static_pointer_cast<QVCreditCardRepaymentTipsItem>(entry->record);
            cell->tipsLabel->setText(tips ? tips->displayTips() : std::string());
            return cell;
        }
    }
    return cellForSpace(tableView);
}

// ---- Amount, coupons, warning

std::string QVCreditCardRepaymentViewController::amountText() const {
    // The field is the one place the amount is kept. Without a cell it reads as empty.
    return amountCell_ ? amountCell_->moneyTextField()->text() : std::string();
}

// Gives nothing for an empty field or for text that does not parse; callers then fall back to a
// default QVMoney, which serves as zero.
std::optional<QVMoney> QVCreditCardRepaymentViewController::amount() const {
    const std::string text = amountText();
    if (text.empty()) return std::nullopt;
    return QVMoney::parse(text);
}

void QVCreditCardRepaymentViewController::textFieldDidBeginEditing(platform::ui::TextField&) {
    QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02006");
}

// The order matters: the split gives the lists, the default coupon is taken from them, and the
// warning adds that coupon to the limit. From the first change on, loads no longer fill in the
// amount.
void QVCreditCardRepaymentViewController::textFieldDidChange(QVSender) {
    repaymentChanged_ = true;
    handleSplitCoupons();
    handleDefaultCoupon();
    updateWarningView();
}

// A coupon fits when the amount reaches its limit: with a limit of 500, 500 fits and 499.99 does
// not. An empty amount leaves both lists empty, and showCouponViewController has a case for that.
void QVCreditCardRepaymentViewController::handleSplitCoupons() {
    availableCoupons_.clear();
    notAvailableCoupons_.clear();
    if (amountText().empty()) return;
    const QVMoney value = amount().value_or(QVMoney());
    for (const auto& coupon : repayCouponList_) {
        if (value >= coupon->useLimit)
            availableCoupons_.push_back(coupon);
        else
            notAvailableCoupons_.push_back(coupon);
    }
}

// Takes the first fitting coupon in the order of the reply, not the one worth most.
// textFieldDidChange calls it without keepChoice, so a changed amount replaces the choice made
// before.
void QVCreditCardRepaymentViewController::handleDefaultCoupon(bool keepChoice) {
    // The chooser's answer (a coupon or none) stands until the amount changes.
    if (!(keepChoice && chooseCoupon_)) {
        if (!availableCoupons_.empty())
            updateCouponLabelDataWithAmount(availableCoupons_.front()->couponAmount,
                                            availableCoupons_.front()->couponId, false);
        else
            updateCouponLabelDataWithAmount(QVMoney(), std::nullopt, false);
    }
    // Copied on both paths, because the lists may be new even when the choice stays.
    if (amountCell_) {
        amountCell_->availableCouponList = availableCoupons_;
        amountCell_->couponId = couponId_;
    }
}

// The parameter hides the method amount() in this body. The label has three forms: a coupon shows
// what it takes off, an empty field outside the chooser gets the server's wording back, and the
// rest shows the no-coupon text, which showCouponViewController compares against.
void QVCreditCardRepaymentViewController::updateCouponLabelDataWithAmount(
    QVMoney amount, std::optional<std::string> couponId, bool fromChooser) {
    // Stored before the item check, since the password sheet and the payment request use them even
    // if there is no label to update.
    couponId_ = std::move(couponId);
    couponAmount_ = amount;
    if (!couponItem_) return;
    if (couponId_) {
        couponItem_->repayCouponDesc = "抵扣" + amount.text() + "元";
    } else if (amountText().empty() && !fromChooser) {
        couponItem_->repayCouponDesc = repayCouponDesc_;
    } else {
        couponItem_->repayCouponDesc = KQVCreditCardRepaymentNoCoupon;
    }
    if (couponItem_->repayCouponStatus == 1 && amountCell_) amountCell_->setCouponItem(couponItem_);
}

// Clearing a warning leaves its old text in the label, so the hidden icon decides whether there is
// one.
std::string QVCreditCardRepaymentViewController::warningText() const {
    if (!reserveCell_ || reserveCell_->tipsImageView()->isHidden()) return "";
    return reserveCell_->tipsLabel()->text();
}

// An amount from 1 yuan (100 fen) up to the limit raises no warning; above the limit the coupon in
// use is added to it. With a limit of 1000 and a coupon of 50, 1050 passes, while 1051 brings the
// message that 1050 can still be repaid.
void QVCreditCardRepaymentViewController::updateWarningView() {
    std::string warning;
    // An empty field shows no warning; the pay button is held back by its own minimum check
    // instead.
    if (!amountText().empty()) {
        const QVMoney value = amount().value_or(QVMoney());
        const QVMoney most = payInfoItem_ ? payInfoItem_->maxRepayAmount : QVMoney();
        if (value < QVMoney::fromFen(100)) {
            warning = KQVCreditCardRepaymentMinimumWarning;
        } else if (value > most) {
            QVMoney deduction;
            // The discount is looked up among the fitting coupons, so a coupon that is no longer
            // among them adds nothing.
            for (const auto& coupon : availableCoupons_)
                if (couponId_ && coupon->couponId == *couponId_) {
                    deduction = coupon->couponAmount;
                    break;
                }
            // Falls back to the plain limit if the sum cannot be formed.
            const QVMoney covered = most.plus(deduction).value_or(most);
            if (covered < value)
                warning = "本次还可还款" + QVCreditCardRepaymentMoneyText(covered) + "元";
        }
    }
    if (reserveCell_) {
        reserveCell_->tipsImageView()->setHidden(warning.empty());
        reserveCell_->tipsLabel()->setHidden(warning.empty());
        if (!warning.empty()) reserveCell_->tipsLabel()->setText(warning);
    }
    // Comes last, because it reads the warning from the icon just set.
    updatePayButtonEnabled();
}

// The button needs four things at once: no warning, at least 1 yuan, the agreement ticked and no
// restriction row. The minimum is tested again here because an empty field gives no warning.
// Without a value passed in, the check box itself is read.
void QVCreditCardRepaymentViewController::updatePayButtonEnabled(std::optional<bool> checkBox) {
    if (!submitCell_) return;
    const bool agreed = checkBox.value_or(submitCell_->checkBoxButton()->isSelected());
    const bool noWarning = !reserveCell_ || reserveCell_->tipsImageView()->isHidden();
    const bool enough = amount().value_or(QVMoney()) >= QVMoney::fromFen(100);
    submitCell_->immediatelyRepayButton()->setEnabled(noWarning && enough && agreed &&
                                                      !hasRestrictRow());
}

bool QVCreditCardRepaymentViewController::isPayButtonEnabled() const {
    return submitCell_ && submitCell_->immediatelyRepayButton()->isEnabled();
}

void QVCreditCardRepaymentViewController::showCouponViewController() {
    QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02007");
    auto chooser = ViewController::make<QVCreditCardUseRepaymentCouponViewController>();
    const bool anyCoupon = !availableCoupons_.empty() || !notAvailableCoupons_.empty();
    // The no-coupon state is recognised by the label's text, so this test and
    // updateCouponLabelDataWithAmount must use the same constant.
    if (couponItem_ && couponItem_->repayCouponDesc == KQVCreditCardRepaymentNoCoupon && anyCoupon)
        chooser->setIsShowNoUseCoupon(true);
    // Without an amount the split gave two empty lists and no limit can rule a coupon out, so the
    // whole list is offered as usable.
    if (amountText().empty() && availableCoupons_.empty()) availableCoupons_ = repayCouponList_;
    chooser->setAvailableCouponList(availableCoupons_);
    chooser->setNotAvailableCouponList(notAvailableCoupons_);
    chooser->setCouponId(couponId_);
    if (auto nav = navigationController()) nav->pushViewController(chooser, true);
}

// ---- Paying now and cancelling

void QVCreditCardRepaymentViewController::showPaymentPassword(std::int64_t checkType) {
    auto item = std::make_shared<QVPaymentPasswordItem>();
    if (checkType == KQVCreditCardRepaymentCancelCheckType) {
        passwordType_ = 1;
    } else {
        const QVMoney value = amount().value_or(QVMoney());
        // For display: 100 less a coupon of 20 shows 80, and a coupon larger than the amount shows
        // zero. The request itself does not use this figure.
        const QVMoney pay = value.minus(couponAmount_).value_or(QVMoney());
        item->amount = (pay.isNegative() ? QVMoney() : pay).text() + "元";
        item->actionType = "实付金额";
        passwordType_ = 2;
    }
    item->checkPaymentPwdType = checkType;
    paymentMgr()->showPasswordInViewController(shared_from_this(), item,
                                               KQVCreditCardRepaymentBankcardType);
}

void QVCreditCardRepaymentViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    if (passwordType_ == 1)
        loadCancelReservationRequest(payToken);
    else
        loadSubmitRequest(payToken);
}

// Sends the payment. With an expired coupon it runs a second time: the first reply asks the user,
// and the go-ahead comes back here with the notice's token, without another password sheet.
void QVCreditCardRepaymentViewController::loadSubmitRequest(const std::string& payToken) {
    showLoadingAnimation();
    // The full amount; the coupon is named by its id and not subtracted here.
    std::string cash = amount().value_or(QVMoney()).text();
    std::string coupon = couponId_.value_or("");
    if (expiredCouponStatus_ == 1) {
        // The go-ahead without the expired coupon covers this one payment only.
        cash = cashAmount_;
        coupon.clear();
        expiredCouponStatus_ = 0;
    }
    // Text that does not parse and a negative amount are both sent as "0". This covers the amount
    // from the notice as well as the typed one.
    if (auto value = QVMoney::parse(cash); !value || value->isNegative()) cash = "0";
    using Page = QVCreditCardRepaymentViewController;
    QVCreditCardImmediatelyRepaymentRequest::initWithCreditCardId(creditCardId_, payToken, cash,
                                                                  coupon)
        ->startRequestWithCompletionBlock(QVCreditCardPageReply(
            *this,
            [](Page& self, const std::optional<nlohmann::json>& data) {
                auto parser = QVCreditCardImmediatelyRepaymentParser::jsonParserWithSelfClass();
                parser->setDataDictionary(data);
                auto notice = parser->couponInfoItem();
                if (notice && notice->isExpiredCoupon == 1) {
                    // The amount without the coupon waits on the page, while the token travels in
                    // the dialog's block. passwordType_ is set again so that the go-ahead leads to
                    // the payment and not to a cancellation.
                    self.cashAmount_ = notice->cashAmount;
                    self.passwordType_ = 2;
                    const std::string token = notice->payToken;
                    auto weak = self.weakSelf();
                    self.showDialogViewWithController(
                        self.shared_from_this(), "提示", notice->couponExpiredTip,
                        platform::ui::TextAlignment::Left, "继续还款", "取消",
                        [weak, token] {
                            auto page = weak.lock();
                            if (!page) return;
                            QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent(
                                "creditcard02010");
                            // Must be set before the next call, which reads it at once to choose
                            // the amount and drop the coupon.
                            page->expiredCouponStatus_ = 1;
                            page->handlePaymentPasswordStringCompletion(token);
                        },
                        [] {
                            QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent(
                                "creditcard02011");
                        });
                    // The success page below is for a reply without this notice.
                    return;
                }
                auto success = ViewController::make<QVTradeResultSuccessViewController>();
                success->setCompleteArray(parser->descriptionList());
                success->setTradeResultType(QVTradeResultTypeRepaymentNow);
                // With swipe-back off, the user cannot slide from the success page back to the
                // form just paid from.
                QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
                if (auto nav = self.navigationController()) nav->pushViewController(success, true);
            },
            QVCreditCardMoneyFailure(
                &Page::loadCreditCardRepayInfo, [](Page& self, const QVRequestError& error) {
                    // A refusal gets a toast and a reload; other codes that reach this block get
                    // the general error display.
                    if (error.code() != KQVErrorCodeCreditCardRepayRefused) {
                        QVCreditCardShowRequestError(self, error);
                        return;
                    }
                    self.showTextToastView(error.messageForError(),
                                           KQVCreditCardRepaymentReloadDelay, nullptr);
                    // The same delay as the toast's, so that the reload's indicator, which shares
                    // the toast, does not cut the message short. The page may be gone by then,
                    // hence the weak pointer.
                    platform::RunLoop::main().postDelayed(KQVCreditCardRepaymentReloadDelay,
                                                          [weak = self.weakSelf()] {
                                                              if (auto page = weak.lock())
                                                                  page->loadCreditCardRepayInfo();
                                                          });
                })));
}

// First of three steps: this dialog, the password, then loadCancelReservationRequest. Turning back
// in the dialog changes nothing.
void QVCreditCardRepaymentViewController::handleCancelReservation() {
    auto weak = weakSelf();
    showDialogViewWithController(
        shared_from_this(), "提示", reserveItem_ ? reserveItem_->cancelReserveDesc : std::string(),
        platform::ui::TextAlignment::Left, "取消还款", "返回",
        [weak] {
            if (auto self = weak.lock())
                self->showPaymentPassword(KQVCreditCardRepaymentCancelCheckType);
        },
        nullptr);
}

void QVCreditCardRepaymentViewController::loadCancelReservationRequest(
    const std::string& payToken) {
    showLoadingAnimation();
    using Page = QVCreditCardRepaymentViewController;
    QVCreditCardRepaymentCancelReservationRequest::initWithCreditCardId(creditCardId_, payToken)
        ->startRequestWithCompletionBlock(QVCreditCardPageReply(
            *this,
            [](Page& self, const std::optional<nlohmann::json>& data) {
                // Nothing is read back from this parser; reaching the block already counts as
                // success.
                QVBaseParser::jsonParserWithSelfClass()->setDataDictionary(data);
                // The reload's loading indicator shares the toast: the message follows it.
                self.toastAfterLoad_ = "取消成功";
                self.loadCreditCardRepayInfo();
                // Logged out, the load above returned at once and will not show the message, so it
                // is shown and cleared here.
                if (!QVUserAccount::sharedUserAccount().isLoginned()) {
                    self.showTextToastView(self.toastAfterLoad_);
                    self.toastAfterLoad_.clear();
                }
            },
            QVCreditCardMoneyFailure(
                &Page::loadCreditCardRepayInfo, [](Page& self, const QVRequestError& error) {
                    if (error.code() != KQVErrorCodeCreditCardReserveCancelRefused) {
                        QVCreditCardShowRequestError(self, error);
                        return;
                    }
                    // The dialog has a single button, and the state loads again once the user has
                    // tapped it.
                    self.showDialogViewWithController(
                        self.shared_from_this(), "提示", error.messageForError(),
                        platform::ui::TextAlignment::Left, "我知道了", std::nullopt,
                        [weak = self.weakSelf()] {
                            if (auto page = weak.lock()) page->loadCreditCardRepayInfo();
                        },
                        nullptr);
                })));
}

// ---- Paid-off mark

void QVCreditCardRepaymentViewController::handleMarkStatusButtonEvent() {
    endEditing();
    // The event goes by the status before the switch, so it has to come ahead of the flip.
    if (paidOffStatus_ == 1)
        QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03009");
    else if (paidOffStatus_ == 2)
        QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03010");
    // Swaps 1 and 2 and leaves other values alone, so applying it twice gives the old value back.
    // The new status is stored before the reply: from 1 the request carries 2, and a failure flips
    // it to 1 again.
    const auto flip = [](std::int64_t v) { return v == 1 ? 2 : (v == 2 ? 1 : v); };
    paidOffStatus_ = flip(paidOffStatus_);
    using Page = QVCreditCardRepaymentViewController;
    showLoadingAnimation();
    QVCreditCardBillMarkStatusRequest::initWithCreditCardId(
        creditCardId_, static_cast<std::int32_t>(paidOffStatus_))
        ->startRequestWithCompletionBlock(QVCreditCardPageReply(
            *this,
            [](Page& self, const std::optional<nlohmann::json>& data) {
                auto parser = QVCreditCardBillMarkStatusParser::jsonParserWithSelfClass();
                parser->setDataDictionary(data);
                // The reply's bill is put into the existing rows in place of a full load. Without
                // a bill the table is just redrawn.
                if (auto bill = parser->billInfoItem()) {
                    auto& items = self.itemList();
                    bool cardDone = false;
                    for (std::size_t i = 0; i < items.size(); ++i) {
                        auto entry =
                            std::static_pointer_cast<QVCreditCardRepaymentRowEntry>(items[i]);
                        // The card's record holds a bill of its own, so it has to get the new one
                        // too, or the two rows would disagree.
                        if (!cardDone && entry->kind == Kind::CardInfo) {
                            if (auto card =
                                    std::static_pointer_cast<QVCreditCardRepaymentCardInfoItem>(
                                        entry->record))
                                card->billInfoItem = bill;
                            cardDone = true;
                        } else if (entry->kind == Kind::Bill) {
                            auto old = std::static_pointer_cast<QVCreditCardRepaymentBillInfoItem>(
                                entry->record);
                            // Worked out before the record is replaced, as it needs the old bill's
                            // type. It also checks that the next row really is a gap, so that the
                            // erase below does not take out another row.
                            const bool hadSpacer =
                                old && old->billType == QVCreditCardRepaymentBillTypeUnchecked &&
                                i + 1 < items.size() &&
                                std::static_pointer_cast<QVCreditCardRepaymentRowEntry>(
                                    items[i + 1])
                                        ->kind == Kind::Spacer;
                            entry->record = bill;
                            const bool wantsSpacer =
                                bill->billType == QVCreditCardRepaymentBillTypeUnchecked;
                            // Keeps the gap in step with the bill: Bill, Spacer, Assets becomes
                            // Bill, Assets when the bill is no longer unchecked, and in the
                            // opposite case a gap goes in at i + 1.
                            if (hadSpacer && !wantsSpacer)
                                items.erase(items.begin() + static_cast<long>(i) + 1);
                            else if (!hadSpacer && wantsSpacer)
                                items.insert(items.begin() + static_cast<long>(i) + 1,
                                             repayRow(Kind::Spacer));
                            // handleRepayInfo puts the card row before the bill row, so both are
                            // done by now. Leaving here also ends the walk once the list may have
                            // changed length.
                            break;
                        }
                    }
                }
                self.tableView()->reloadData();
            },
            [flip](Page& self, const QVRequestError& error) {
                // Undone before the failure handling, which is given the load method: a freshly
                // loaded status must not be flipped afterwards.
                self.paidOffStatus_ = flip(self.paidOffStatus_);
                QVCreditCardMoneyFailure (&Page::loadCreditCardRepayInfo)(self, error);
            }));
}

// ---- Other pages

void QVCreditCardRepaymentViewController::showCheckBillLayer() {
    // The base page does the work and keeps the model; the constant tells it which page the usage
    // events belong to.
    showCheckBill(QVCreditCardBillCheckBuriedPointTypeRepayment);
}

void QVCreditCardRepaymentViewController::handleManageEvent(QVSender) {
    QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02001");
    auto page = ViewController::make<QVCreditCardManageViewController>();
    // The card id is the one thing handed over. Without a navigation controller the new page is
    // simply dropped.
    page->setCreditCardId(creditCardId_);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// Reached from the failed-booking row and from the reservation row. What is booked there shows on
// return through the load in viewWillAppear.
void QVCreditCardRepaymentViewController::showReserveViewController() {
    auto page = ViewController::make<QVCreditCardReserveRepaymentViewController>();
    page->setCreditCardId(creditCardId_);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
