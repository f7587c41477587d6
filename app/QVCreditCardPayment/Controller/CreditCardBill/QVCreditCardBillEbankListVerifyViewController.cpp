/*
 * Draws the login form of one online-bank way as three table rows, sends it and follows the import
 * task the server answers with. The table methods build the cells and tie their blocks and edits
 * back to the page, which reads the form straight from the login cell on submit. Control runs from
 * handleSubmitEvent through loadEbankVerifyRequest to handleEbankVerifyRequest, which hands the
 * task's id to polling_; polling_ reports back through the hooks set in viewDidLoad. The way's
 * item must be set before the view loads, since viewDidLoad takes the way's number and the
 * keep-password mark from it.
 */
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillEbankListVerifyViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillInfoViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageReply.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageSetUp.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBill/QVCreditCardBillRequests.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr long kEbankRowInput = 1;
constexpr long kEbankRowWarning = 2;
constexpr long kEbankRowSubmit = 3;
// The order of this array is the order on screen: row 0 is the input row, row 2 the submit row.
// The table methods look the kind up here, and their default branch stands for submit, so a new
// kind needs its own case in both switches.
constexpr long kEbankRows[] = {kEbankRowInput, kEbankRowWarning, kEbankRowSubmit};

// Takes out plain spaces wherever they stand, so "6222 0212 34" becomes "6222021234"; tabs and
// other white space stay.
std::string ebankWithoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The top page of the app's root stack: where the form's messages and pages go.
std::shared_ptr<ViewController> ebankRootTopPage() {
    // Looked up at each call, so it gives the page on top at that moment. It is null without a
    // root stack, and each caller has to allow for that.
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    return root ? root->topViewController() : nullptr;
}

}  // namespace

void QVCreditCardBillEbankListVerifyViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    QVCreditCardBillCells::registerInterfaceFiles();
    setIsHiddenNavigationBar(true);
    // With its bar hidden the rows start right under the ways' segments, not a bar lower.
    tableView()->setFrame(view()->bounds());
    if (isIPhoneX()) tableView()->setContentInset({0, 0, 0, 0});
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView()->setAccessibilityIdentifier("billEbankTable");
    std::weak_ptr<QVCreditCardBillEbankListVerifyViewController> weak =
        std::static_pointer_cast<QVCreditCardBillEbankListVerifyViewController>(shared_from_this());
    QVCreditCardAddBackgroundTap(view(), [weak] {
        if (auto page = weak.lock()) endEditing(*page->view(), true);
    });
    // Keeping a bank password on the server is the user's choice, never the default.
    rememberCode_ = supportSearchWayItem_ && supportSearchWayItem_->rememberCode == 1 ? 1 : 2;

    // The polling object belongs to the page and keeps these hooks, so they capture the page
    // weakly: a shared pointer here would make a cycle and neither would be freed.
    QVCreditCardBillStatusPolling::Hooks hooks;
    hooks.loadingView = []() -> std::shared_ptr<View> {
        auto top = ebankRootTopPage();
        return top ? top->view() : nullptr;
    };
    hooks.popupHost = [] { return ebankRootTopPage(); };
    hooks.endEditing = [] {
        if (auto top = ebankRootTopPage()) endEditing(*top->view(), true);
    };
    hooks.finished = [weak] {
        if (auto page = weak.lock()) page->showCreditCardBillInfoViewController();
    };
    hooks.failed = [weak](const QVRequestError& error) {
        if (auto page = weak.lock()) page->handleStatusFailure(error);
    };
    hooks.answered = [weak](long kind) {
        if (auto page = weak.lock()) page->handleAnswered(kind);
    };
    // Reads polling_ from the page when the hook runs. The hooks are built before polling_ exists,
    // so the pointer could not be captured here.
    hooks.cancelled = [weak] {
        if (auto page = weak.lock()) page->polling_->setOldQueryCodeType(0);
    };
    // The way's number is read once, here. An item set after this point would change the number in
    // the login request but not the one the polling uses.
    polling_ = std::make_shared<QVCreditCardBillStatusPolling>(kLoadingText, 2, searchWay(),
                                                               std::move(hooks));
    tableView()->reloadData();
}

void QVCreditCardBillEbankListVerifyViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    cancelPolling();
}

// Leaves early when no wait is pending, so calling it twice or before the view has loaded does no
// harm, and a loading message shown while nothing is being waited for is left alone.
void QVCreditCardBillEbankListVerifyViewController::cancelPolling() {
    if (!polling_ || !polling_->isWaiting()) return;
    QVCreditCardBillStatusPolling::hideLoadingMessage();
    polling_->cancelPolling();
}

std::int32_t QVCreditCardBillEbankListVerifyViewController::searchWay() const {
    return supportSearchWayItem_ ? static_cast<std::int32_t>(supportSearchWayItem_->searchWay) : 0;
}

// ---- The form

void QVCreditCardBillEbankListVerifyViewController::updateSubmitEnabled(bool checked,
                                                                        bool onlyEnable) {
    if (!submitCell_) return;
    const bool filled = loginCell_ && !loginCell_->accountContentTextField()->text().empty() &&
                        !loginCell_->passwordContentTextField()->text().empty();
    const bool enabled = filled && checked;
    if (onlyEnable && !enabled) return;
    submitCell_->submitButton()->setEnabled(enabled);
}

void QVCreditCardBillEbankListVerifyViewController::handleCheckBoxEvent(bool checked) {
    endEditing(*view(), true);
    updateSubmitEnabled(checked, false);
}

void QVCreditCardBillEbankListVerifyViewController::textFieldDidBeginEditing(TextField& textField) {
    (void)textField;
    // Editing either field takes away the wrong-password notice that handleStatusFailure put up
    // for the last try.
    if (warningCell_) warningCell_->warningView()->setHidden(true);
}

// Asked before an edit reaches the field. The account field's own formatter does its grouping and
// decides whether the edit goes in; other fields take every edit as typed. Fields are told apart
// by address, so the cell in loginCell_ must be the one on screen.
bool QVCreditCardBillEbankListVerifyViewController::textField(TextField& textField, TextRange range,
                                                              const std::string& string) {
    if (loginCell_ && &textField == loginCell_->accountContentTextField().get())
        return loginCell_->accountContentTextField()->formatTextField(textField, range, string);
    // Any edit of the password replaces the kept one, even one typed as the mask.
    if (loginCell_ && &textField == loginCell_->passwordContentTextField().get())
        keptPasswordShown_ = false;
    return true;
}

void QVCreditCardBillEbankListVerifyViewController::handleSubmitEvent() {
    endEditing(*view(), true);
    // Records the tap itself, before the request starts, so a login that fails later is counted
    // too.
    QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03017");
    loadEbankVerifyRequest();
}

// Needs the login cell and the polling object, so it can run only after viewDidLoad and after the
// input row was built. The message goes up before the request starts and the first reply step
// takes it down.
void QVCreditCardBillEbankListVerifyViewController::loadEbankVerifyRequest() {
    if (!loginCell_) return;
    polling_->showLoadingMessage();
    // Works on a copy, so clearing the password below changes what is sent and leaves the mask in
    // the field.
    std::string password = loginCell_->passwordContentTextField()->text();
    // The page's own mask stands for the password the server keeps: send none, the server
    // uses its own. A password the user typed goes as typed.
    if (keptPasswordShown_ && password == kKeptPasswordMask) password.clear();
    auto request = QVCreditCardBillEbankVerifyRequest::initWithSearchWay(
        searchWay(), ebankWithoutBlanks(loginCell_->accountContentTextField()->text()), password,
        static_cast<std::int32_t>(rememberCode_), creditCardId_);
    request->startRequestWithCompletionBlock(QVCreditCardPageReplyHiding(
        *this,
        [](QVCreditCardBillEbankListVerifyViewController&) {
            QVCreditCardBillStatusPolling::hideLoadingMessage();
        },
        &QVCreditCardBillEbankListVerifyViewController::handleEbankVerifyRequest,
        [](QVCreditCardBillEbankListVerifyViewController& page, const QVRequestError& error) {
            QVCreditCardShowRequestError(page, error);
        }));
}

