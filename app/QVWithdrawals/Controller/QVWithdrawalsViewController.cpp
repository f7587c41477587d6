/*
 * Takes a withdrawal from the form through checking and confirming to its result page. Each
 * appearance reloads the account's limits and rebuilds five rows; typing then drives the warning
 * row and the submit button through one shared update. Submitting runs the local rules, a server
 * check, an optional notice and a confirmation by biometrics or payment password, and both
 * confirmations meet in netWithdrawalsBuilder. The amount is never stored: the steps read it from
 * the text field of the head cell, so that cell must have been served first. Asynchronous
 * callbacks hold the page weakly and do nothing once it is gone.
 */
#include "QVWithdrawals/Controller/QVWithdrawalsViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVCommonUI/QVCommonCell/QVCommonTipsCell.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "QVWithdrawals/Model/QVWithdrawalAmountRules.h"
#include "QVWithdrawals/View/QVWithdrawalsCells.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

namespace {

// The module name passed with the page-shown and submit events; the other events here go through a
// call that takes only the event id.
constexpr char kRedeemModule[] = "redeem";
// The pop-up follows the biometric prompt's fallback after this delay.
constexpr double kPasswordAfterBiometricsDelay = 0.1;

// The plain row kind of an item, or 0.
std::uint64_t withdrawalUITypeOf(const std::shared_ptr<void>& item,
                                 const std::vector<std::shared_ptr<nlohmann::json>>& plainRows) {
    // List items are untyped pointers, so a row is recognised by identity and only then read as
    // JSON. Items of other types are never dereferenced; they yield 0, which the switches send to
    // their default.
    for (const auto& row : plainRows) {
        if (row.get() == item.get())
            return row->value(KQVWithdrawalUIType, static_cast<std::uint64_t>(0));
    }
    return 0;
}

}  // namespace

// Makes a new object per call, which matters because rows are told apart by address and not by
// content.
std::shared_ptr<nlohmann::json> QVWithdrawalsViewController::makeUITypeItem(std::uint64_t kind) {
    return std::make_shared<nlohmann::json>(nlohmann::json{{KQVWithdrawalUIType, kind}});
}

// Usable only while a shared_ptr owns the page, so not from its constructor or destructor.
std::shared_ptr<QVWithdrawalsViewController> QVWithdrawalsViewController::self() {
    return std::static_pointer_cast<QVWithdrawalsViewController>(shared_from_this());
}

// ---- Lifecycle

void QVWithdrawalsViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    // Done before the first reload, since the table's rows are fetched by their reuse identifiers.
    QVRegisterWithdrawalsCellNibs();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    auto table = tableView();
    table->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    table->setTableFooterView(View::make<View>());
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // A tap on the list closes the keyboard; taps still reach the rows.
    std::weak_ptr<QVWithdrawalsViewController> weak = self();
    // The page's table keeps the recogniser, so the handler holds the page weakly to avoid a
    // cycle.
    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto page = weak.lock()) endEditing(*page->view(), true);
    });
    tap->setCancelsTouchesInView(false);
    table->addGestureRecognizer(tap);
}

// Loading here and not in viewDidLoad means that coming back from a pushed page, such as the card
// list, also refreshes the limits and the rows.
void QVWithdrawalsViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    handleLoadWithdrawalsInfoRequestEvent();
    QVBuriedPointTool::buriedPointEvent(kRedeemModule, "redeem000");
}

void QVWithdrawalsViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    endEditing(*view(), true);
}

// Created on first use and then kept for the page's life. As its delegate the page receives the
// pay token in handlePaymentPasswordStringCompletion.
std::shared_ptr<QVPaymentMgr> QVWithdrawalsViewController::paymentMgr() {
    if (!paymentMgr_) {
        paymentMgr_ = std::make_shared<QVPaymentMgr>();
        paymentMgr_->setDelegate(std::static_pointer_cast<QVPaymentManagerDelegate>(self()));
    }
    return paymentMgr_;
}

// Empty until the table has served the head cell, which is where inputTextField_ gets set.
std::string QVWithdrawalsViewController::amountText() const {
    return inputTextField_ ? inputTextField_->text() : std::string();
}

// ---- Loading

