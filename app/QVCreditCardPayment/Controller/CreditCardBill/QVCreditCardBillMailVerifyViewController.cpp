/*
 * Starts a bill import from a mailbox, either one from the server's list or one typed into a login
 * form, and follows the resulting task until its bills can be shown. Every start request runs
 * through startRequest, whose success hands a task id to polling_; the hooks then report the end,
 * a failure or an answered prompt. The rows drive the table and also decide, through
 * showsLoginForm, which request carries a password entered again. View type and card id have to be
 * set before the view loads. The input and submit cells are kept so that the form can be read
 * outside the table callbacks.
 */
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillMailVerifyViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillInfoViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillMailDeleteViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageReply.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageSetUp.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBill/QVCreditCardBillRequests.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// These kinds share the type field with mailbox rows, which use 0. None of them may become 0,
// because showsLoginForm tells form and list apart by that value.
constexpr long kMailVerifyRowIntroduction = 1;
constexpr long kMailVerifyRowInput = 2;
constexpr long kMailVerifyRowSubmit = 3;
constexpr long kMailVerifyRowAdd = 4;

// Takes out every plain space, inside the text as well as at its ends: " ab cd" becomes "abcd".
// Tabs and other kinds of blank stay.
std::string mailVerifyWithoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

}  // namespace

void QVCreditCardBillMailVerifyViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    QVCreditCardBillCells::registerInterfaceFiles();
    // Subviews come first because this step creates polling_, which the reply to a start request
    // uses without a null check.
    setUpSubviews();
    prepareDatas();
}

void QVCreditCardBillMailVerifyViewController::setUpSubviews() {
    QVCreditCardSetUpTablePage(*this, KQVCreditCardBillMailVerify, "billMailTable");
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // The page owns polling_, which is given the hooks below, so a strong pointer in them would
    // keep the page alive through its own member.
    std::weak_ptr<QVCreditCardBillMailVerifyViewController> weak =
        std::static_pointer_cast<QVCreditCardBillMailVerifyViewController>(shared_from_this());
    QVCreditCardAddBackgroundTap(view(), [weak] {
        if (auto page = weak.lock()) page->handleTapGestureEvent(nullptr);
    });

    QVCreditCardBillStatusPolling::Hooks hooks;
    // Once the page is gone the hook answers with a null view instead of failing.
    hooks.loadingView = [weak]() -> std::shared_ptr<View> {
        auto page = weak.lock();
        return page ? page->view() : nullptr;
    };
    hooks.popupHost = [weak]() -> std::shared_ptr<ViewController> { return weak.lock(); };
    hooks.endEditing = [weak] {
        if (auto page = weak.lock()) endEditing(*page->view(), true);
    };
    hooks.finished = [weak] {
        if (auto page = weak.lock()) page->showCreditCardBillInfoViewController();
    };
    // Failures while the task is being followed arrive here; a request that could not start one
    // goes to handleStartFailure instead.
    hooks.failed = [weak](const QVRequestError& error) {
        if (auto page = weak.lock()) page->handleStatusFailure(error);
    };
    hooks.answered = [weak](long kind) {
        if (auto page = weak.lock()) page->handleVerifyCodeData(kind);
    };
    polling_ =
        std::make_shared<QVCreditCardBillStatusPolling>(kLoadingText, 1, 0, std::move(hooks));
}

void QVCreditCardBillMailVerifyViewController::prepareDatas() {
    // View type 1 asks the server for known mailboxes, and its answer decides between list and
    // form. View type 2 shows the form at once, so its protocol URL has to come from the opener.
    // Other values leave the table without rows.
    if (viewType_ == 1) {
        loadMailListInfoRequest();
    } else if (viewType_ == 2) {
        rows_ = {{kMailVerifyRowIntroduction, nullptr},
                 {kMailVerifyRowInput, nullptr},
                 {kMailVerifyRowSubmit, nullptr}};
        tableView()->reloadData();
    }
}

void QVCreditCardBillMailVerifyViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // The delete page sets this flag before it pops back. Without it, a return from another page
    // keeps the list as it was.
    if (isRefresh_) loadMailListInfoRequest();
}

void QVCreditCardBillMailVerifyViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    // Cleared on leaving, so one deletion causes a single reload and later returns do not load
    // again.
    isRefresh_ = false;
    // Nothing is asked of a task whose page is off screen.
    if (polling_ && polling_->isWaiting()) {
        polling_->cancelPolling();
        // The message is taken down along with the polling, so that it is not still up when the
        // page comes back with nothing running behind it.
        QVCreditCardBillStatusPolling::hideLoadingMessage();
    }
}

