#include "platform/services/Biometrics.h"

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
    : device_(device), invalidated_(std::make_shared<std::atomic<bool>>(false)) {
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
        biometryType_ = device_.type_;
        device_.record("canEvaluatePolicy",
                       {{"context", id_},
                        {"policy", policyName(policy)},
                        {"errorCode", refusal ? nlohmann::json(refusal->code) : nlohmann::json()}});
    }
    if (invalidated_->load()) refusal = laError(LAErrorInvalidContext);
    if (refusal && error) *error = *refusal;
    return !refusal.has_value();
}

void AuthenticationContext::evaluatePolicy(LAPolicy policy, const std::string& localizedReason,
                                           LAReply reply) {
    std::optional<Error> refusal;
    {
        std::lock_guard lock(device_.mutex_);
        refusal = device_.policyErrorLocked(policy);
    }
    nlohmann::json args = {
        {"context", id_},
        {"policy", policyName(policy)},
        {"reason", localizedReason},
        {"fallbackTitle", fallbackTitle_ ? nlohmann::json(*fallbackTitle_) : nlohmann::json()}};
    device_.evaluate(id_, "evaluatePolicy", std::move(args), refusal,
                     policy == LAPolicy::DeviceOwnerAuthentication, invalidated_, std::move(reply));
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
    device_.evaluate(id_, "evaluateAccessControl", std::move(args), refusal,
                     (accessControl.flags & AccessControlDevicePasscode) != 0, invalidated_,
                     std::move(reply));
}

void AuthenticationContext::invalidate() {
    invalidated_->store(true);
    device_.record("invalidate", {{"context", id_}});
}

// ---- BiometricsStandIn ----

BiometricsStandIn::BiometricsStandIn() : StandIn("biometrics") {}

void BiometricsStandIn::resetState() {
    type_ = BiometryType::TouchID;
    enrolled_ = true;
    passcodeSet_ = true;
    lockedOut_ = false;
    answers_ = AnswerScript<NoValue>();
}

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
    (void)contextId;
    std::lock_guard lock(mutex_);
    if (invalidated->load()) refusal = laError(LAErrorInvalidContext);
    args["prompted"] = !refusal.has_value();
    record(what, std::move(args));

    std::optional<Answer<NoValue>> answer;
    if (!refusal) answer = answers_.next();
    answerLocked([this, refusal, answer, passcodePrompt, invalidated, reply = std::move(reply)] {
        bool success = false;
        std::optional<Error> error = refusal;
        if (!refusal) {
            if (invalidated->load()) {
                error = laError(LAErrorAppCancel);
            } else if (answer->outcome == Outcome::Success) {
                success = true;
            } else if (answer->outcome == Outcome::Cancel) {
                error = laError(LAErrorUserCancel);
            } else {
                error = answer->error;
                if (error->domain.empty()) *error = laError(error->code);
            }
            std::lock_guard lock(mutex_);
            if (success && passcodePrompt) lockedOut_ = false;
            if (error && error->code == LAErrorBiometryLockout) lockedOut_ = true;
        }
        if (reply) reply(success, error);
    });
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
    lockedOut_ = lockedOut;
}

bool BiometricsStandIn::isLockedOut() const {
    std::lock_guard lock(mutex_);
    return lockedOut_;
}

}  // namespace platform::services