void QVWithdrawalsViewController::handleLoadWithdrawalsInfoRequestEvent() {
    // Shown before the request starts and hidden first thing in the reply, on success and failure
    // alike, so no path leaves the animation running.
    showLoadingAnimation();
    std::weak_ptr<QVWithdrawalsViewController> weak = self();
    std::make_shared<QVLoadWithdrawalsRequest>()->startRequestWithCompletionBlock(
        [weak](bool failed, std::shared_ptr<QVBaseResponse> response,
               std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            page->hiddenLoadingAnimation();
            if (!failed) {
                page->handleLoadWithdrawalsEvent(response ? response->data() : std::nullopt);
                return;
            }
            const QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
            // The server's own code goes first; the error's code is used only when there is no
            // response.
            const long code = response ? static_cast<long>(response->error()) : e.code();
            // A session ended by the server gets no failure display from this page. Network errors
            // skip the test, as their codes are not the server's.
            if (!e.isNetError() && QVPortMgr::isKickedOffline(code)) return;
            // The form on show stays, a toast says why; an empty page gets the network view.
            page->showLoadFailure(!page->itemList().empty(), e, [weak] {
                if (auto again = weak.lock()) again->handleLoadWithdrawalsInfoRequestEvent();
            });
        });
}

void QVWithdrawalsViewController::handleLoadWithdrawalsEvent(
    const std::optional<nlohmann::json>& data) {
    // Removes what an earlier failed load left on the page before the rows are shown.
    hideLoadFailure();
    auto parser = QVWithdrawalsParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    withdrawalInfoItem_ = parser->withdrawalInfoItem();
    // Without an info item the account keeps the name it had.
    if (withdrawalInfoItem_)
        QVUserAccount::sharedUserAccount().setEncodeName(withdrawalInfoItem_->encodeName);
    // These two rows have no data of their own. The same objects must go into the list below,
    // because withdrawalUITypeOf finds them by address.
    plainRows_ = {makeUITypeItem(KQVWithdrawalUITypeWarning),
                  makeUITypeItem(KQVWithdrawalUITypeButton)};
    QVItemList items;
    // The order of these calls is the order on screen: head, operation, warning, button, rules.
    // The warning row thus sits directly above the button it explains.
    items.push_back(parser->withdrawalNormalHeadItem());
    items.push_back(parser->withdrawalOperationItem());
    items.push_back(plainRows_[0]);
    items.push_back(plainRows_[1]);
    items.push_back(parser->withdrawalRuleItem());
    // The table methods compare list entries with these members by pointer, so they have to be the
    // very objects pushed above.
    headItem_ = parser->withdrawalNormalHeadItem();
    operationItem_ = parser->withdrawalOperationItem();
    ruleItem_ = parser->withdrawalRuleItem();
    setItemList(std::move(items));
    tableView()->reloadData();
    // Comes after the reload because it measures the field and the button of the newly served
    // cells.
    keepFormAboveKeyboard();
}

// Widens the distance the keyboard keeps from the amount field until the submit button fits into
// it, so the user can submit without closing the keyboard.
void QVWithdrawalsViewController::keepFormAboveKeyboard() {
    auto table = tableView();
    if (!table) return;
    // Forces the pending reload to lay out now; that is what serves the cells and sets the field
    // and button read next.
    table->layoutIfNeeded();
    auto field = inputTextField_;
    auto button = withdrawalButton_;
    // The members may still point into a cell that has left the table, for example after a reload;
    // its position would mean nothing here.
    if (!field || !button || !field->isDescendantOfView(table.get()) ||
        !button->isDescendantOfView(table.get()))
        return;
    // Both rectangles are brought into the table's coordinates, since the two views sit in
    // different cells.
    const Rect fieldRect = field->convertRectToView(field->bounds(), table.get());
    const Rect buttonRect = button->convertRectToView(button->bounds(), table.get());
    const double gap = KeyboardAvoidance::kDefaultKeyboardDistanceFromTextField;
    // With the field ending at 100 and the button at 260, the distance is 160 plus the default
    // gap. If the button ended above the field, max would keep the default.
    field->setKeyboardDistanceFromTextField(
        std::max(gap, buttonRect.maxY() - fieldRect.maxY() + gap));
}

// ---- Table

long QVWithdrawalsViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList().size());
}