// A good answer does not mean the login worked: it carries the id of a task. The outcome comes
// later through the finished or failed hook.
void QVCreditCardBillEbankListVerifyViewController::handleEbankVerifyRequest(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardBillVerifyParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    polling_->startWithTaskId(parser->taskId());
}

// ---- The task

void QVCreditCardBillEbankListVerifyViewController::handleStatusFailure(
    const QVRequestError& error) {
    // An unanswered query says nothing about the login itself, so it ends with a toast; an open
    // code pop-up is left where it is and the notice in the form stays hidden.
    if (QVCreditCardBillStatusPolling::isUnanswered(error)) {
        showTextToastView(error.messageForError());
        return;
    }
    // From here on the server has refused the task, so a code typed into the pop-up would be of no
    // use. It is closed before the reason is shown in the form or as a toast.
    if (polling_->hasVerifyCodeViewController() && polling_->verifyCodeViewController()->isShow())
        polling_->verifyCodeViewController()->hiddenSelf();
    if (error.code() == KQVErrorCodeBillImportPasswordAgain) {
        if (warningCell_) warningCell_->warningView()->setHidden(false);
        return;
    }
    // A code that logs the user out gets no toast here.
    if (!QVPortMgr::isKickedOffline(error.code())) showTextToastView(error.messageForError());
}

// Kinds 1 and 2 each record their own usage event; another kind records nothing.
void QVCreditCardBillEbankListVerifyViewController::handleAnswered(long kind) {
    if (kind == 1) QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03018");
    if (kind == 2) QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03019");
}

void QVCreditCardBillEbankListVerifyViewController::showCreditCardBillInfoViewController() {
    auto page = ViewController::make<QVCreditCardBillInfoViewController>();
    page->setCreditCardId(creditCardId_);
    // Taken from the polling object, which still holds the id of the task that has just finished;
    // the page keeps no copy.
    page->setTaskIdString(polling_->taskId());
    page->setBankName(bankName_);
    page->setViewType(2);
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        root->pushViewController(page, true);
}

// ---- Table

long QVCreditCardBillEbankListVerifyViewController::tableView_numberOfRowsInSection(
    TableView& tableView, long section) {
    (void)tableView, (void)section;
    return static_cast<long>(std::size(kEbankRows));
}

std::shared_ptr<TableViewCell>
QVCreditCardBillEbankListVerifyViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    // A row outside the array gives no cell here and a height of 0 in the height method, so the
    // two stay in step.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(std::size(kEbankRows)))
        return nullptr;
    switch (kEbankRows[indexPath.row]) {
        case kEbankRowInput:
            return cellForUserLogin();
        case kEbankRowWarning:
            return cellForWarning();
        default:
            return cellForSubmit();
    }
}

