/*
 * Runs the page on which a card repayment is booked for a later day. Each appearance loads the
 * card's data, which becomes a list of typed rows plus the fields the cells read. The amount lives
 * in the text field of a kept cell and the day in a string; together with the agreement box and
 * the warning row they decide whether the submit button is enabled. Submitting asks for the
 * payment password, sends the booking with the token it yields and pushes a result screen. A
 * second path flips the paid-off mark and patches the rows in place.
 */
#include "QVCreditCardPayment/Controller/CreditCardReserveRepayment/QVCreditCardReserveRepaymentViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVDatePickerViewController.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillCheckMgr.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageReply.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/CreditCardRepay/QVCreditCardRepayRequests.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/ReserveRepayment/QVCreditCardReserveRepaymentRequests.h"
#include "QVCreditCardPayment/View/ReserveRepayment/QVCreditCardReserveRepaymentCells.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCardInfoCell.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCells.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

namespace {

using RKind = QVCreditCardReserveRowKind;
using platform::ui::ViewController;

// One table row. The record has lost its type, so the kind alone tells what to cast it to: the
// card item for CardInfo, the bill item for Bill and the auto-reserve item for AutoSwitch. The
// other kinds carry null. A wrong pairing would compile and then read the object as the wrong
// type.
struct ReserveRowEntry {
    RKind kind;
    std::shared_ptr<void> record;
};

std::shared_ptr<ReserveRowEntry> reserveRow(RKind kind, std::shared_ptr<void> record = nullptr) {
    return std::make_shared<ReserveRowEntry>(ReserveRowEntry{kind, std::move(record)});
}

}  // namespace

// Blocks stored in cells, the date picker or the network-failure view use this, so that they do
// not keep the page alive. It needs the page to be owned by a shared_ptr already and so cannot be
// used in a constructor.
std::weak_ptr<QVCreditCardReserveRepaymentViewController>
QVCreditCardReserveRepaymentViewController::weakSelf() {
    return std::static_pointer_cast<QVCreditCardReserveRepaymentViewController>(shared_from_this());
}

std::shared_ptr<QVBaseViewController> QVCreditCardReserveRepaymentViewController::hostScreen() {
    return std::static_pointer_cast<QVBaseViewController>(shared_from_this());
}

void QVCreditCardReserveRepaymentViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setUpRepaymentPage(KQVCreditCardPaymentOrderRePaymentTitle, "creditCardReserveTable");
    // While these flags are false, a loaded booking may fill the amount and the day; once the user
    // edits the amount, a reload leaves both alone.
    repaymentChanged_ = false;
    repayDateChanged_ = false;
    platform::NotificationCenter::defaultCenter()
        .addObserver<QVCreditCardReserveRepaymentViewController>(
            std::static_pointer_cast<QVCreditCardReserveRepaymentViewController>(
                shared_from_this()),
            platform::ui::KeyboardDidShowNotification,
            [](QVCreditCardReserveRepaymentViewController& page, const platform::Notification&) {
                page.keepRowsWholeAboveKeyboard();
            });
    // The lift goes with the keys.
    platform::NotificationCenter::defaultCenter()
        .addObserver<QVCreditCardReserveRepaymentViewController>(
            std::static_pointer_cast<QVCreditCardReserveRepaymentViewController>(
                shared_from_this()),
            platform::ui::KeyboardWillHideNotification,
            [](QVCreditCardReserveRepaymentViewController& page, const platform::Notification&) {
                auto table = page.tableView();
                // Keys that went up without moving the table leave the lift at 0, so there is
                // nothing to undo.
                if (!table || page.keyboardLift_ <= 0) return;
                const auto at = table->contentOffset();
                // Stops at 0, because the user may have scrolled towards the top in the meantime:
                // at offset 12 with a lift of 30 the result is 0, not -18.
                table->setContentOffset({at.x, std::max(0.0, at.y - page.keyboardLift_)});
                auto inset = table->contentInset();
                // Takes back only what the lift added, so bottom inset from elsewhere stays.
                inset.bottom -= page.keyboardInset_;
                table->setContentInset(inset);
                page.keyboardLift_ = 0;
                page.keyboardInset_ = 0;
            });
}