std::vector<long> QVCreditCardBillMailVerifyViewController::rowKinds() const {
    std::vector<long> kinds;
    for (const auto& row : rows_) kinds.push_back(row.type);
    return kinds;
}

// The first row is enough to decide: a list starts with a mailbox of type 0, its add row coming
// after at least one mailbox, while the form starts with the introduction. Before the first answer
// there are no rows and the result is false.
bool QVCreditCardBillMailVerifyViewController::showsLoginForm() const {
    return !rows_.empty() && rows_.front().type != 0;
}

// ---- The mailbox list

void QVCreditCardBillMailVerifyViewController::loadMailListInfoRequest() {
    // Serves the first load, the refresh after a deletion and, as the last argument, the retry.
    QVCreditCardLoadPage(
        *this, QVCreditCardBillQueryMailListRequest::initWithCreditCardId(creditCardId_),
        &QVCreditCardBillMailVerifyViewController::handleCreditCardBillQueryMailListRequest,
        &QVCreditCardBillMailVerifyViewController::loadMailListInfoRequest);
}

void QVCreditCardBillMailVerifyViewController::handleCreditCardBillQueryMailListRequest(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardBillQueryMailListParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto model = parser->queryMailListModel();
    // Emptied first, so that a refresh does not add the mailboxes a second time.
    rows_.clear();
    if (model && !model->mailList.empty()) {
        auto bar = navigationBar();
        // The delete entry is set up just when it is missing or hidden; a refresh with mailboxes
        // leaves a visible one alone.
        if (!bar->rightBarItem() || !bar->isRightBarItemShow()) {
            auto self = std::static_pointer_cast<QVCreditCardBillMailVerifyViewController>(
                shared_from_this());
            bar->setRightBarItemText(
                std::nullopt, std::string("creditCardBill_mailDelete"),
                std::string("creditCardBill_mailDelete_highlight"),
                QVTargetAction::make(
                    self, &QVCreditCardBillMailVerifyViewController::handleRightItemEvent));
            bar->setIsRightBarItemShow(true);
            if (auto item = bar->rightBarItem())
                item->setAccessibilityIdentifier("billMailDeleteEntry");
        }
        // Kept for the delete page, which gets its mailboxes from here and not from a request of
        // its own.
        mailList_ = model->mailList;
        for (const auto& mail : model->mailList) rows_.push_back({0, mail});
        // The add row depends on the value being exactly 1. Two mailboxes then give the types 0,
        // 0, 4, and otherwise just 0, 0.
        if (model->showAddMail == 1) rows_.push_back({kMailVerifyRowAdd, nullptr});
    } else {
        // Without mailboxes there is nothing to delete, so the entry goes and the page turns into
        // the login form. This also happens when a refresh finds that the last mailbox was
        // deleted.
        navigationBar()->resetRightBarItem();
        navigationBar()->setIsRightBarItemShow(false);
        rows_ = {{kMailVerifyRowIntroduction, nullptr},
                 {kMailVerifyRowInput, nullptr},
                 {kMailVerifyRowSubmit, nullptr}};
    }
    // Set before the reload because cellForSubmit hands it to its cell. An answer without a model
    // keeps the URL already known.
    if (model) mailProtocolUrl_ = model->mailProtocolUrl;
    tableView()->reloadData();
}

void QVCreditCardBillMailVerifyViewController::handleMailListButton(
    const std::shared_ptr<QVCreditCardBillMailItem>& item) {
    if (!item) return;
    // Stored in a member because the same mailbox is needed again if the task later asks for its
    // password.
    mailId_ = item->mailId;
    loadMailListVerifyRequest();
}