std::shared_ptr<TableViewCell> QVCreditCardBillEbankListVerifyViewController::cellForUserLogin() {
    auto table = this->tableView();
    auto self =
        std::static_pointer_cast<QVCreditCardBillEbankListVerifyViewController>(shared_from_this());
    std::weak_ptr<QVCreditCardBillEbankListVerifyViewController> weak = self;
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillEbankInputCell>(
        table->dequeueReusableCellWithIdentifier("QVCreditCardBillEbankInputCell"));
    // Delegates and edit targets are attached only when the cell is made. Doing it for a reused
    // cell as well would add the same target again, and one edit would then run the check several
    // times.
    if (!cell) {
        cell = std::dynamic_pointer_cast<QVCreditCardBillEbankInputCell>(
            QVBaseUICommon::cellFromIdentifier("QVCreditCardBillEbankInputCell", nullptr));
        if (!cell) return nullptr;
        for (const auto& field : std::vector<std::shared_ptr<TextField>>{
                 cell->accountContentTextField(), cell->passwordContentTextField()}) {
            field->setDelegate(self);
            // This event comes after the text has changed, while the delegate method is asked
            // before it, so the button's state is worked out here from the new text.
            field->addTarget(
                weak,
                [weak](Control&) {
                    auto page = weak.lock();
                    // The input row comes first, so the submit cell may not exist yet when this
                    // runs.
                    if (!page || !page->submitCell_) return;
                    page->updateSubmitEnabled(page->submitCell_->checkBoxButton()->isSelected(),
                                              false);
                },
                ControlEventEditingChanged);
        }
        loginCell_ = cell;
    }
    cell->setSupportSearchWayItem(supportSearchWayItem_);
    // Goes with the line above: the cell is given the way's item again, so the flag starts again
    // too. The first edit of the password clears it, which lets loadEbankVerifyRequest tell the
    // page's mask from six typed stars.
    keptPasswordShown_ = supportSearchWayItem_ && supportSearchWayItem_->rememberCode == 1;
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardBillEbankListVerifyViewController::cellForWarning() {
    auto table = this->tableView();
    auto self =
        std::static_pointer_cast<QVCreditCardBillEbankListVerifyViewController>(shared_from_this());
    std::weak_ptr<QVCreditCardBillEbankListVerifyViewController> weak = self;
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillEbankWarningCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillEbankWarningCell", table));
    if (!cell) return nullptr;
    if (!warningCell_) warningCell_ = cell;
    // Off unless the server already keeps this password (the user chose so before).
    cell->setRemember(rememberCode_ == 1);
    // The choice is stored in rememberCode_, from which the mark above is set, so it lasts when
    // the row is built again. The submit request reads the same field.
    cell->setRememberButtonBlcok([weak](bool remember) {
        if (auto page = weak.lock()) page->rememberCode_ = remember ? 1 : 2;
    });
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardBillEbankListVerifyViewController::cellForSubmit() {
    auto table = this->tableView();
    auto self =
        std::static_pointer_cast<QVCreditCardBillEbankListVerifyViewController>(shared_from_this());
    std::weak_ptr<QVCreditCardBillEbankListVerifyViewController> weak = self;
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillEbankSubmitCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillEbankSubmitCell", table));
    if (!cell) return nullptr;
    // Has to come before updateSubmitEnabled below, which does nothing while submitCell_ is empty.
    if (!submitCell_) submitCell_ = cell;
    cell->setBankProtocolUrl(bankProtocolUrl_);
    // With a kept password the form can be complete without any typing, so no edit event would
    // turn the button on. Passing true for onlyEnable means that drawing the row again does not
    // turn it off.
    if (supportSearchWayItem_ && supportSearchWayItem_->rememberCode == 1)
        updateSubmitEnabled(cell->checkBoxButton()->isSelected(), true);
    cell->setCheckBoxButtonEventBlock([weak](bool checked) {
        if (auto page = weak.lock()) page->handleCheckBoxEvent(checked);
    });
    cell->setSubmitButtonEventBlock([weak] {
        if (auto page = weak.lock()) page->handleSubmitEvent();
    });
    return cell;
}

double QVCreditCardBillEbankListVerifyViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(std::size(kEbankRows))) return 0;
    switch (kEbankRows[indexPath.row]) {
        case kEbankRowInput:
            return QVCreditCardBillEbankInputCell::cellHeight();
        case kEbankRowWarning:
            return QVCreditCardBillEbankWarningCell::cellHeight();
        default:
            return QVCreditCardBillEbankSubmitCell::cellHeight();
    }
}