// While the amount is typed the keys' top edge must not run through a row (the automatic
// booking's line cut in half on a 414-point phone): a row it cuts comes up whole above the
// keys as long as the amount field stays in sight below the bar; otherwise it stays under
// the keys until they go.
void QVCreditCardReserveRepaymentViewController::keepRowsWholeAboveKeyboard() {
    // Acts only while the amount field has the focus; keys raised for another field move nothing.
    auto table = tableView();
    auto window = view()->window();
    if (!table || !window || !amountCell_ || !amountCell_->amountTextField()->isFirstResponder())
        return;
    const double keysTop =
        platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window).minY();
    // The table, field and row frames are all converted with a null view, which puts them in one
    // coordinate space where they can be compared with the top of the keys.
    const platform::ui::Rect seen = table->convertRectToView(table->bounds(), nullptr);
    const auto field = amountCell_->amountTextField();
    const double fieldTop = field->convertRectToView(field->bounds(), nullptr).minY();
    // With the keys' top at 500, a row from 480 to 530 gives a lift of 30. A row that ends at 500
    // or starts there is not cut and asks for nothing. If the field starts at 200 and the table at
    // 88, the field ends at 170, still in sight, and the lift goes ahead.
    double lift = 0;
    for (const auto& cell : table->visibleCells()) {
        const auto r = cell->convertRectToView(cell->bounds(), nullptr);
        if (r.minY() < keysTop && r.maxY() > keysTop) lift = std::max(lift, r.maxY() - keysTop);
    }
    if (lift <= 0 || fieldTop - lift < seen.minY()) return;
    // Room below the rows for the lift where the page does not reach the keys.
    const double room = table->maxContentOffset().y - table->contentOffset().y;
    // For a lift of 30 with 10 left to scroll, the bottom inset grows by 20. This comes before the
    // offset is set, so that the new offset lies within the scroll range.
    if (lift > room) {
        auto inset = table->contentInset();
        inset.bottom += lift - room;
        keyboardInset_ += lift - room;
        table->setContentInset(inset);
    }
    table->setContentOffset({table->contentOffset().x, table->contentOffset().y + lift});
    // Adds up instead of overwriting, since the keyboard can report itself shown again without
    // hiding in between, and the hide handler has to undo the sum.
    keyboardLift_ += lift;
}

// Loads on every appearance, not just the first, so coming back from a pushed screen shows the
// server's current state.
void QVCreditCardReserveRepaymentViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    loadCreditCardReserveRepaymentInfo();
}

// ---- Loading

void QVCreditCardReserveRepaymentViewController::loadCreditCardReserveRepaymentInfo() {
    // Without a login nothing is requested and the rows stay as they were.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    using Page = QVCreditCardReserveRepaymentViewController;
    showLoadingAnimation();
    QVCreditCardReserveRepaymentInfoRequest::initWithCreditCardId(creditCardId_)
        ->startRequestWithCompletionBlock(QVCreditCardPageReply(
            *this, &Page::handleReserveRepaymentData, [](Page& self, const QVRequestError& error) {
                // Both failure paths lead back to this same load: a network failure through the
                // retry of the bad-network view, other errors through the loader passed along.
                if (error.isNetError())
                    self.showNetWorkBadView();
                else
                    QVCreditCardShowLoadError(self, error,
                                              &Page::loadCreditCardReserveRepaymentInfo);
            }));
}

