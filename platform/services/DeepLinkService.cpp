/*
 * Plays the deep-link client with one stored handler and two scripts of answers, one for the
 * session start and one for URLs and activities. Calls record themselves and post an answer; the
 * posted step looks up the handler only when it runs, so a handler replaced in between receives
 * the answer. Injected links take the same route to the handler but bypass both scripts.
 */
#include "platform/services/DeepLinkService.h"

namespace platform::services {

namespace {
Answer<nlohmann::json> emptyLink() {
    return Answer<nlohmann::json>::success(nlohmann::json::object());
}
}  // namespace

DeepLinkStandIn::DeepLinkStandIn()
    : StandIn("deepLink"), sessionAnswers_(emptyLink()), linkAnswers_(emptyLink()) {}

void DeepLinkStandIn::resetState() {
    handler_ = nullptr;
    takesURLs_ = true;
    sessionAnswers_ = AnswerScript<nlohmann::json>(emptyLink());
    linkAnswers_ = AnswerScript<nlohmann::json>(emptyLink());
}

// The caller must already hold the mutex. A cancel posts nothing, so the handler is not called for
// it.
void DeepLinkStandIn::answerWithLocked(const Answer<nlohmann::json>& answer) {
    if (answer.outcome == Outcome::Cancel) return;
    answerLocked([this, answer] {
        DeepLinkHandler handler;
        {
            // The handler is copied under the lock and called after its release, so it can start a
            // new session or hand over another URL from inside the callback.
            std::lock_guard lock(mutex_);
            handler = handler_;
        }
        if (!handler) return;
        if (answer.outcome == Outcome::Success) {
            // A scripted success may carry a JSON null; the handler gets an empty object instead,
            // so it can look up keys without a null check.
            handler(answer.value.is_null() ? nlohmann::json::object() : answer.value, std::nullopt);
        } else {
            handler(nlohmann::json::object(), answer.error);
        }
    });
}

void DeepLinkStandIn::initSession(const nlohmann::json& launchOptions,
                                  bool automaticallyDisplayDeepLinkController,
                                  DeepLinkHandler handler) {
    std::lock_guard lock(mutex_);
    record("initSession",
           {{"launchOptions", launchOptions},
            {"automaticallyDisplayDeepLinkController", automaticallyDisplayDeepLinkController}});
    // A new session replaces the earlier handler, and an empty one makes later answers and links
    // drop.
    handler_ = std::move(handler);
    answerWithLocked(sessionAnswers_.next());
}

bool DeepLinkStandIn::handleURL(const std::string& url) {
    std::lock_guard lock(mutex_);
    record("handleURL", {{"url", url}});
    // A refused URL is still recorded but draws no answer, so the next scripted one waits for the
    // next URL taken.
    if (!takesURLs_) return false;
    answerWithLocked(linkAnswers_.next());
    // True means only that the URL was taken; with a cancel answer or no handler, nothing follows.
    return true;
}

bool DeepLinkStandIn::continueUserActivity(const std::string& webpageURL) {
    std::lock_guard lock(mutex_);
    record("continueUserActivity", {{"webpageURL", webpageURL}});
    if (!takesURLs_) return false;
    answerWithLocked(linkAnswers_.next());
    return true;
}

void DeepLinkStandIn::setTakesURLs(bool takes) {
    std::lock_guard lock(mutex_);
    takesURLs_ = takes;
}

// The parameters are passed on exactly as given; unlike scripted answers, a null is not turned
// into an empty object.
void DeepLinkStandIn::openLink(const nlohmann::json& params) {
    std::lock_guard lock(mutex_);
    deliverLocked([this, params] {
        DeepLinkHandler handler;
        {
            std::lock_guard lock(mutex_);
            handler = handler_;
        }
        if (handler) handler(params, std::nullopt);
    });
}

void DeepLinkStandIn::failLink(const Error& error) {
    std::lock_guard lock(mutex_);
    deliverLocked([this, error] {
        DeepLinkHandler handler;
        {
            std::lock_guard lock(mutex_);
            handler = handler_;
        }
        if (handler) handler(nlohmann::json::object(), error);
    });
}

}  // namespace platform::services
