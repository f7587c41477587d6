/*
 * Simulates biometric and passcode prompts for authentication contexts that share one device. A
 * context works out whether the device refuses, then hands its reply to the device's evaluate,
 * which refuses, answers from the script or parks the prompt until answerPrompt. Each of these
 * ends in answerPromptLocked, which schedules the reply. On success the context's wrapper notes
 * which kind of proof was given, and copyProtectedItem reads those notes to decide whether to
 * release a stored item. Device state is guarded by the device's mutex, while the invalidated and
 * passed flags are shared atomics that pending replies keep alive.
 */
#include "platform/services/Biometrics.h"

#include "platform/foundation/Keychain.h"
#include "platform/services/Services.h"

namespace platform::services {

Error laError(long code) {
    const char* message = "Authentication failed.";
    switch (code) {
        case LAErrorAuthenticationFailed:
            message = "Application retry limit exceeded.";
            break;
        case LAErrorUserCancel:
            message = "Canceled by user.";
            break;
        case LAErrorUserFallback:
            message = "Fallback authentication mechanism selected.";
            break;
        case LAErrorSystemCancel:
            message = "Canceled by system.";
            break;
        case LAErrorPasscodeNotSet:
            message = "Passcode not set.";
            break;
        case LAErrorBiometryNotAvailable:
            message = "Biometry is not available on this device.";
            break;
        case LAErrorBiometryNotEnrolled:
            message = "No identities are enrolled.";
            break;
        case LAErrorBiometryLockout:
            message = "Biometry is locked out.";
            break;
        case LAErrorAppCancel:
            message = "Canceled by another authentication.";
            break;
        case LAErrorInvalidContext:
            message = "Invalid context.";
            break;
        case LAErrorNotInteractive:
            message = "Not interactive.";
            break;
        // An unlisted code is kept in the error and gets the general message set above.
        default:
            break;
    }
    return Error{kLAErrorDomain, code, message};
}

namespace {
const char* policyName(LAPolicy policy) {
    return policy == LAPolicy::DeviceOwnerAuthentication
               ? "deviceOwnerAuthentication"
               : "deviceOwnerAuthenticationWithBiometrics";
}
}  // namespace

// ---- AuthenticationContext ----

AuthenticationContext::AuthenticationContext()
    : AuthenticationContext(Services::shared().biometrics()) {}

AuthenticationContext::AuthenticationContext(BiometricsStandIn& device)
    : device_(device),
      invalidated_(std::make_shared<std::atomic<bool>>(false)),
      passed_(std::make_shared<Passed>()) {
    // The id counter belongs to the device and is shared by its contexts, so it is taken under the
    // device's lock. The id ties waiting prompts to their context.
    std::lock_guard lock(device_.mutex_);
    id_ = device_.nextContextId_++;
}

void AuthenticationContext::setLocalizedFallbackTitle(std::optional<std::string> title) {
    fallbackTitle_ = std::move(title);
}

bool AuthenticationContext::canEvaluatePolicy(LAPolicy policy, Error* error) {
    std::optional<Error> refusal;
    {
        std::lock_guard lock(device_.mutex_);
        refusal = device_.policyErrorLocked(policy);
        // Learned even when the policy is refused, so the caller can still name the sensor, say
        // when nobody is enrolled.
        biometryType_ = device_.type_;
        device_.record("canEvaluatePolicy",
                       {{"context", id_},
                        {"policy", policyName(policy)},
                        {"errorCode", refusal ? nlohmann::json(refusal->code) : nlohmann::json()}});
    }
    // Invalidation overrides the device's own reason. The caller's error is written only on
    // refusal and is left untouched on success.
    if (invalidated_->load()) refusal = laError(LAErrorInvalidContext);
    if (refusal && error) *error = *refusal;
    return !refusal.has_value();
}

void AuthenticationContext::evaluatePolicy(LAPolicy policy, const std::string& localizedReason,
                                           LAReply reply) {
    std::optional<Error> refusal;
    {
        // This lock ends with the block, before evaluate takes the same mutex.
        std::lock_guard lock(device_.mutex_);
        refusal = device_.policyErrorLocked(policy);
    }
    nlohmann::json args = {
        {"context", id_},
        {"policy", policyName(policy)},
        {"reason", localizedReason},
        {"fallbackTitle", fallbackTitle_ ? nlohmann::json(*fallbackTitle_) : nlohmann::json()}};
    const bool biometric = policy == LAPolicy::DeviceOwnerAuthenticationWithBiometrics;
    // Captures the shared flags instead of the context, so a reply can arrive after the context is
    // destroyed. The flag is set before the caller's reply runs, so that reply can already call
    // copyProtectedItem.
    LAReply noted = [passed = passed_, biometric, reply = std::move(reply)](
                        bool success, const std::optional<Error>& error) {
        if (success) (biometric ? passed->biometry : passed->passcode).store(true);
        if (reply) reply(success, error);
    };
    device_.evaluate(id_, "evaluatePolicy", std::move(args), refusal, !biometric, invalidated_,
                     std::move(noted));
}

void AuthenticationContext::evaluateAccessControl(const AccessControl& accessControl,
                                                  AccessControlOperation operation,
                                                  const std::string& localizedReason,
                                                  LAReply reply) {
    std::optional<Error> refusal;
    {
        std::lock_guard lock(device_.mutex_);
        if (!device_.passcodeSet_) refusal = laError(LAErrorPasscodeNotSet);
    }
    nlohmann::json args = {{"context", id_},
                           {"protection", accessControl.protection},
                           {"flags", accessControl.flags},
                           {"operation", static_cast<int>(operation)},
                           {"reason", localizedReason}};
    // The passcode bit alone decides the kind of proof. Flags 16 (DevicePasscode) note a passcode;
    // flags 1 (UserPresence) note biometry, which copyProtectedItem accepts for such an item.
    const bool passcode = (accessControl.flags & AccessControlDevicePasscode) != 0;
    LAReply noted = [passed = passed_, passcode, reply = std::move(reply)](
                        bool success, const std::optional<Error>& error) {
        if (success) (passcode ? passed->passcode : passed->biometry).store(true);
        if (reply) reply(success, error);
    };
    device_.evaluate(id_, "evaluateAccessControl", std::move(args), refusal, passcode, invalidated_,
                     std::move(noted));
}

void AuthenticationContext::invalidate() {
    // Set before the waiting prompts are cancelled: their replies read this flag when they run and
    // turn into AppCancel because of it.
    invalidated_->store(true);
    device_.record("invalidate", {{"context", id_}});
    device_.cancelWaitingPrompts(id_);
}

std::optional<std::vector<std::uint8_t>> AuthenticationContext::copyProtectedItem(
    const std::string& service, const std::string& account) const {
    auto item = Keychain::protectedItemForAuthentication(service, account);
    bool released = false;
    if (item && !invalidated_->load()) {
        const std::uint32_t flags = item->accessFlags;
        const bool biometry = passed_->biometry.load();
        const bool passcode = passed_->passcode.load();
        // The strictest bit comes first. With flags 18 (BiometryAny and DevicePasscode) only a
        // biometric pass releases the item, and with none of the three bits it stays closed.
        if (flags & AccessControlBiometryAny) {
            released = biometry;
        } else if (flags & AccessControlDevicePasscode) {
            released = passcode;
        } else if (flags & AccessControlUserPresence) {
            released = biometry || passcode;
        }
    }
    // The record tells whether the item was found and released, but leaves out its bytes.
    device_.record("copyProtectedItem", {{"context", id_},
                                         {"service", service},
                                         {"found", item.has_value()},
                                         {"released", released}});
    if (!released) return std::nullopt;
    return std::move(item->bytes);
}

bool AuthenticationContext::addProtectedItem(const std::string& service, const std::string& account,
                                             std::span<const std::uint8_t> bytes,
                                             const AccessControl& accessControl) {
    return Keychain::setProtectedItem(service, account, bytes, accessControl.flags);
}

// ---- BiometricsStandIn ----

BiometricsStandIn::BiometricsStandIn() : StandIn("biometrics") {}

// Waiting prompts are dropped without a reply. The context id counter keeps running, so contexts
// made after a reset do not share an id with older ones.
void BiometricsStandIn::resetState() {
    type_ = BiometryType::TouchID;
    enrolled_ = true;
    passcodeSet_ = true;
    lockedOut_ = false;
    answers_ = AnswerScript<NoValue>();
    waitsForUser_ = false;
    waiting_.clear();
}

// Call with the mutex held. The device-owner policy needs only a passcode, so a biometric lock-out
// does not block it. For biometrics the order picks the error: with neither passcode nor enrolment
// the answer is PasscodeNotSet (-5), not BiometryNotEnrolled (-7).
std::optional<Error> BiometricsStandIn::policyErrorLocked(LAPolicy policy) const {
    if (policy == LAPolicy::DeviceOwnerAuthentication) {
        if (!passcodeSet_) return laError(LAErrorPasscodeNotSet);
        return std::nullopt;
    }
    if (type_ == BiometryType::None) return laError(LAErrorBiometryNotAvailable);
    if (!passcodeSet_) return laError(LAErrorPasscodeNotSet);
    if (!enrolled_) return laError(LAErrorBiometryNotEnrolled);
    if (lockedOut_) return laError(LAErrorBiometryLockout);
    return std::nullopt;
}

void BiometricsStandIn::evaluate(std::uint64_t contextId, const char* what, nlohmann::json args,
                                 std::optional<Error> refusal, bool passcodePrompt,
                                 std::shared_ptr<std::atomic<bool>> invalidated, LAReply reply) {
    std::lock_guard lock(mutex_);
    // Checked again here because the callers look only at the device's state. It replaces any
    // reason they found.
    if (invalidated->load()) refusal = laError(LAErrorInvalidContext);
    args["prompted"] = !refusal.has_value();
    record(what, std::move(args));

    // A queued answer goes before waiting, so a script still works while waitsForUser_ is on. A
    // refused evaluation never waits.
    if (!refusal && waitsForUser_ && answers_.queuedCount() == 0) {
        // The prompt stays up until the person answers it.
        waiting_.push_back({contextId, passcodePrompt, std::move(invalidated), std::move(reply)});
        return;
    }
    std::optional<Answer<NoValue>> answer;
    // A refusal leaves the script alone: with one answer queued, it is still there for the next
    // real prompt.
    if (!refusal) answer = answers_.next();
    answerPromptLocked(refusal, answer, passcodePrompt, std::move(invalidated), std::move(reply));
}

// Call with the mutex held. Either refusal or answer must be set, since the answer is dereferenced
// whenever there is no refusal.
void BiometricsStandIn::answerPromptLocked(std::optional<Error> refusal,
                                           std::optional<Answer<NoValue>> answer,
                                           bool passcodePrompt,
                                           std::shared_ptr<std::atomic<bool>> invalidated,
                                           LAReply reply) {
    answerLocked([this, refusal, answer, passcodePrompt, invalidated, reply = std::move(reply)] {
        bool success = false;
        std::optional<Error> error = refusal;
        if (!refusal) {
            // Read when the reply runs, not when it was scheduled, so an invalidate in between
            // still turns a scripted success into AppCancel.
            if (invalidated->load()) {
                error = laError(LAErrorAppCancel);
            } else if (answer->outcome == Outcome::Success) {
                success = true;
            } else if (answer->outcome == Outcome::Cancel) {
                error = laError(LAErrorUserCancel);
            } else {
                error = answer->error;
                // A scripted failure may carry just a code; the domain and message are filled in
                // from it.
                if (error->domain.empty()) *error = laError(error->code);
            }
            // Held to the end of this block only, so the reply below runs without it and may start
            // another evaluation.
            std::lock_guard lock(mutex_);
            // Only a passcode success lifts the lock-out; a biometric success leaves it as it is.
            // A refused evaluation skips this block and changes nothing.
            if (success && passcodePrompt) lockedOut_ = false;
            if (error && error->code == LAErrorBiometryLockout) lockedOut_ = true;
        }
        if (reply) reply(success, error);
    });
}

void BiometricsStandIn::setWaitsForUser(bool wait) {
    std::lock_guard lock(mutex_);
    // Affects later evaluations; prompts already waiting stay until they are answered or
    // cancelled.
    waitsForUser_ = wait;
}

void BiometricsStandIn::answerPrompt(Answer<NoValue> answer) {
    std::lock_guard lock(mutex_);
    // With one prompt waiting, two calls in a row answer that prompt and queue the second answer
    // for the next one.
    if (waiting_.empty()) {
        answers_.enqueue(std::move(answer));
        return;
    }
    WaitingPrompt prompt = std::move(waiting_.front());
    waiting_.pop_front();
    // No refusal here, since only prompts that passed the checks are parked. The prompt's kind
    // goes along so that a passcode success can lift the lock-out.
    answerPromptLocked(std::nullopt, std::move(answer), prompt.passcodePrompt,
                       std::move(prompt.invalidated), std::move(prompt.reply));
}

std::size_t BiometricsStandIn::waitingPromptCount() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

void BiometricsStandIn::cancelWaitingPrompts(std::uint64_t contextId) {
    std::lock_guard lock(mutex_);
    // Prompts of other contexts keep their place in the queue. The success passed below is only a
    // filler: invalidate has already set the flag that overrides it.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->contextId != contextId) {
            ++it;
            continue;
        }
        // An invalidated context's prompt goes away with AppCancel.
        answerPromptLocked(std::nullopt, Answer<NoValue>::success(), it->passcodePrompt,
                           std::move(it->invalidated), std::move(it->reply));
        // The reply has been moved out, so the entry must leave the queue before answerPrompt
        // could pick it. erase gives the next position, which is why this branch does not advance
        // it.
        it = waiting_.erase(it);
    }
}

void BiometricsStandIn::setBiometryType(BiometryType type) {
    std::lock_guard lock(mutex_);
    type_ = type;
}

void BiometricsStandIn::setEnrolled(bool enrolled) {
    std::lock_guard lock(mutex_);
    enrolled_ = enrolled;
}

void BiometricsStandIn::setPasscodeSet(bool set) {
    std::lock_guard lock(mutex_);
    passcodeSet_ = set;
}

void BiometricsStandIn::setLockedOut(bool lockedOut) {
    std::lock_guard lock(mutex_);
    // Consulted for the biometric policy only, and cleared again by the next successful passcode
    // prompt.
    lockedOut_ = lockedOut;
}

bool BiometricsStandIn::isLockedOut() const {
    std::lock_guard lock(mutex_);
    return lockedOut_;
}

}  // namespace platform::services