// Rebuilds the whole row list and then the fields. The shortest list is card, assets, spacer,
// amount, warning, submit, tips: 7 rows. An unchecked bill adds itself and a spacer, and a shown
// auto switch adds a spacer and itself, which makes 11. A null response goes through the parser as
// absent data.
void QVCreditCardReserveRepaymentViewController::handleReserveRepaymentData(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVCreditCardReserveRepaymentInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    auto& items = itemList();
    items.clear();
    items.push_back(reserveRow(RKind::CardInfo, parser->cardInfoItem()));
    // The bill row depends on the bank being supported, not just on a bill being present.
    if (auto bill = parser->billInfoItem(); bill && bill->supportBankStatus == 1) {
        items.push_back(reserveRow(RKind::Bill, bill));
        if (bill->billType == QVCreditCardRepaymentBillTypeUnchecked)
            items.push_back(reserveRow(RKind::Spacer));
    }
    items.push_back(reserveRow(RKind::Assets));
    items.push_back(reserveRow(RKind::Spacer));
    items.push_back(reserveRow(RKind::Amount));
    if (auto autoInfo = parser->autoReserveInfoItem();
        autoInfo && autoInfo->showSwitchStatus == 1) {
        items.push_back(reserveRow(RKind::Spacer));
        items.push_back(reserveRow(RKind::AutoSwitch, autoInfo));
    }
    items.push_back(reserveRow(RKind::Warning));
    items.push_back(reserveRow(RKind::Submit));
    items.push_back(reserveRow(RKind::Tips));
    cardInfoModel_ = parser->cardInfoItem();
    payInfoItem_ = parser->payInfoItem();
    protocolItem_ = parser->protocolInfoItem();
    serverTime_ = response ? response->hostServerTime() : 0;
    // Taken together with the server time: showDatePickerViewController() adds the loop time
    // elapsed since this reading. Setting one without the other would shift the days offered.
    serverTimeReadAt_ = platform::RunLoop::main().now();
    paidOffStatus_ = parser->paidOffStatus();
    repayment_ = parser->repayment();
    repayDate_ = parser->repayDate();
    restrictInfoItem_ = parser->restrictInfoItem();
    // Must stay last, because the cells read the limits, agreement, amount and day stored above.
    tableView()->reloadData();
}

// ---- Rows

std::vector<QVCreditCardReserveRowKind> QVCreditCardReserveRepaymentViewController::rowKinds()
    const {
    std::vector<RKind> kinds;
    // Reads the list through a const_cast and changes nothing. The cast of each entry is
    // unchecked, so only reserveRow() results belong in the list.
    for (const auto& entry :
         const_cast<QVCreditCardReserveRepaymentViewController*>(this)->itemList())
        kinds.push_back(std::static_pointer_cast<ReserveRowEntry>(entry)->kind);
    return kinds;
}

// Besides returning a height, this keeps a running sum that the tips row uses to fill the rest of
// the screen. The sum is right only when the rows are asked for from top to bottom.
double QVCreditCardReserveRepaymentViewController::tableView_heightForRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath& indexPath) {
    auto entry = itemAt<ReserveRowEntry>(static_cast<std::size_t>(indexPath.row));
    if (!entry) return 0;
    double height = 0;
    switch (entry->kind) {
        case RKind::CardInfo:
            // Assigns instead of adding, so that each new pass over the table starts the sum
            // afresh at the first row.
            totalHeight_ = QVCreditCardRepaymentCardInfoCell::cellHeight();
            return totalHeight_;
        case RKind::Bill:
            height = QVCreditCardRepaymentBillRowHeight(
                std::static_pointer_cast<QVCreditCardRepaymentBillInfoItem>(entry->record));
            break;
        case RKind::Spacer:
            height = 10;
            break;
        case RKind::Assets:
            height = QVCreditCardRepaymentCurrentAssetsCell::cellHeight();
            break;
        case RKind::Amount:
            height = QVCreditCardReserveRepaymentAmountCell::cellHeight();
            break;
        case RKind::Warning:
            height = QVCreditCardRepaymentWarningCell::cellHeight();
            break;
        case RKind::Submit:
            height = QVCreditCardRepaymentImmediatelyPayCell::cellHeight();
            break;
        case RKind::AutoSwitch:
            height = QVCreditCardReserveRepaymentAutoSwitchCell::cellHeight();
            break;
        case RKind::Tips: {
            const auto type = QVDeviceInfo::deviceScreenSizeType();
            // These two screen sizes skip the fill and give the tips their own height.
            if (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S)
                return QVCreditCardReserveRepaymentTipsCell::cellHeight();
            // On a 736-point screen with 500 points of rows above, the tips get 736 - 500 - 64 =
            // 172. On the KQVDeviceScreenSizeX type, 812 points with 700 used would leave -10, so
            // the cell's own height is taken instead.
            const double rest = type == KQVDeviceScreenSizeX
                                    ? QVDeviceInfo::screenHeight() - totalHeight_ - 88 - 34
                                    : QVDeviceInfo::screenHeight() - totalHeight_ - 64;
            // Rows taller than the screen leave the tips their own height, never less.
            return std::max(rest, QVCreditCardReserveRepaymentTipsCell::cellHeight());
        }
    }
    // The tips row returns before this line; as the last row it has nothing below that would need
    // its height.
    totalHeight_ += height;
    return height;
}