// Tests the rows in the same way as tableView_cellForRowAtIndexPath; a new kind of row has to be
// added to both or it gets no height or no cell.
double QVWithdrawalsViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                      const IndexPath& indexPath) {
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= itemList().size()) return 0;
    const auto& item = itemList()[index];
    if (item == headItem_) return QVWithDrawalsNormalHeadCell::cellHeight();
    if (item == operationItem_) return QVWithdrawalOperationCell::cellHeight(operationItem_);
    if (item == ruleItem_) return QVCommonTipsCell::cellHeight(ruleItem_->tips);
    switch (withdrawalUITypeOf(item, plainRows_)) {
        case KQVWithdrawalUITypeModeTip:
            return kModeTipRowHeight;
        case KQVWithdrawalUITypeWarning:
            return kWarningRowHeight;
        case KQVWithdrawalUITypeButton:
            return QVWithdrawalsBtnCell::cellHeight();
        default:
            return 0;
    }
}

std::shared_ptr<TableViewCell> QVWithdrawalsViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= itemList().size()) return nullptr;
    const auto& item = itemList()[index];
    auto table = this->tableView();
    std::weak_ptr<QVWithdrawalsViewController> weak = self();

    if (item == headItem_) {
        auto cell = std::dynamic_pointer_cast<QVWithDrawalsNormalHeadCell>(
            QVBaseUICommon::cellFromIdentifier(QVWithDrawalsNormalHeadCell::kReuseIdentifier,
                                               table));
        if (!cell) return nullptr;
        cell->isFromChangeCard = isFromChangeCard_;
        cell->setWithdrawalNormalHeadItem(headItem_);
        // Refreshed each time the head cell is served, so amountText reads the field on show.
        inputTextField_ = cell->inputTextField;
        std::weak_ptr<QVWithDrawalsNormalHeadCell> weakCell = cell;
        // The cell stores this block, so it refers to itself and to the page weakly; a strong
        // reference to the cell would keep it alive for good.
        cell->normalHeadCellTextFieldValueChangedBlock =
            [weak, weakCell](const std::shared_ptr<QVTextField>& field) {
                auto page = weak.lock();
                if (page && weakCell.lock()) page->handleInputTextFieldValueChanged(field);
            };
        return cell;
    }
    if (item == operationItem_) {
        auto cell = std::dynamic_pointer_cast<QVWithdrawalOperationCell>(
            QVBaseUICommon::cellFromIdentifier(QVWithdrawalOperationCell::kReuseIdentifier, table));
        if (!cell) return nullptr;
        cell->setWithdrawalOperationItem(operationItem_);
        // Copied, so the block needs neither the page nor the item when the tap comes.
        const std::string link = operationItem_->operationLinkUrl;
        cell->withdrawalOperationBlock = [link] {
            QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem010");
            QVBaseUICommon::showWebViewControllerWithUrl(link);
        };
        return cell;
    }
    if (item == ruleItem_) {
        auto cell = std::dynamic_pointer_cast<QVCommonTipsCell>(
            QVBaseUICommon::cellFromIdentifier(QVCommonTipsCell::kReuseIdentifier, table));
        if (!cell) return nullptr;
        cell->tipsLabel->setText(ruleItem_->tips);
        return cell;
    }
    switch (withdrawalUITypeOf(item, plainRows_)) {
        case KQVWithdrawalUITypeModeTip:
            return QVBaseUICommon::cellFromIdentifier(QVWithdrawalModeTipCell::kReuseIdentifier,
                                                      table);
        case KQVWithdrawalUITypeWarning: {
            auto cell = std::dynamic_pointer_cast<QVWithdrawalsWarningCell>(
                QVBaseUICommon::cellFromIdentifier(QVWithdrawalsWarningCell::kReuseIdentifier,
                                                   table));
            withdrawalWarningCell_ = cell;
            // Until an amount has been judged the row is blank. Only its content is hidden: the
            // row keeps its height, so the button below does not jump when a warning appears.
            if (cell && !warningApplied_) cell->contentView()->setHidden(true);
            return cell;
        }
        case KQVWithdrawalUITypeButton: {
            auto cell = std::dynamic_pointer_cast<QVWithdrawalsBtnCell>(
                QVBaseUICommon::cellFromIdentifier(QVWithdrawalsBtnCell::kReuseIdentifier, table));
            if (!cell) return nullptr;
            cell->withDrawalSubmitButtonBlock = [weak](Control& sender) {
                if (auto page = weak.lock()) page->handleWithdrawalSubmitButtonEvent(&sender);
            };
            cell->linkButtonBlock = [weak] {
                if (auto page = weak.lock()) page->showCreditCardViewController();
            };
            // Kept so that the amount rules can switch it and keepFormAboveKeyboard can measure
            // it.
            withdrawalButton_ = cell->submitButton;
            // The link leads somewhere only for the two jump types.
            const auto jump = withdrawalInfoItem_ ? withdrawalInfoItem_->jumpType : 0;
            // Without account info the type counts as 0 and the link is hidden. These are the same
            // two types showCreditCardViewController acts on.
            cell->linkButton->setHidden(jump != 1 && jump != 2);
            // Has to follow the assignment of withdrawalButton_, which it updates. After a card
            // change the state is worked out at once, without waiting for the user to type.
            if (isFromChangeCard_) updateWarningCellAndSubmitButtonCellStatus(std::nullopt);
            return cell;
        }
        default:
            (void)tableView;
            return nullptr;
    }
}