void QVCreditCardBillMailVerifyViewController::showBillMailVerifyAddViewController() {
    // Opens a second page of this same class in form mode. It gets the protocol URL handed over,
    // because view type 2 makes no list request that could supply it.
    auto page = ViewController::make<QVCreditCardBillMailVerifyViewController>();
    page->setCreditCardId(creditCardId_);
    page->setBankName(bankName_);
    page->setViewType(2);
    page->setMailProtocolUrl(mailProtocolUrl_);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void QVCreditCardBillMailVerifyViewController::handleRightItemEvent(QVSender sender) {
    (void)sender;
    auto page = ViewController::make<QVCreditCardBillMailDeleteViewController>();
    page->setMailItems(mailList_);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void QVCreditCardBillMailVerifyViewController::handleTapGestureEvent(QVSender sender) {
    (void)sender;
    endEditing(*view(), true);
}

// ---- The login form

void QVCreditCardBillMailVerifyViewController::textFieldDidChange(TextField& textField) {
    (void)textField;
    // Typing does not change the checkbox, so its state is read from the button; without a submit
    // cell it counts as unchecked.
    updateSubmitEnabled(submitCell_ && submitCell_->checkBoxButton()->isSelected());
}

// Enables the button when user name and password both have text and the box is checked. The
// checked state comes in as a parameter because the checkbox block passes on the state it was
// given, while typing reads the button.
void QVCreditCardBillMailVerifyViewController::updateSubmitEnabled(bool checked) {
    if (!submitCell_) return;
    // A missing input cell counts as an unfilled form, so the button stays disabled until the
    // fields exist.
    const bool filled = inputCell_ && !inputCell_->userNameTextField()->text().empty() &&
                        !inputCell_->passwordTextField()->text().empty();
    submitCell_->submitButton()->setEnabled(filled && checked);
}

void QVCreditCardBillMailVerifyViewController::handleSubmitEvent() {
    endEditing(*view(), true);
    QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03011");
    loadMailVerifyRequest();
}

void QVCreditCardBillMailVerifyViewController::showLoadingAnimationMessage(
    const std::string& text) {
    QVToastView::sharedToastViewWWithIndicatorAndText(text, false)->showInView(view());
}

void QVCreditCardBillMailVerifyViewController::loadMailVerifyRequest() {
    // Checked before the loading message goes up: without the form there is nothing to send and no
    // reply that would take the message down.
    if (!inputCell_) return;
    showLoadingAnimationMessage(kLoadingText);
    // Account and password as typed; the password lives only in the request.
    startRequest(QVCreditCardBillMailVerifyRequest::initWithCreditCardId(
        creditCardId_, inputCell_->userNameTextField()->text(),
        inputCell_->passwordTextField()->text()));
}

void QVCreditCardBillMailVerifyViewController::loadMailListVerifyRequest() {
    showLoadingAnimationMessage(kLoadingText);
    // No password goes out for a listed mailbox. If the task asks for one, it follows through
    // loadPasswordVerifyRequest.
    startRequest(QVCreditCardMailVerifyRequest::initWithMailId(mailId_, creditCardId_));
}

// Relies on mailId_ from the mailbox tapped last, so it belongs to the list and not to the form.
void QVCreditCardBillMailVerifyViewController::loadPasswordVerifyRequest(
    const std::string& mailCode) {
    showLoadingAnimationMessage(kLoadingText);
    startRequest(
        QVCreditCardBillPasswordVerifyRequest::initWithMailId(mailId_, mailCode, creditCardId_));
}

// Shared end of every way to start an import. Its callers have already put up the loading message,
// and the lambda here is what takes it down for the reply; a success then goes on to polling and a
// failure to handleStartFailure.
void QVCreditCardBillMailVerifyViewController::startRequest(
    const std::shared_ptr<QVBaseRequest>& request) {
    request->startRequestWithCompletionBlock(QVCreditCardPageReplyHiding(
        *this,
        [](QVCreditCardBillMailVerifyViewController&) {
            QVCreditCardBillStatusPolling::hideLoadingMessage();
        },
        &QVCreditCardBillMailVerifyViewController::handleMailVerifyRequest,
        &QVCreditCardBillMailVerifyViewController::handleStartFailure));
}

void QVCreditCardBillMailVerifyViewController::handleStartFailure(const QVRequestError& error) {
    // A refused import is explained in a dialog that the user has to acknowledge, while other
    // errors get a passing toast. Codes that isKickedOffline recognises show nothing here.
    if (error.code() == KQVErrorCodeMailImportRefused) {
        showDialogViewWithTitle(std::string("提示"), error.messageForError(), TextAlignment::Center,
                                std::string("我知道了"));
    } else if (!QVPortMgr::isKickedOffline(error.code())) {
        showTextToastView(error.messageForError());
    }
}

void QVCreditCardBillMailVerifyViewController::handleMailVerifyRequest(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardBillVerifyParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // Polling can begin just now, as the task id comes with this reply. A password sent again also
    // ends up here and so starts polling with the id of its own reply.
    polling_->startWithTaskId(parser->taskId());
}

// ---- The task

void QVCreditCardBillMailVerifyViewController::handleStatusFailure(const QVRequestError& error) {
    // A wanted password is not treated as the end: the prompt opens as kind 4 with the server's
    // message, and its answer comes back through handleVerifyCodeData. The early return keeps the
    // code below from hiding that prompt.
    if (error.code() == KQVErrorCodeBillImportPasswordAgain) {
        polling_->showVerifyCodeViewController(4, "", error.messageForError());
        return;
    }
    // An unanswered request says nothing about the task itself, so an open prompt stays and just a
    // toast is shown.
    if (QVCreditCardBillStatusPolling::isUnanswered(error)) {
        showTextToastView(error.messageForError());
        return;
    }
    // Any other error closes a prompt that is still open, since its answer would no longer help.
    // Its existence is tested before isShow, which is called through the pointer.
    if (polling_->hasVerifyCodeViewController() && polling_->verifyCodeViewController()->isShow())
        polling_->verifyCodeViewController()->hiddenSelf();
    if (!QVPortMgr::isKickedOffline(error.code())) showTextToastView(error.messageForError());
}

void QVCreditCardBillMailVerifyViewController::handleVerifyCodeData(long kind) {
    // For kinds 1 to 3 this page just reports an event. Kind 4 is the password prompt, and here
    // the page has to send the answer itself.
    switch (kind) {
        case 1:
            QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03012");
            break;
        case 2:
            QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03013");
            break;
        case 3:
            QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03014");
            break;
        case 4: {
            // Copied out before the field is cleared below. Blanks are removed from a password
            // given in the prompt, unlike the one in the form, which is sent as typed.
            const std::string password = mailVerifyWithoutBlanks(
                polling_->verifyCodeViewController()->verifyCodeTextField()->text());
            // The pop-up keeps no password once it is on its way.
            polling_->verifyCodeViewController()->verifyCodeTextField()->setText("");
            // The page's current rows decide what the password belongs to: in the form it goes
            // with the typed user name, in the list with the stored mailId_.
            if (showsLoginForm()) {
                if (!inputCell_) return;
                showLoadingAnimationMessage(kLoadingText);
                // Calls startRequest directly because loadMailVerifyRequest would read the form's
                // own password field again instead of the new password.
                startRequest(QVCreditCardBillMailVerifyRequest::initWithCreditCardId(
                    creditCardId_, inputCell_->userNameTextField()->text(), password));
            } else {
                loadPasswordVerifyRequest(password);
            }
            break;
        }
        default:
            break;
    }
}

void QVCreditCardBillMailVerifyViewController::showCreditCardBillInfoViewController() {
    auto page = ViewController::make<QVCreditCardBillInfoViewController>();
    page->setCreditCardId(creditCardId_);
    // The finished task's id is still held by polling_, and the bill page needs it to query what
    // this import brought in.
    page->setTaskIdString(polling_->taskId());
    page->setBankName(bankName_);
    // View type 1 marks a mailbox import, so the bill page offers the other import ways if no
    // bills came.
    page->setViewType(1);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// ---- Table

long QVCreditCardBillMailVerifyViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                               long section) {
    (void)tableView, (void)section;
    return static_cast<long>(rows_.size());
}

std::shared_ptr<TableViewCell>
QVCreditCardBillMailVerifyViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    // A negative row becomes a huge number through the cast and is caught by the same range test.
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= rows_.size()) return nullptr;
    const auto& row = rows_[index];
    switch (row.type) {
        case 0:
            return tableView_cellForMailList(row.mailItem);
        case kMailVerifyRowIntroduction:
            return cellForIntroduction();
        case kMailVerifyRowInput:
            return cellForInput();
        case kMailVerifyRowSubmit:
            return cellForSubmit();
        case kMailVerifyRowAdd:
            return cellForAdd();
        default:
            return nullptr;
    }
}