std::shared_ptr<platform::ui::TableViewCell>
QVCreditCardReserveRepaymentViewController::tableView_cellForRowAtIndexPath(
    platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) {
    auto entry = itemAt<ReserveRowEntry>(static_cast<std::size_t>(indexPath.row));
    if (!entry) return cellForSpace(tableView);
    // The cells belong to the page's own table and store the blocks, so a strong pointer to the
    // page in them would form a cycle.
    auto weak = weakSelf();
    switch (entry->kind) {
        case RKind::CardInfo:
            return cardInfoCellFor(
                tableView,
                std::static_pointer_cast<QVCreditCardRepaymentCardInfoItem>(entry->record), [weak] {
                    auto self = weak.lock();
                    if (!self) return;
                    self->endEditing();
                    self->handleMarkStatusButtonEvent();
                });
        case RKind::Bill: {
            auto cell = QVCreditCardRepaymentBillRowCell(
                tableView,
                std::static_pointer_cast<QVCreditCardRepaymentBillInfoItem>(entry->record), [weak] {
                    auto self = weak.lock();
                    if (!self) return;
                    self->endEditing();
                    self->showCheckBillLayerInViewController();
                });
            // The bill helper may return no cell; a spacer then takes its place, since the table
            // must be given a cell.
            return cell ? cell : cellForSpace(tableView);
        }
        case RKind::Spacer:
            return cellForSpace(tableView);
        case RKind::Assets:
            return currentAssetsCellFor(tableView);
        case RKind::Amount: {
            auto cell = std::dynamic_pointer_cast<QVCreditCardReserveRepaymentAmountCell>(
                tableView.dequeueReusableCellWithIdentifier(
                    QVCreditCardReserveRepaymentAmountCell::kIdentifier));
            // The typed amount exists only in this cell's text field. When the table has no cell
            // to reuse, the kept one is taken before a new one is made, otherwise a reload would
            // lose the text. Wiring is done only for a new cell.
            if (!cell) cell = amountCell_;
            if (!cell) {
                cell = QVCreditCardRepaymentCellFrom<QVCreditCardReserveRepaymentAmountCell>(
                    tableView);
                wireAmountField(cell->amountTextField());
                cell->setDateButtonEventBlock([weak] {
                    auto self = weak.lock();
                    if (!self) return;
                    self->endEditing();
                    self->showDatePickerViewController();
                });
            }
            amountCell_ = cell;
            const QVMoney most = payInfoItem_ ? payInfoItem_->maxRepayAmount : QVMoney();
            cell->amountTextField()->setPlaceholder("每笔最高" +
                                                    QVCreditCardRepaymentMoneyText(most));
            // A booking that already exists shows its amount until the user types; after that the
            // text is the user's.
            if (!repayment_.empty() && !repaymentChanged_)
                cell->amountTextField()->setText(repayment_);
            // The day is filled in only along with a loaded amount. The raw value goes into
            // dateString_, which the submit check and the request use, and the label gets the
            // formatted form.
            if (!repayDate_.empty() && !repayDateChanged_ && !repayment_.empty()) {
                dateString_ = repayDate_;
                cell->dateLabel()->setText(formartDateString(repayDate_));
                cell->dateLabel()->setTextColor(QVColor::colorWithValue(0xFF333333));
            }
            return cell;
        }
        case RKind::Warning: {
            auto cell = QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentWarningCell>(tableView);
            // Kept because the warning is written from outside this method, and its visible state
            // also counts in updateSubmitEnabled().
            warningCell_ = cell;
            // A loaded amount goes through the same check as a typed one, so a booking above
            // today's limit shows its warning at once.
            if (!repayment_.empty() && !repaymentChanged_) updateWarningView();
            return cell;
        }
        case RKind::Submit: {
            auto cell =
                QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentImmediatelyPayCell>(tableView);
            // Stored before updateSubmitEnabled() is called, which returns without doing anything
            // while there is no submit cell.
            submitCell_ = cell;
            cell->immediatelyRepayButton()->setTitle(KQVCreditCardReserveSubmitTitle,
                                                     platform::ui::ControlStateNormal);
            cell->setProtocolItem(protocolItem_);
            updateSubmitEnabled();
            cell->setImmediatelyPaymentButtonEventBlock([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->endEditing();
                QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02017");
                self->showPaymentMgr();
            });
            cell->setUpdatePaymentButtonEventBlock([weak](bool agreed) {
                auto self = weak.lock();
                if (!self) return;
                self->endEditing();
                // Passes the state reported by the block, so the check does not depend on whether
                // the box already shows it.
                self->updateSubmitEnabled(agreed);
            });
            cell->setProtocolLinkButtonEventBlock([weak](const std::string&) {
                auto self = weak.lock();
                if (!self) return;
                QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02016");
                self->endEditing();
                // The link is read at the moment of the tap, so it follows the latest load and not
                // the one that built the cell.
                QVBaseUICommon::showWebViewControllerWithUrl(
                    self->protocolItem_ ? self->protocolItem_->protocolLinkUrl : std::string());
            });
            return cell;
        }
        case RKind::Tips:
            return QVCreditCardRepaymentCellFrom<QVCreditCardReserveRepaymentTipsCell>(tableView);
        case RKind::AutoSwitch:
            return tableView_cellForAutoReserveInfoItem(
                tableView,
                std::static_pointer_cast<QVCreditCardReserveRepaymentAutoReserveInfoItem>(
                    entry->record));
    }
    return cellForSpace(tableView);
}

