/*
 * Plays the system SMS composer from scripted answers. Presenting records the request, settles the
 * result at once from the device flag, the recipients and the next scripted answer, then queues a
 * task that hands the message to the carrier and reports the result. The shown request stays set
 * after that until a dismissal or a reset.
 */
#include "platform/services/SmsComposer.h"

namespace platform::services {

SmsComposerStandIn::SmsComposerStandIn() : StandIn("smsComposer") {}

void SmsComposerStandIn::resetState() {
    canSend_ = true;
    carrier_ = nullptr;
    ownNumber_.clear();
    shown_.reset();
    answers_ = AnswerScript<NoValue>();
}

bool SmsComposerStandIn::canSendText() {
    std::lock_guard lock(mutex_);
    record("canSendText");
    return canSend_;
}

void SmsComposerStandIn::present(const SmsComposeRequest& request,
                                 std::function<void(MessageComposeResult result)> didFinish) {
    std::lock_guard lock(mutex_);
    record("present", {{"recipients", request.recipients}, {"body", request.body}});
    MessageComposeResult result = MessageComposeResult::Failed;
    // A refused request keeps the Failed result and takes no scripted answer, so the script stays
    // in step with the composers really shown.
    if (canSend_ && !request.recipients.empty()) {
        shown_ = request;
        Answer<NoValue> answer = answers_.next();
        result = answer.outcome == Outcome::Success  ? MessageComposeResult::Sent
                 : answer.outcome == Outcome::Cancel ? MessageComposeResult::Cancelled
                                                     : MessageComposeResult::Failed;
    }
    // The carrier takes the message when the user sends it, before the app hears back.
    Carrier carrier =
        result == MessageComposeResult::Sent && !ownNumber_.empty() ? carrier_ : nullptr;
    if (carrier) record("carry", {{"recipients", request.recipients}});
    // The task owns copies of the carrier, number and request, so later setter calls don't change
    // a message already on its way. It runs on the main loop without the lock, and a reset before
    // then drops both the carrying and the result.
    answerLocked([result, didFinish = std::move(didFinish), carrier = std::move(carrier),
                  from = ownNumber_, request] {
        if (carrier) {
            for (const auto& to : request.recipients) carrier(from, to, request.body);
        }
        if (didFinish) didFinish(result);
    });
}

void SmsComposerStandIn::dismiss(bool animated) {
    std::lock_guard lock(mutex_);
    record("dismiss", {{"animated", animated}});
    shown_.reset();
}

void SmsComposerStandIn::setCanSendText(bool can) {
    std::lock_guard lock(mutex_);
    canSend_ = can;
}

void SmsComposerStandIn::setCarrier(Carrier carrier) {
    std::lock_guard lock(mutex_);
    carrier_ = std::move(carrier);
}

void SmsComposerStandIn::setOwnNumber(std::string number) {
    std::lock_guard lock(mutex_);
    ownNumber_ = std::move(number);
}

bool SmsComposerStandIn::isShowing() const {
    std::lock_guard lock(mutex_);
    return shown_.has_value();
}

std::optional<SmsComposeRequest> SmsComposerStandIn::shownRequest() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

}  // namespace platform::services
