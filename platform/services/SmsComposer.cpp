#include "platform/services/SmsComposer.h"

namespace platform::services {

SmsComposerStandIn::SmsComposerStandIn() : StandIn("smsComposer") {}

void SmsComposerStandIn::resetState() {
    canSend_ = true;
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
    if (canSend_ && !request.recipients.empty()) {
        shown_ = request;
        Answer<NoValue> answer = answers_.next();
        result = answer.outcome == Outcome::Success  ? MessageComposeResult::Sent
                 : answer.outcome == Outcome::Cancel ? MessageComposeResult::Cancelled
                                                     : MessageComposeResult::Failed;
    }
    answerLocked([result, didFinish = std::move(didFinish)] {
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

bool SmsComposerStandIn::isShowing() const {
    std::lock_guard lock(mutex_);
    return shown_.has_value();
}

std::optional<SmsComposeRequest> SmsComposerStandIn::shownRequest() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

}  // namespace platform::services