// ---- Amount and day

std::string QVCreditCardReserveRepaymentViewController::amountText() const {
    return amountCell_ ? amountCell_->amountTextField()->text() : std::string();
}

// An empty field gives no value, which is different from an entered zero. The callers here replace
// a missing value with a default QVMoney.
std::optional<QVMoney> QVCreditCardReserveRepaymentViewController::amount() const {
    const auto text = amountText();
    if (text.empty()) return std::nullopt;
    return QVMoney::parse(text);
}

// Both ends count as in range. The lower one is 100 fen, that is 1.00 yuan: with a maximum of
// 5000.00, the amounts 1.00 and 5000.00 pass while 0.99 and 5000.01 fail.
bool QVCreditCardReserveRepaymentViewController::amountInRange() const {
    const QVMoney value = amount().value_or(QVMoney());
    const QVMoney most = payInfoItem_ ? payInfoItem_->maxRepayAmount : QVMoney();
    return value >= QVMoney::fromFen(100) && value <= most;
}

std::string QVCreditCardReserveRepaymentViewController::dateLabelText() const {
    return amountCell_ ? amountCell_->dateLabel()->text() : std::string();
}

std::string QVCreditCardReserveRepaymentViewController::warningText() const {
    // The icon's hidden state decides whether there is a warning. The label cannot, because it
    // keeps its last text after the warning is cleared.
    if (!warningCell_ || warningCell_->tipsImageView()->isHidden()) return "";
    return warningCell_->tipsLabel()->text();
}