void QVWithdrawalsViewController::scrollViewWillBeginDragging(ScrollView&) {
    endEditing(*view(), true);
}

// ---- Amount rules

void QVWithdrawalsViewController::handleInputTextFieldValueChanged(
    const std::shared_ptr<QVTextField>& textField) {
    if (!textField) return;
    // An empty field uses the size meant for its placeholder, a filled one the size for typed
    // digits. This needs no account info, so it comes before that check.
    textField->setFont(Font::systemFont(textField->text().empty()
                                            ? kQVWithdrawalAmountFontSize
                                            : kQVWithdrawalAmountTypedFontSize));
    if (!withdrawalInfoItem_) return;
    updateWarningCellAndSubmitButtonCellStatus(
        QVWithdrawalAmountRules::liveWarning(*withdrawalInfoItem_, textField->text()));
}

// The one place where the warning row and the submit button change after an edit, a local refusal
// or a server refusal, which keeps the two in step. No warning and an empty warning are treated
// alike.
void QVWithdrawalsViewController::updateWarningCellAndSubmitButtonCellStatus(
    const std::optional<std::string>& warning) {
    const std::string w = warning.value_or("");
    const bool enabled = QVWithdrawalAmountRules::submitEnabled(w, amountText());
    // Set even when there is no warning cell yet, so that one served later is not blanked.
    warningApplied_ = true;
    if (withdrawalWarningCell_) {
        // Warning and button are opposites: the text shows exactly while the button is off. It is
        // rewritten only when shown, so a hidden row may hold an old text.
        withdrawalWarningCell_->contentView()->setHidden(enabled);
        if (!enabled && withdrawalInfoItem_)
            withdrawalWarningCell_->warningLabel->setText(
                QVWithdrawalAmountRules::warningRowText(*withdrawalInfoItem_, w));
    }
    if (withdrawalButton_) withdrawalButton_->setEnabled(enabled);
}

void QVWithdrawalsViewController::handleWithdrawalSubmitButtonEvent(Control*) {
    QVBuriedPointTool::buriedPointEvent(kRedeemModule, "redeem001");
    if (!withdrawalInfoItem_) return;
    // Read once, so that both rule checks below judge the same text.
    const std::string amount = amountText();
    const auto check = QVWithdrawalAmountRules::submitCheck(*withdrawalInfoItem_, amount);
    // Comes first because no withdrawal can be confirmed without a payment password; neither the
    // warning nor the server is consulted before one is set.
    if (check.needsPaymentPassword) {
        handleShowSettingPayPasswordViewEvent();
        return;
    }
    if (QVWithdrawalAmountRules::submitEnabled(check.warning, amount)) {
        endEditing(*view(), true);
        handleCashSubmitRequestEvent();
        return;
    }
    // The local rules refused the amount: nothing is sent, and the reason goes to the warning row.
    updateWarningCellAndSubmitButtonCellStatus(check.warning);
}

// ---- Verifying

