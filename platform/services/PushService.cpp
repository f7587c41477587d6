/*
 * Simulates a push client inside the process: it records the requests made of it and takes the
 * outcome of sign-in, alias and tag requests from answer scripts instead of a server. Setup draws
 * a sign-in answer and queues a step that stores the registration id and then runs the login
 * handler. Alias and tag calls draw from one shared script, store their value at once on success
 * and queue the completion. Injected messages are queued as well and look up the delegate only on
 * delivery. The queued steps that read shared state take mutex_ again and release it before
 * calling the app.
 */
#include "platform/services/PushService.h"

namespace platform::services {

namespace {
const char* const kDefaultRegistrationId = "stand-in-registration-id";
}

PushServiceStandIn::PushServiceStandIn()
    : StandIn("push"), signInAnswers_(Answer<std::string>::success(kDefaultRegistrationId)) {}

void PushServiceStandIn::resetState() {
    delegate_.reset();
    didLogin_ = nullptr;
    registrationId_.clear();
    // Back to nullopt rather than to an empty value, so "never set" stays distinct from an alias
    // or tag set that the app set to empty.
    alias_.reset();
    tags_.reset();
    // A new script replaces the old one, so answers still queued by a previous user are gone and
    // sign-in succeeds with the default id again.
    signInAnswers_ =
        AnswerScript<std::string>(Answer<std::string>::success(kDefaultRegistrationId));
    tagAliasAnswers_ = AnswerScript<NoValue>();
}

void PushServiceStandIn::registerForRemoteNotificationConfig(
    int types, std::weak_ptr<PushNotificationCenterDelegate> delegate) {
    std::lock_guard lock(mutex_);
    // The record has to come before the move below, since a moved-from weak_ptr counts as expired
    // and hasDelegate would then always be false.
    record("registerForRemoteNotificationConfig",
           {{"types", types}, {"hasDelegate", !delegate.expired()}});
    delegate_ = std::move(delegate);
}

void PushServiceStandIn::setupWithOption(const nlohmann::json& launchOptions,
                                         const std::string& appKey, const std::string& channel,
                                         bool apsForProduction,
                                         const std::optional<std::string>& advertisingIdentifier) {
    std::lock_guard lock(mutex_);
    record("setupWithOption",
           {{"launchOptions", launchOptions},
            {"appKey", appKey},
            {"channel", channel},
            {"apsForProduction", apsForProduction},
            {"advertisingIdentifier",
             advertisingIdentifier ? nlohmann::json(*advertisingIdentifier) : nlohmann::json()}});
    // Drawn before the key is checked, so a call with an empty key still uses up one scripted
    // answer.
    Answer<std::string> answer = signInAnswers_.next();
    // A client without a key cannot sign in, whatever the script says.
    if (appKey.empty()) {
        answer = Answer<std::string>::failure(serviceError(kPushErrorDomain, 1008, "no app key"));
    }
    answerLocked([this, answer] {
        std::function<void()> notice;
        {
            std::lock_guard lock(mutex_);
            // A success that carries an empty id is treated like a failed sign-in: nothing is
            // stored and no notice goes out.
            if (answer.outcome != Outcome::Success || answer.value.empty()) return;
            registrationId_ = answer.value;
            // Read at delivery, so a handler installed after setupWithOption but before this step
            // runs is still called.
            notice = didLogin_;
        }
        // The id is stored before this call, so the handler can already read it through
        // registrationID().
        if (notice) notice();
    });
}

void PushServiceStandIn::registerDeviceToken(const std::string& deviceToken) {
    record("registerDeviceToken", {{"deviceToken", deviceToken}});
}

void PushServiceStandIn::handleRemoteNotification(const nlohmann::json& userInfo) {
    record("handleRemoteNotification", {{"userInfo", userInfo}});
}

void PushServiceStandIn::setAlias(const std::string& alias, PushAliasCompletion completion,
                                  int seq) {
    std::lock_guard lock(mutex_);
    record("setAlias", {{"alias", alias}, {"seq", seq}, {"hasCompletion", bool(completion)}});
    // Aliases and tags share this script: with a failure followed by a success queued, setAlias
    // then setTags makes the alias fail and the tags succeed. An answer is used up even when there
    // is no completion.
    Answer<NoValue> answer = tagAliasAnswers_.next();
    // Stored right away, so alias() shows the new value before the completion has run; any other
    // outcome keeps the earlier alias.
    if (answer.outcome == Outcome::Success) alias_ = alias;
    if (!completion) return;
    answerLocked([completion = std::move(completion), answer, alias, seq] {
        int code = answer.outcome == Outcome::Success ? 0 : static_cast<int>(answer.error.code);
        // Zero means success to the receiver, so an unsuccessful answer without an error code is
        // reported as -1, while one with code 1008 stays 1008.
        if (answer.outcome != Outcome::Success && code == 0) code = -1;
        completion(code, alias, seq);
    });
}

void PushServiceStandIn::setTags(const std::set<std::string>& tags, PushTagsCompletion completion,
                                 int seq) {
    std::lock_guard lock(mutex_);
    record("setTags", {{"tags", tags}, {"seq", seq}, {"hasCompletion", bool(completion)}});
    Answer<NoValue> answer = tagAliasAnswers_.next();
    if (answer.outcome == Outcome::Success) tags_ = tags;
    if (!completion) return;
    answerLocked([completion = std::move(completion), answer, tags, seq] {
        int code = answer.outcome == Outcome::Success ? 0 : static_cast<int>(answer.error.code);
        // The same rule as for aliases: only a successful answer may reach the completion as 0.
        if (answer.outcome != Outcome::Success && code == 0) code = -1;
        completion(code, tags, seq);
    });
}

void PushServiceStandIn::resetBadge() { record("resetBadge"); }

std::string PushServiceStandIn::registrationID() {
    std::lock_guard lock(mutex_);
    record("registrationID");
    return registrationId_;
}

void PushServiceStandIn::setNetworkDidLoginHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    didLogin_ = std::move(handler);
}

