/*
 * Plays the chat kit without a real screen: setup only sets a flag, and each opening takes its
 * outcome from a script of answers. showChat settles the outcome during the call, while the step
 * it posts stores the request as the shown chat and then tells the caller. Setup has to come
 * before showChat, because the flag is read when the call is made and not when the answer runs.
 */
#include "platform/services/CustomerServiceChat.h"

#include <cctype>

namespace platform::services {

std::optional<std::uint32_t> ChatStyle::colorFromHex(const std::string& text) {
    std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6) return std::nullopt;
    std::uint32_t rgb = 0;
    for (char c : hex) {
        // The cast matters: the ctype functions are undefined for negative char values, which
        // non-ASCII bytes can be.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        // Each digit shifts the earlier ones up by four bits: "1E" gives 1, then 1 * 16 + 14 = 30.
        rgb = rgb * 16 + static_cast<std::uint32_t>(
                             std::isdigit(static_cast<unsigned char>(c))
                                 ? c - '0'
                                 : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    // Six digits fill only the low 24 bits, so the OR sets a full alpha byte: "#1E90FF" becomes
    // 0xFF1E90FF.
    return 0xFF000000u | rgb;
}

CustomerServiceChatStandIn::CustomerServiceChatStandIn() : StandIn("customerServiceChat") {}

void CustomerServiceChatStandIn::resetState() {
    initialized_ = false;
    shown_.reset();
    openAnswers_ = AnswerScript<NoValue>();
}

void CustomerServiceChatStandIn::initWithOrganization(const ChatOrganization& organization,
                                                      const ChatCustomer& customer) {
    std::lock_guard lock(mutex_);
    record("initWithOrganization", {{"domain", organization.domain},
                                    {"appKey", organization.appKey},
                                    {"appId", organization.appId},
                                    {"sdkToken", customer.sdkToken}});
    // The customer's token plays no part here, so an empty one still counts as set up. A later
    // call with an empty organisation field turns the flag off again.
    initialized_ =
        !organization.domain.empty() && !organization.appKey.empty() && !organization.appId.empty();
}

void CustomerServiceChatStandIn::showChat(
    const ChatOpenRequest& request,
    std::function<void(const std::optional<Error>& error)> completion) {
    std::lock_guard lock(mutex_);
    record("showChat",
           {{"robotNavigationTitle", request.robotNavigationTitle},
            {"presentation", request.presentation == ChatPresentation::Push ? "push" : "present"},
            {"fromScreen", request.fromScreen},
            {"hasStyle", request.style != nullptr},
            {"hasCompletion", static_cast<bool>(completion)}});
    // The answer is drawn before the setup check, so an opening that fails for lack of setup still
    // uses up one scripted answer.
    Answer<NoValue> answer = openAnswers_.next();
    if (!initialized_) {
        answer = Answer<NoValue>::failure(serviceError(kChatErrorDomain, 1, "chat not set up"));
    }
    answerLocked([this, request, answer, completion = std::move(completion)] {
        {
            // The lock ends with this block, so the completion runs unlocked and can call
            // isChatShowing or closeChat itself.
            std::lock_guard lock(mutex_);
            // Only a success touches the shown chat; a failed or cancelled opening leaves an
            // earlier one in place.
            if (answer.outcome == Outcome::Success) shown_ = request;
        }
        if (!completion) return;
        if (answer.outcome == Outcome::Success) {
            completion(std::nullopt);
        } else if (answer.outcome == Outcome::Cancel) {
            // A cancel is told to the caller as an error with code 2, distinct from code 1 for a
            // kit that was not set up.
            completion(serviceError(kChatErrorDomain, 2, "chat cancelled"));
        } else {
            completion(answer.error);
        }
    });
}

bool CustomerServiceChatStandIn::isInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

bool CustomerServiceChatStandIn::isChatShowing() const {
    std::lock_guard lock(mutex_);
    return shown_.has_value();
}

std::optional<ChatOpenRequest> CustomerServiceChatStandIn::shownChat() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void CustomerServiceChatStandIn::closeChat() {
    std::lock_guard lock(mutex_);
    shown_.reset();
}

}  // namespace platform::services
