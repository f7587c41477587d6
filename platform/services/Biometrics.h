#pragma once
// Biometric authentication in the manner of the phone's LocalAuthentication: an
// authentication context asks whether a policy can be evaluated (and learns the biometry
// type), evaluates a policy or an access control with a reason, and answers through a reply
// block (success, error). BiometricsStandIn is the device behind every context: its
// biometry, enrolment, passcode and lock-out state, and the user's scripted answers.
//
// Ordering and threading:
//  - canEvaluatePolicy answers at once. biometryType() is None until canEvaluatePolicy has
//    been called on the context, as on the phone.
//  - An evaluation never replies inside the call. Its reply runs once, on the main loop
//    (the stand-in for the platform's private queue), unless held; held replies go out when
//    released.
//  - A policy that cannot be evaluated replies with that error and shows no prompt.
//  - A biometric answer of BiometryLockout locks biometrics out; a successful passcode
//    evaluation (the device-owner policy, or an access control) lifts the lock.
//  - invalidate(): a pending evaluation replies AppCancel; later evaluations reply
//    InvalidContext.
//  - A person at the prompt (setWaitsForUser): a prompt without a scripted answer stays up
//    until answerPrompt() answers it; without waiting it takes the default answer at once.
//  - Items of the secure store under an access control (Keychain::setProtectedItem) are
//    released by copyProtectedItem only to a live context whose last evaluation the control
//    accepts: biometry for AccessControlBiometryAny, the passcode for
//    AccessControlDevicePasscode, either for AccessControlUserPresence.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/services/StandIn.h"

namespace platform::services {

enum class LAPolicy : int {
    DeviceOwnerAuthenticationWithBiometrics = 1,
    DeviceOwnerAuthentication = 2,
};

enum class BiometryType : int { None = 0, TouchID = 1, FaceID = 2 };

inline constexpr const char* kLAErrorDomain = "com.apple.LocalAuthentication";

enum LAErrorCode : long {
    LAErrorAuthenticationFailed = -1,
    LAErrorUserCancel = -2,
    LAErrorUserFallback = -3,
    LAErrorSystemCancel = -4,
    LAErrorPasscodeNotSet = -5,
    LAErrorBiometryNotAvailable = -6,
    LAErrorBiometryNotEnrolled = -7,
    LAErrorBiometryLockout = -8,
    LAErrorAppCancel = -9,
    LAErrorInvalidContext = -10,
    LAErrorNotInteractive = -1004,
};

// An LAErrorDomain error with the platform's message for the code.
Error laError(long code);

// The keychain access-control object that an access-control evaluation checks.
inline constexpr const char* kAccessibleWhenUnlockedThisDeviceOnly = "WhenUnlockedThisDeviceOnly";
enum AccessControlFlags : std::uint32_t {
    AccessControlUserPresence = 1u << 0,
    AccessControlBiometryAny = 1u << 1,
    AccessControlDevicePasscode = 1u << 4,
};
struct AccessControl {
    std::string protection = kAccessibleWhenUnlockedThisDeviceOnly;
    std::uint32_t flags = AccessControlDevicePasscode;
};
enum class AccessControlOperation : int {
    CreateItem = 0,
    UseItem = 1,
    CreateKey = 2,
    UseKeySign = 3,
};

using LAReply = std::function<void(bool success, const std::optional<Error>& error)>;

class BiometricsStandIn;

class AuthenticationContext {
  public:
    // A context on the device of Services::shared().biometrics().
    AuthenticationContext();
    explicit AuthenticationContext(BiometricsStandIn& device);
    AuthenticationContext(const AuthenticationContext&) = delete;
    AuthenticationContext& operator=(const AuthenticationContext&) = delete;

    // nullopt: the platform's own fallback title; "" hides the fallback button.
    void setLocalizedFallbackTitle(std::optional<std::string> title);
    const std::optional<std::string>& localizedFallbackTitle() const { return fallbackTitle_; }

    bool canEvaluatePolicy(LAPolicy policy, Error* error = nullptr);
    BiometryType biometryType() const { return biometryType_; }
    void evaluatePolicy(LAPolicy policy, const std::string& localizedReason, LAReply reply);
    void evaluateAccessControl(const AccessControl& accessControl, AccessControlOperation operation,
                               const std::string& localizedReason, LAReply reply);
    void invalidate();

    // The protected item under (service, account) when this context may read it, else nullopt.
    std::optional<std::vector<std::uint8_t>> copyProtectedItem(const std::string& service,
                                                               const std::string& account) const;
    // Stores bytes under an access control (the phone's item added with one).
    static bool addProtectedItem(const std::string& service, const std::string& account,
                                 std::span<const std::uint8_t> bytes,
                                 const AccessControl& accessControl);

  private:
    struct Passed {
        std::atomic<bool> biometry{false};
        std::atomic<bool> passcode{false};
    };

    BiometricsStandIn& device_;
    std::optional<std::string> fallbackTitle_;
    BiometryType biometryType_ = BiometryType::None;
    std::shared_ptr<std::atomic<bool>> invalidated_;
    std::shared_ptr<Passed> passed_;
    std::uint64_t id_;
};

class BiometricsStandIn : public StandIn {
  public:
    BiometricsStandIn();

    // Device state. Defaults: Touch ID hardware, enrolled, passcode set, not locked out.
    void setBiometryType(BiometryType type);  // None: no biometric hardware
    void setEnrolled(bool enrolled);
    void setPasscodeSet(bool set);
    void setLockedOut(bool lockedOut);
    bool isLockedOut() const;

    // The user's answers to prompts, biometric and passcode alike, in order (default
    // success). Cancel replies LAErrorUserCancel; a failure replies its error (see laError).
    AnswerScript<NoValue>& answers() { return answers_; }

    // See the guarantees above. Off by default (tests script their answers).
    void setWaitsForUser(bool wait);
    // Answers the oldest waiting prompt, else queues the answer for the next prompt.
    void answerPrompt(Answer<NoValue> answer);
    std::size_t waitingPromptCount() const;

  private:
    friend class AuthenticationContext;

    void resetState() override;
    // The reason a policy cannot be evaluated now, if any. Lock held.
    std::optional<Error> policyErrorLocked(LAPolicy policy) const;
    void evaluate(std::uint64_t contextId, const char* what, nlohmann::json args,
                  std::optional<Error> refusal, bool passcodePrompt,
                  std::shared_ptr<std::atomic<bool>> invalidated, LAReply reply);
    // The reply of one prompt to the given answer. Lock held.
    void answerPromptLocked(std::optional<Error> refusal, std::optional<Answer<NoValue>> answer,
                            bool passcodePrompt, std::shared_ptr<std::atomic<bool>> invalidated,
                            LAReply reply);
    void cancelWaitingPrompts(std::uint64_t contextId);

    struct WaitingPrompt {
        std::uint64_t contextId = 0;
        bool passcodePrompt = false;
        std::shared_ptr<std::atomic<bool>> invalidated;
        LAReply reply;
    };

    BiometryType type_ = BiometryType::TouchID;
    bool enrolled_ = true;
    bool passcodeSet_ = true;
    bool lockedOut_ = false;
    std::uint64_t nextContextId_ = 1;
    AnswerScript<NoValue> answers_;
    bool waitsForUser_ = false;
    std::deque<WaitingPrompt> waiting_;
};

}  // namespace platform::services