// The button itself holds the state; no separate flag has to be kept in step with it.
bool QVCreditCardReserveRepaymentViewController::isSubmitEnabled() const {
    return submitCell_ && submitCell_->immediatelyRepayButton()->isEnabled();
}

void QVCreditCardReserveRepaymentViewController::textFieldDidBeginEditing(
    platform::ui::TextField&) {
    QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02014");
}

// One edit of the amount also marks the day as changed, so a later load cannot put the booked day
// back beside a new amount.
void QVCreditCardReserveRepaymentViewController::textFieldDidChange(QVSender) {
    repaymentChanged_ = true;
    repayDateChanged_ = true;
    updateWarningView();
}

// Sorts the amount into four cases. With a maximum of 5000.00, an empty field shows no warning but
// disables the button, 0.50 shows the minimum text, 6000 shows the maximum text, and 200 clears
// the warning and goes on to the full submit check.
void QVCreditCardReserveRepaymentViewController::updateWarningView() {
    if (amountText().empty()) {
        showWarningView("");
        if (submitCell_) submitCell_->immediatelyRepayButton()->setEnabled(false);
        return;
    }
    const QVMoney value = amount().value_or(QVMoney());
    const QVMoney most = payInfoItem_ ? payInfoItem_->maxRepayAmount : QVMoney();
    if (value < QVMoney::fromFen(100)) {
        showWarningView("最少还款金额1.00元");
    } else if (value > most) {
        showWarningView("单笔还款不能超过" + QVCreditCardRepaymentMoneyText(most) + "元哦~");
    } else {
        // Has to come before updateSubmitEnabled(), which reads the icon's hidden state and would
        // otherwise still see the old warning.
        showWarningView("");
        updateSubmitEnabled();
    }
}

// A warning disables the button, but clearing one does not enable it, since the box and the day
// may still be missing; that decision stays with updateSubmitEnabled().
void QVCreditCardReserveRepaymentViewController::showWarningView(const std::string& text) {
    if (!warningCell_) {
        // Before the warning row has a cell the text cannot be shown, yet the button must be
        // disabled all the same.
        if (!text.empty() && submitCell_) submitCell_->immediatelyRepayButton()->setEnabled(false);
        return;
    }
    warningCell_->tipsImageView()->setHidden(text.empty());
    warningCell_->tipsLabel()->setHidden(text.empty());
    if (!text.empty()) {
        warningCell_->tipsLabel()->setText(text);
        if (submitCell_) submitCell_->immediatelyRepayButton()->setEnabled(false);
    }
}

// Called without an argument it reads the box on the cell. The button needs the tick, no visible
// warning, an amount in range and a day: 200.00 with the box ticked but no day chosen leaves it
// disabled.
void QVCreditCardReserveRepaymentViewController::updateSubmitEnabled(std::optional<bool> agreed) {
    if (!submitCell_) return;
    const bool ticked = agreed.value_or(submitCell_->checkBoxButton()->isSelected());
    const bool noWarning = !warningCell_ || warningCell_->tipsImageView()->isHidden();
    submitCell_->immediatelyRepayButton()->setEnabled(ticked && noWarning && amountInRange() &&
                                                      !dateString_.empty());
}

std::string QVCreditCardReserveRepaymentViewController::formartDateString(
    const std::string& monthDay) {
    return QVCreditCardReserveDisplayDate(monthDay);
}