std::optional<std::string> PushServiceStandIn::alias() const {
    std::lock_guard lock(mutex_);
    return alias_;
}

std::optional<std::set<std::string>> PushServiceStandIn::tags() const {
    std::lock_guard lock(mutex_);
    return tags_;
}

void PushServiceStandIn::deliverForegroundNotification(const nlohmann::json& userInfo,
                                                       bool isRemote) {
    std::lock_guard lock(mutex_);
    deliverLocked([this, userInfo, isRemote] {
        std::shared_ptr<PushNotificationCenterDelegate> delegate;
        {
            std::lock_guard lock(mutex_);
            // Resolved on delivery, not on injection: the delegate registered at that moment gets
            // the message, and the shared_ptr keeps it alive during the call. If it is gone, the
            // message is dropped.
            delegate = delegate_.lock();
        }
        if (!delegate) return;
        // Taken before the call because the delegate may keep the completion and run it much
        // later; it is then recorded only if current() still holds.
        auto current = stillCurrent();
        delegate->willPresentNotification(
            PushNotification{userInfo, isRemote}, [this, current](int options) {
                if (current()) {
                    record("willPresentNotification.completion", {{"options", options}});
                }
            });
    });
}

void PushServiceStandIn::deliverNotificationResponse(const nlohmann::json& userInfo,
                                                     bool isRemote) {
    std::lock_guard lock(mutex_);
    deliverLocked([this, userInfo, isRemote] {
        std::shared_ptr<PushNotificationCenterDelegate> delegate;
        {
            std::lock_guard lock(mutex_);
            delegate = delegate_.lock();
        }
        if (!delegate) return;
        auto current = stillCurrent();
        delegate->didReceiveNotificationResponse(
            PushNotification{userInfo, isRemote}, [this, current] {
                if (current()) record("didReceiveNotificationResponse.completion");
            });
    });
}

}  // namespace platform::services
