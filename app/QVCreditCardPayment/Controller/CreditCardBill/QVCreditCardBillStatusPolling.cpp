/*
 * Runs a cycle of query, reply and next step for one import task. A start or a confirmed code
 * sends a status query, and the phase in the reply then finishes the import, opens or re-arms the
 * code pop-up, schedules another query or just stops. Blocks that outlive the call hold the object
 * weakly, and the query and wait blocks also carry the generation they were made in, so a reply or
 * wait from before the latest start or cancel does nothing. Pages must own the object through a
 * shared_ptr, because shared_from_this is called on each query.
 */
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillStatusPolling.h"

#include <algorithm>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseUI/QVToastView.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBill/QVCreditCardBillRequests.h"

namespace {

// Removes ordinary spaces wherever they stand, so "12 34 " becomes "1234". Tabs and full-width
// spaces stay.
std::string billPollingWithoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

}  // namespace

QVCreditCardBillStatusPolling::~QVCreditCardBillStatusPolling() {
    if (pendingQuery_) platform::RunLoop::main().cancel(*pendingQuery_);
}

std::shared_ptr<QVCreditCardBillVerifyCodeViewController>
QVCreditCardBillStatusPolling::verifyCodeViewController() {
    if (!verifyCodeViewController_)
        verifyCodeViewController_ =
            platform::ui::ViewController::make<QVCreditCardBillVerifyCodeViewController>();
    return verifyCodeViewController_;
}

bool QVCreditCardBillStatusPolling::isWaiting() const {
    return pendingQuery_ && platform::RunLoop::main().isScheduled(*pendingQuery_);
}

void QVCreditCardBillStatusPolling::showLoadingMessage() {
    auto host = hooks_.loadingView ? hooks_.loadingView() : nullptr;
    if (!host) return;
    QVToastView::sharedToastViewWWithIndicatorAndText(loadingText_, false)->showInView(host);
}

void QVCreditCardBillStatusPolling::hideLoadingMessage() { QVToastView::sharedToastView()->hide(); }

bool QVCreditCardBillStatusPolling::isUnanswered(const QVRequestError& error) {
    return error.domain() != KQVRequestErrorServerDomain;
}

// A request already sent is not stopped here. Raising the generation makes handleReply ignore its
// answer, while a pending wait is taken off the run loop directly.
void QVCreditCardBillStatusPolling::cancelPolling() {
    ++generation_;
    if (pendingQuery_) platform::RunLoop::main().cancel(*pendingQuery_);
    pendingQuery_.reset();
}

// The cancel must come before the query, which captures the generation: in the other order the new
// task's own reply would count as stale.
void QVCreditCardBillStatusPolling::startWithTaskId(const std::string& taskId) {
    cancelPolling();
    taskId_ = taskId;
    loadBillQueryStatusRequest();
}

void QVCreditCardBillStatusPolling::loadBillQueryStatusRequest() {
    // An answer can be confirmed while a wait is pending. Without this cancel, the wait would fire
    // later and send a second query.
    if (pendingQuery_) platform::RunLoop::main().cancel(*pendingQuery_);
    pendingQuery_.reset();
    showLoadingMessage();
    // The cast loses nothing, since queryCodeType_ is only ever set to 0 or to a kind from 1 to 3.
    auto request = QVCreditCardBillQueryStatusRequest::initWithVerifyCode(
        codeString_, taskId_, useWay_, searchWay_, static_cast<std::int32_t>(queryCodeType_));
    std::weak_ptr<QVCreditCardBillStatusPolling> weak = shared_from_this();
    const std::uint64_t generation = generation_;
    request->startRequestWithCompletionBlock(
        [weak, generation](bool failed, std::shared_ptr<QVBaseResponse> response,
                           std::optional<QVRequestError> error) {
            auto self = weak.lock();
            if (!self) return;
            self->handleReply(generation, failed,
                              response ? response->data() : std::optional<nlohmann::json>{}, error);
        });
}

void QVCreditCardBillStatusPolling::handleReply(std::uint64_t generation, bool failed,
                                                const std::optional<nlohmann::json>& data,
                                                const std::optional<QVRequestError>& error) {
    // If a first start makes the generation 1 and a second makes it 2, a late reply carrying 1
    // ends here. It leaves the loading message alone, which may by now belong to the newer task.
    if (generation != generation_) return;
    if (failed) {
        hideLoadingMessage();
        // A failed query ends the polling until the user acts again.
        if (hooks_.failed) hooks_.failed(error.value_or(QVRequestError()));
        // A pop-up left up (a network failure keeps it) takes the user's answer again.
        auto popup = verifyCodeViewController_;
        // Checked after the failed hook, which may have hidden the pop-up; one no longer showing
        // is not re-armed.
        if (popup && popup->isShow() && popup->viewType() >= 1 && popup->viewType() <= 4)
            updateVerifyViewControllerButtonBlock(popup->viewType());
        return;
    }
    handleBillQueryStatusRequest(data);
}