void QVCreditCardReserveRepaymentViewController::showDatePickerViewController() {
    QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02015");
    // The picker is made once and kept. Restrictions, selected day and server time are set again
    // at each opening, as a load or a choice may have changed them.
    if (!datePicker_) {
        datePicker_ = ViewController::make<QVDatePickerViewController>();
        datePicker_->setTitleString(KQVCreditCardReserveDatePickerTitle);
        datePicker_->setViewType(1);
        auto weak = weakSelf();
        // The picker reports the raw day first and the display text second, whereas
        // handleOKBlock() takes them the other way round, hence the swap. The page owns the
        // picker, so the block holds the page weakly.
        datePicker_->setCompletionBlock(
            [weak](const std::string& dateString, const std::string& display) {
                if (auto self = weak.lock()) self->handleOKBlock(display, dateString);
            });
    }
    std::shared_ptr<QVDatePickerRestrictInfo> restrict;
    if (restrictInfoItem_)
        restrict = std::make_shared<QVDatePickerRestrictInfo>(
            QVDatePickerRestrictInfo{restrictInfoItem_->restrictText, restrictInfoItem_->startDate,
                                     restrictInfoItem_->endDate});
    datePicker_->setRestrictInfoItem(restrict);
    datePicker_->setOldSelectedString(dateString_);
    // The server's clock went on while the page stayed open (a night away): the days offered
    // follow from its time now.
    const double serverNow = serverTime_ > 0
                                 ? QVDate::dateWithTimeIntervalInMillisecondSince1970(serverTime_) +
                                       (platform::RunLoop::main().now() - serverTimeReadAt_)
                                 : 0;
    // If the load was read at loop time 50 and the picker opens at 3650, the server time is moved
    // on by 3600. Without a loaded server time the picker gets 0.
    datePicker_->setServerTime(serverNow);
    datePicker_->showInViewController(shared_from_this());
}

// The label changes only when there is display text, but the raw day is stored in either case, as
// it is what the booking sends. Choosing the day may be the last condition missing, so the button
// is checked again.
void QVCreditCardReserveRepaymentViewController::handleOKBlock(
    const std::optional<std::string>& displayText, const std::string& dateString) {
    if (displayText && amountCell_) {
        amountCell_->dateLabel()->setText(*displayText);
        amountCell_->dateLabel()->setTextColor(QVColor::colorWithValue(0xFF333333));
    }
    dateString_ = dateString;
    updateSubmitEnabled();
}

// ---- Booking

void QVCreditCardReserveRepaymentViewController::showPaymentMgr() {
    // The item carries the amount only as display text. After the password is accepted,
    // loadSubmitRequest() reads the amount from the field again and converts it to the request's
    // own format.
    auto item = std::make_shared<QVPaymentPasswordItem>();
    const QVMoney value = amount().value_or(QVMoney());
    item->amount = QVCreditCardRepaymentMoneyText(value) + "元";
    item->actionType = "预约还款金额";
    item->checkPaymentPwdType = KQVCreditCardReserveCheckType;
    paymentMgr()->showPasswordInViewController(shared_from_this(), item, 1007);
}

// Where the password step returns to this page; the token goes straight into the booking request.
void QVCreditCardReserveRepaymentViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    loadSubmitRequest(payToken);
}

void QVCreditCardReserveRepaymentViewController::loadSubmitRequest(const std::string& payToken) {
    showLoadingAnimation();
    QVCreditCardReserveRepaymentRequest::initWithReserveMoney(
        QVCreditCardReserveMoneyText(amount().value_or(QVMoney())), dateString_, payToken,
        creditCardId_)
        ->startRequestWithCompletionBlock(QVCreditCardPageReply(
            *this, &QVCreditCardReserveRepaymentViewController::handleReserveSubmitData,
            // A booking the server made shows on the repayment page below, not on this form.
            QVCreditCardMoneyFailure(
                &QVCreditCardReserveRepaymentViewController::loadCreditCardReserveRepaymentInfo,
                true)));
}

// Reached only when the booking succeeded; the parsed lines become the content of the result
// screen.
void QVCreditCardReserveRepaymentViewController::handleReserveSubmitData(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardReserveRepaymentParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    showTradeResultSuccessViewController(parser->descriptionList());
}

void QVCreditCardReserveRepaymentViewController::showTradeResultSuccessViewController(
    const QVAddRateHandleResultItemList& lines) {
    auto success = ViewController::make<QVTradeResultSuccessViewController>();
    // The lines and the result type are set before the push, so the screen has them when it first
    // builds its view.
    success->setCompleteArray(lines);
    success->setTradeResultType(QVTradeResultTypeRepaymentReserved);
    // Turned off before the push, so that a swipe on the result screen does not lead back to the
    // form just submitted.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    if (auto nav = navigationController()) nav->pushViewController(success, true);
}