void QVWithdrawalsViewController::handleCashSubmitRequestEvent() {
    // Has the server judge the amount before the user is asked to confirm. The withdrawal itself
    // is sent later, by netWithdrawalsBuilder, with a pay token.
    showLoadingAnimation();
    std::weak_ptr<QVWithdrawalsViewController> weak = self();
    QVCashSubmitRequest::initWithCashAmount(QVWithdrawalAmountRules::textToSend(amountText()))
        ->startRequestWithCompletionBlock([weak](bool failed,
                                                 std::shared_ptr<QVBaseResponse> response,
                                                 std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            page->hiddenLoadingAnimation();
            if (!failed) {
                page->handleCheckWithdrawalsEvent(response ? response->data() : std::nullopt);
                return;
            }
            const QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
            // A network failure says nothing about the amount, so it gets a toast and the submit
            // button stays as it was for another try.
            if (e.isNetError()) {
                page->showTextToastView(e.messageForError());
                return;
            }
            const long code = response ? static_cast<long>(response->error()) : e.code();
            if (QVPortMgr::isKickedOffline(code)) return;
            // A refusal by the server is shown in the same row as the local warnings and goes
            // through the same rule for the button.
            page->updateWarningCellAndSubmitButtonCellStatus(e.messageForError());
        });
}

void QVWithdrawalsViewController::handleCheckWithdrawalsEvent(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCashSubmitParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto tips = parser->turnOutTipsItem();
    // Only type 1 stops for the notice; without tips, or with another type, confirmation starts
    // directly.
    if (tips && tips->turnOutTipsShowType == 1) {
        auto item = std::make_shared<QVWithdrawalTurnOutTipsItem>();
        item->turnOutTipsDescription = tips->turnOutTipsDescription;
        handleCheckWithdrawalsRestrictiongTypeEvent(item);
        return;
    }
    handleWithdrawalPaymentActionEvent();
}

void QVWithdrawalsViewController::handleCheckWithdrawalsRestrictiongTypeEvent(
    const std::shared_ptr<QVWithdrawalTurnOutTipsItem>& tipsItem) {
    QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem007");
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(std::string(kTipsDialogTitle),
                            tipsItem ? tipsItem->turnOutTipsDescription : std::string());
    dialog->setOKButtonTitle(std::string(kTipsDialogOK), std::string(kTipsDialogCancel));
    std::weak_ptr<QVWithdrawalsViewController> weak = self();
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    // The dialog owns its blocks, hence the weak references. The locked copy keeps it alive until
    // hidden() has run, even though the payment step starts before that.
    dialog->setOkButtonBlock([weak, weakDialog](QVSender) {
        auto page = weak.lock();
        auto shown = weakDialog.lock();
        if (!page || !shown) return;
        QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem009");
        page->handleWithdrawalPaymentActionEvent();
        shown->hidden();
    });
    // Cancelling ends the attempt with nothing to undo: so far the amount has been checked, and no
    // pay token has been requested.
    dialog->setCancelButtonBlock([weakDialog](QVSender) {
        auto shown = weakDialog.lock();
        if (!shown) return;
        QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem008");
        shown->hidden();
    });
    dialog->showInViewController(self());
}

// ---- Confirming