std::shared_ptr<TableViewCell> QVCreditCardBillMailVerifyViewController::cellForIntroduction() {
    return QVBaseUICommon::cellFromIdentifier("QVCreditCardBillMailIntroductionCell", tableView());
}

std::shared_ptr<TableViewCell> QVCreditCardBillMailVerifyViewController::tableView_cellForMailList(
    const std::shared_ptr<QVCreditCardBillMailItem>& mailItem) {
    auto table = this->tableView();
    std::weak_ptr<QVCreditCardBillMailVerifyViewController> weak =
        std::static_pointer_cast<QVCreditCardBillMailVerifyViewController>(shared_from_this());
    auto cell = std::dynamic_pointer_cast<QVCreditCardMailListCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardMailListCell", table));
    if (!cell) return nullptr;
    cell->setMailItem(mailItem);
    // The block keeps its own shared pointer, so the mailbox stays valid even after a reload has
    // cleared rows_.
    auto mail = mailItem;
    cell->setMailListButtonBlock([weak, mail] {
        if (auto page = weak.lock()) page->handleMailListButton(mail);
    });
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardBillMailVerifyViewController::cellForInput() {
    auto table = this->tableView();
    std::weak_ptr<QVCreditCardBillMailVerifyViewController> weak =
        std::static_pointer_cast<QVCreditCardBillMailVerifyViewController>(shared_from_this());
    // Looks for a reusable cell first and builds one just when there is none, so that the wiring
    // below is done once per cell. Attaching the target on every call could report a single
    // keystroke several times.
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillMailInputCell>(
        table->dequeueReusableCellWithIdentifier("QVCreditCardBillMailInputCell"));
    if (!cell) {
        cell = std::dynamic_pointer_cast<QVCreditCardBillMailInputCell>(
            QVBaseUICommon::cellFromIdentifier("QVCreditCardBillMailInputCell", nullptr));
        if (!cell) return nullptr;
        auto self =
            std::static_pointer_cast<QVCreditCardBillMailVerifyViewController>(shared_from_this());
        // Both fields report to the same handler, because the submit button depends on the two
        // texts together.
        for (const auto& field : {cell->userNameTextField(), cell->passwordTextField()}) {
            field->setDelegate(self);
            field->addTarget(
                weak,
                [weak](Control& sender) {
                    if (auto page = weak.lock())
                        page->textFieldDidChange(static_cast<TextField&>(sender));
                },
                ControlEventEditingChanged);
        }
        // Remembered for the submit and password steps, which read the typed account from this
        // cell.
        inputCell_ = cell;
    }
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardBillMailVerifyViewController::cellForSubmit() {
    auto table = this->tableView();
    std::weak_ptr<QVCreditCardBillMailVerifyViewController> weak =
        std::static_pointer_cast<QVCreditCardBillMailVerifyViewController>(shared_from_this());
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillMailSubmitCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillMailSubmitCell", table));
    if (!cell) return nullptr;
    submitCell_ = cell;
    // Set on every call, so that a reload after a new list answer passes on the current URL.
    cell->setBankProtocolUrl(mailProtocolUrl_);
    // The new state is passed straight on, so the button reacts to the checkbox without a table
    // reload.
    cell->setCheckBoxButtonEventBlock([weak](bool checked) {
        if (auto page = weak.lock()) page->updateSubmitEnabled(checked);
    });
    cell->setSubmitButtonEventBlock([weak] {
        if (auto page = weak.lock()) page->handleSubmitEvent();
    });
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardBillMailVerifyViewController::cellForAdd() {
    auto table = this->tableView();
    std::weak_ptr<QVCreditCardBillMailVerifyViewController> weak =
        std::static_pointer_cast<QVCreditCardBillMailVerifyViewController>(shared_from_this());
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillMailAddCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillMailAddCell", table));
    if (!cell) return nullptr;
    cell->setAddMailBlock([weak] {
        // The page is locked first, so a tap after it has gone neither reports an event nor opens
        // a page.
        auto page = weak.lock();
        if (!page) return;
        QVBuriedPointTool::creditCardBillModuleBuriedPointEvent("creditcard03016");
        page->showBillMailVerifyAddViewController();
    });
    return cell;
}

// Has to cover the same row kinds as the cell callback. A kind added just there would get a cell
// with height 0 and stay invisible.
double QVCreditCardBillMailVerifyViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= rows_.size()) return 0;
    switch (rows_[index].type) {
        case 0:
            return QVCreditCardMailListCell::cellHeight();
        case kMailVerifyRowIntroduction:
            return QVCreditCardBillMailIntroductionCell::cellHeight();
        case kMailVerifyRowInput:
            return QVCreditCardBillMailInputCell::cellHeight();
        case kMailVerifyRowSubmit:
            return QVCreditCardBillMailSubmitCell::cellHeight();
        case kMailVerifyRowAdd:
            return QVCreditCardBillMailAddCell::cellHeight();
        default:
            return 0;
    }
}