void QVCreditCardBillStatusPolling::handleBillQueryStatusRequest(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardBillQueryStatusParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto item = parser->queryStatusItem();
    // A reply without an item becomes phase 0 and lands in the default case, so the cases that
    // read item can rely on it being set.
    const std::int64_t phase = item ? item->proceedPhase : 0;
    switch (phase) {
        case 1:
            hideLoadingMessage();
            // The last answer was taken: nothing is left to ask.
            if (verifyCodeViewController_ && verifyCodeViewController_->isShow())
                verifyCodeViewController_->hiddenSelf();
            if (hooks_.finished) hooks_.finished();
            break;
        // For phases 2 to 4 the pop-up kind is one less than the phase: phase 3, the picture code,
        // opens kind 2.
        case 2:
            hideLoadingMessage();
            showCodeForPhase(1, "", "请输入短信验证码");
            break;
        case 3:
            hideLoadingMessage();
            showCodeForPhase(2, item->imageData, "请输入图形验证码");
            break;
        case 4:
            hideLoadingMessage();
            showCodeForPhase(3, "", item->popMessage);
            break;
        // The loading message stays up through the wait, as the task has not ended.
        case 5: {
            // Still running: ask again later, without a code.
            std::weak_ptr<QVCreditCardBillStatusPolling> weak = shared_from_this();
            const std::uint64_t generation = generation_;
            pendingQuery_ = platform::RunLoop::main().postDelayed(
                kQueryInterval,
                [weak, generation] {
                    auto self = weak.lock();
                    if (!self || generation != self->generation_) return;
                    self->pendingQuery_.reset();
                    self->codeString_.clear();
                    self->queryCodeType_ = 0;
                    self->loadBillQueryStatusRequest();
                },
                "billImportStatus");
            break;
        }
        default:
            // An unknown phase: stop here rather than leave the page covered.
            hideLoadingMessage();
            break;
    }
}

void QVCreditCardBillStatusPolling::showCodeForPhase(long kind, const std::string& imageData,
                                                     const std::string& title) {
    auto popup = verifyCodeViewController_;
    // Example: the user sends a kind 1 code, the task answers phase 5, and the next query goes out
    // with type 0. If phase 2 follows with the pop-up still up, kind 1 equals the remembered type,
    // so the code counts as refused. A different kind opens the pop-up afresh.
    if (popup && popup->isShow() && oldQueryCodeType_ == kind) {
        // The last answer was refused: keep the pop-up up and say so.
        popup->warningView()->setHidden(false);
        if (kind == 2) popup->updateImageData(imageData);
        if (kind == 3) popup->updateTitleLabel(title);
        updateVerifyViewControllerButtonBlock(kind);
        return;
    }
    showVerifyCodeViewController(kind, imageData, title);
}

void QVCreditCardBillStatusPolling::showVerifyCodeViewController(long kind,
                                                                 const std::string& imageData,
                                                                 const std::string& title) {
    auto popup = verifyCodeViewController();
    // The same pop-up object serves every kind, so one still showing is hidden before it is set up
    // again. The warning and the field for this kind are reset too, so nothing from an earlier
    // question carries over.
    if (popup->isShow()) popup->hiddenSelf();
    (void)popup->view();
    popup->warningView()->setHidden(true);
    popup->setViewType(kind);
    updateVerifyViewControllerButtonBlock(kind);
    if (kind == 2) {
        popup->imageDataTextField()->setText("");
    } else {
        popup->verifyCodeTextField()->setText("");
    }
    popup->updateTitleLabel(title);
    if (kind == 2) popup->updateImageData(imageData);
    popup->showInViewController(hooks_.popupHost ? hooks_.popupHost() : nullptr);
}

void QVCreditCardBillStatusPolling::updateVerifyViewControllerButtonBlock(long kind) {
    std::weak_ptr<QVCreditCardBillStatusPolling> weak = shared_from_this();
    verifyCodeViewController()->updateOkButtonBlock(
        [weak, kind](QVSender) {
            // The strong pointer keeps the polling alive until the block ends, even if a hook
            // makes the page let go of it.
            auto self = weak.lock();
            if (!self) return;
            if (self->hooks_.endEditing) self->hooks_.endEditing();
            if (self->hooks_.answered) self->hooks_.answered(kind);
            // Kind 4 stops after the answered hook; no status query is sent from here.
            if (kind >= 1 && kind <= 3) self->handleVerifyCodeData(kind);
        },
        [weak](QVSender) {
            auto self = weak.lock();
            if (!self) return;
            if (self->hooks_.endEditing) self->hooks_.endEditing();
            if (self->hooks_.cancelled) self->hooks_.cancelled();
            self->verifyCodeViewController()->hiddenSelf();
        });
}

void QVCreditCardBillStatusPolling::handleVerifyCodeData(long kind) {
    if (kind < 1 || kind > 3) return;
    auto popup = verifyCodeViewController();
    queryCodeType_ = kind;
    // Remembered apart from queryCodeType_, which the wait resets to 0, so that showCodeForPhase
    // can still recognise a refusal. The pop-up is left up until a reply decides what happens to
    // it.
    oldQueryCodeType_ = kind;
    const auto& field = kind == 2 ? popup->imageDataTextField() : popup->verifyCodeTextField();
    codeString_ = billPollingWithoutBlanks(field->text());
    loadBillQueryStatusRequest();
}