void QVWithdrawalsViewController::handleWithdrawalPaymentActionEvent() {
    // Devices or users without biometric payment go straight to the password pop-up.
    if (!QVTouchID::touchIDPaymentAvailable()) {
        showPayPasswordViewController();
        return;
    }
    std::weak_ptr<QVWithdrawalsViewController> weak = self();
    QVTouchID::sharedInstance().handleTouchIDEvent(
        QVTouchIDActionTypePayment, QVCheckPaymentPwdTypeWithdrawal,
        [weak](bool success, QVTouchIDFailureType failureType,
               const std::optional<std::string>& result) {
            // The biometric result serves as the pay token; the 1 tells the server how it was
            // obtained, where the password path sends 0.
            if (success) {
                if (auto page = weak.lock()) page->netWithdrawalsBuilder(result, 1);
                return;
            }
            // Asking for the password and having no usable biometrics lead to the same place, so
            // the pop-up opens without another question.
            if (failureType == QVTouchIDFailureTypeUsePassword ||
                failureType == QVTouchIDFailureTypeNotAvailable) {
                platform::RunLoop::main().postDelayed(kPasswordAfterBiometricsDelay, [weak] {
                    if (auto page = weak.lock()) page->showPayPasswordViewController();
                });
                return;
            }
            // After a cancel the password is offered, not forced: the alert lets the user choose
            // it or stop. It is posted to the main loop so that it opens after this callback has
            // returned.
            if (failureType == QVTouchIDFailureTypePasscodeCancel) {
                platform::RunLoop::main().post([weak] {
                    auto page = weak.lock();
                    if (!page) return;
                    std::string title = kBiometricFailFormat;
                    // Replaces the two characters of the placeholder with the device's word for
                    // its biometrics. The format must contain "%@": otherwise find gives npos and
                    // replace throws.
                    title.replace(title.find("%@"), 2, QVTouchID::titleWord());
                    QVAlertViewMgr::showAlertView(
                        page, title, "", kUsePasswordButton,
                        [weak] {
                            if (auto p = weak.lock()) p->showPayPasswordViewController();
                        },
                        kCancelButton, [] {});
                });
            }
            // Any other failure: the biometric module has told the user.
        });
}

void QVWithdrawalsViewController::showPayPasswordViewController() {
    auto popup = ViewController::make<QVPayPasswordViewController>();
    popup->setActionType(kPasswordActionText);
    // Shows the amount in currency form, read from the field now; the request later reads the same
    // field through textToSend.
    popup->setAmountText(QVWithdrawalAmountRules::currencyText(amountText()) + "元");
    popup->setFeeDescription(withdrawalInfoItem_ ? withdrawalInfoItem_->feeDescription : "");
    popup->setCheckPaymentPwdType(QVCheckPaymentPwdTypeWithdrawal);
    std::weak_ptr<QVWithdrawalsViewController> weak = self();
    std::weak_ptr<QVPayPasswordViewController> weakPopup = popup;
    // The pop-up only reports the outcome of the check. The payment manager interprets it and, as
    // the page is its delegate, hands back a pay token that leads to netWithdrawalsBuilder.
    popup->setPayPasswordCheckCallBackBlock([weak, weakPopup](QVPayPasswordCheckResultType type,
                                                              const std::any& context) {
        auto page = weak.lock();
        auto shown = weakPopup.lock();
        if (!page || !shown) return;
        page->paymentMgr()->handlePaymentPasswordCheckCallBackEvent(shown, type, context, nullptr);
    });
    popup->showInViewController(self());
}

void QVWithdrawalsViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    // The 0 marks a token obtained with the payment password, as opposed to 1 for biometrics.
    netWithdrawalsBuilder(payToken, 0);
}

// Offers to set a payment password, starting with a message verification. The withdrawal is not
// resumed from here; the user submits again afterwards.
void QVWithdrawalsViewController::handleShowSettingPayPasswordViewEvent() {
    std::weak_ptr<QVWithdrawalsViewController> weak = self();
    QVAlertViewMgr::showAlertView(
        self(), QVPaymentMgr::kSetPasswordAlertTitle, QVPaymentMgr::kSetPasswordAlertMessage,
        QVPaymentMgr::kSetPasswordButtonTitle,
        [weak] {
            auto page = weak.lock();
            if (!page) return;
            endEditing(*page->view(), true);
            page->paymentMgr()->handleSetPasswordMessageVerification(
                page, QVPaymentMgr::kSetPasswordSmsRequestType);
        },
        QVPaymentMgr::kCancelButtonTitle, [] {});
}

// ---- Submitting

void QVWithdrawalsViewController::netWithdrawalsBuilder(const std::optional<std::string>& payToken,
                                                        std::int64_t passwordType) {
    // Both confirmations end here. The amount is read from the field once more, so the text has to
    // stay unchanged between the confirmation and this call, or a different sum would be sent than
    // the one confirmed.
    showLoadingAnimation();
    std::weak_ptr<QVWithdrawalsViewController> weak = self();
    QVPayActionRequest::initWithPayToken(
        payToken, QVWithdrawalAmountRules::textToSend(amountText()), passwordType)
        ->startRequestWithCompletionBlock([weak](bool, std::shared_ptr<QVBaseResponse> response,
                                                 std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            page->hiddenLoadingAnimation();
            page->handleCashToAccountEvent(response, error);
        });
}