void QVCreditCardReserveRepaymentViewController::showNetWorkBadView() {
    auto weak = weakSelf();
    showNetworkBadView([weak](bool) {
        if (auto page = weak.lock()) page->loadCreditCardReserveRepaymentInfo();
    });
}

// ---- Paid-off mark and bill import

void QVCreditCardReserveRepaymentViewController::handleMarkStatusButtonEvent() {
    // The flip comes first because the request sends paidOffStatus_ as the wanted new state, not
    // the current one.
    handleMarkStatusChanged();
    loadMarkStatusRequest();
}

void QVCreditCardReserveRepaymentViewController::handleMarkStatusChanged() {
    // Swaps 1 and 2 and leaves other values as they are, so calling it twice restores the start: 1
    // becomes 2 and then 1 again. The failure path depends on this.
    paidOffStatus_ = paidOffStatus_ == 1 ? 2 : (paidOffStatus_ == 2 ? 1 : paidOffStatus_);
}

void QVCreditCardReserveRepaymentViewController::loadMarkStatusRequest() {
    using Page = QVCreditCardReserveRepaymentViewController;
    showLoadingAnimation();
    QVCreditCardBillMarkStatusRequest::initWithCreditCardId(
        creditCardId_, static_cast<std::int32_t>(paidOffStatus_))
        ->startRequestWithCompletionBlock(QVCreditCardPageReply(
            *this, &Page::handleBillMarkStatus, [](Page& self, const QVRequestError& error) {
                // Takes back the flip made before sending. Otherwise the next tap would ask for
                // the state the card already has.
                self.handleMarkStatusChanged();
                QVCreditCardMoneyFailure (&Page::loadCreditCardReserveRepaymentInfo)(self, error);
            }));
}

// Patches the existing rows with the returned bill instead of loading the page again. Without a
// bill in the reply the rows stay as they are. A list that has no bill row does not gain one; only
// the card's bill is replaced.
void QVCreditCardReserveRepaymentViewController::handleBillMarkStatus(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardBillMarkStatusParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    if (auto bill = parser->billInfoItem()) {
        auto& items = itemList();
        bool cardDone = false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto entry = std::static_pointer_cast<ReserveRowEntry>(items[i]);
            if (!cardDone && entry->kind == RKind::CardInfo) {
                if (auto card =
                        std::static_pointer_cast<QVCreditCardRepaymentCardInfoItem>(entry->record))
                    card->billInfoItem = bill;
                cardDone = true;
            } else if (entry->kind == RKind::Bill) {
                // One spacer after a not-imported bill, as a load builds it; never two.
                const bool hadSpacer =
                    i + 1 < items.size() &&
                    std::static_pointer_cast<ReserveRowEntry>(items[i + 1])->kind ==
                        RKind::Spacer &&
                    i + 2 < items.size() &&
                    std::static_pointer_cast<ReserveRowEntry>(items[i + 2])->kind == RKind::Assets;
                // Bill, spacer, assets counts as having the spacer; bill, assets does not. If the
                // bill is no longer unchecked, the first becomes bill, assets; in the opposite
                // case the second gains a spacer at i + 1.
                entry->record = bill;
                const bool wantsSpacer = bill->billType == QVCreditCardRepaymentBillTypeUnchecked;
                if (hadSpacer && !wantsSpacer)
                    items.erase(items.begin() + static_cast<long>(i) + 1);
                else if (!hadSpacer && wantsSpacer)
                    items.insert(items.begin() + static_cast<long>(i) + 1,
                                 reserveRow(RKind::Spacer));
                // The insert or erase above has shifted the rows behind this one. The card row
                // comes before the bill, so both are done and the loop can end.
                break;
            }
        }
    }
    tableView()->reloadData();
}

void QVCreditCardReserveRepaymentViewController::showCheckBillLayerInViewController() {
    showCheckBill(QVCreditCardBillCheckBuriedPointTypeReserve);
}