void QVWithdrawalsViewController::handleCashToAccountEvent(
    const std::shared_ptr<QVBaseResponse>& response, const std::optional<QVRequestError>& error) {
    // Parsed before the outcome is known, since a refusal can carry result rows too.
    auto parser = QVPayActionParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    if (response && response->isSuccess()) {
        handleWithdrawalSuccessResult(parser);
        return;
    }
    const QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
    // The money may have left: say so, and show the balance the server now holds before the
    // page takes another withdrawal.
    if (!response || QVTradeOutcomeUnknown::isUnknown(e)) {
        std::weak_ptr<QVWithdrawalsViewController> weak = self();
        QVTradeOutcomeUnknown::show(self(), [weak] {
            if (auto page = weak.lock()) page->handleLoadWithdrawalsInfoRequestEvent();
        });
        return;
    }
    const long code = response ? static_cast<long>(response->error()) : e.code();
    if (QVPortMgr::isKickedOffline(code)) return;
    // A refusal with rows gets the failure page; a missing or null first row falls back to a
    // toast.
    const auto& rows = parser->handleResultItemList();
    if (rows.empty() || !rows.front()) {
        // Nothing to show on the failure page: the user still learns the withdrawal failed.
        const std::string message = e.messageForError();
        // Even an error without a message produces a visible text, so the refusal does not pass in
        // silence.
        showTextToastView(message.empty() ? kRefusedWithoutReasonText : message);
        return;
    }
    auto fail = ViewController::make<QVTradeResultFailViewController>();
    // The failure page takes just the first row's title; further rows are not used.
    fail->setTitleText(rows.front()->title);
    if (auto nav = navigationController()) nav->pushViewController(fail, true);
}

void QVWithdrawalsViewController::handleWithdrawalSuccessResult(
    const std::shared_ptr<QVPayActionParser>& parser) {
    if (!parser) return;
    // A copy of the list, because a row may be added to it below.
    auto rows = parser->handleResultItemList();
    if (rows.empty()) {
        // The money moved; a reply without rows still ends on the success page.
        auto row = std::make_shared<QVAddRateHandleResultItem>();
        row->title = kAcceptedRowTitle;
        row->iconType = 1;
        row->titleColorType = 1;
        rows.push_back(row);
        // The row was made here and not by the parser, so its cell type is assigned here, once the
        // row is in the list.
        QVSetResultItemCellTypes(rows);
    }
    // Counts a tip only on devices with biometrics where biometric payment was never set up; users
    // who have had it on are left out.
    if (QVTouchID::deviceSupportTouchID() && !QVTouchID::touchIDPaymentEverSetSuccess())
        QVTouchID::addTouchIDPaymentTipNumber();
    auto success = ViewController::make<QVTradeResultSuccessViewController>();
    // Everything is handed over before the push, so the page has its rows, questionnaire and
    // remark data when its view loads.
    success->setCompleteArray(rows);
    success->setTradeResultType(QVTradeResultTypeWithdrawal);
    success->setWithdrawalResultItem(parser->withdrawalResultItem());
    success->setWithdrawalRemarkItem(parser->withdrawalRemarkItem());
    // Stops the edge swipe, which would otherwise lead from the result back to the form just
    // submitted. Nothing in this class turns it on again.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    if (auto nav = navigationController()) nav->pushViewController(success, true);
}

// ---- Credit-card link

void QVWithdrawalsViewController::showCreditCardViewController() {
    // Type 1 opens a web page, type 2 the app's own card list, and other values do nothing, in
    // line with the link being hidden for them.
    if (!withdrawalInfoItem_) return;
    if (withdrawalInfoItem_->jumpType == 1) {
        QVBaseUICommon::showWebViewControllerWithUrl(withdrawalInfoItem_->linkUrl.value_or(""));
    } else if (withdrawalInfoItem_->jumpType == 2) {
        // Given true: its back returns here.
        auto list = QVAppRoutes::makeScreen(KQVCreditCardListViewControllerName, true);
        // makeScreen works by name and may return nothing; in that case, or without a navigation
        // controller, the tap has no effect.
        if (list && navigationController()) navigationController()->pushViewController(list, true);
    }
}
