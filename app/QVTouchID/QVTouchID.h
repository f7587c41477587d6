#pragma once
// The one biometric service of the process (Touch ID / Face ID through the platform's
// authentication context). It tells whether the device can use biometrics and gives the word
// every biometric text shows, unlocks the app, confirms payments and turns biometric payment
// on, and keeps the device's list of users with biometric payment on, the per-user ever-on
// flag and the per-user counter of the trade-result suggestion.
//
// The payment credential is a random secret made when biometric payment is turned on: 32
// lower-case hexadecimal characters, kept only in the secure item store under an access
// control, released only to an authentication context whose biometric prompt was answered
// yes. The registration and the payment requests carry it; it is never written to the
// user-defaults store nor logged.
//
// Ordering and threading (main thread; the platform's replies arrive on the main loop):
//  - One operation is pending at a time: handleTouchIDEvent stores the completion and the
//    check type, replacing the previous ones (they are not cleared after use); the class
//    unlock entry replaces a pending payment's completion by none.
//  - Completions take (success, failure type, result). A payment of check type 1 or 19
//    answers with the secret without any request; other check types answer with the pay
//    token of the server's check. Failure 4 means: use the payment password; 3: biometrics
//    were locked and the device-passcode prompt was cancelled; 1: a failed match while
//    turning payment on; 0 anything else.
//  - A lock-out asks for the device passcode once per operation; a second lock-out in the
//    same operation ends it (a payment with failure 4), so the prompts never loop.
//  - Each evaluation uses a new context; a restart after the passcode comes 0.1 s later.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "platform/foundation/Error.h"

namespace platform::services {
class AuthenticationContext;
struct AccessControl;
}  // namespace platform::services

enum QVTouchIDActionType : std::uint64_t {
    QVTouchIDActionTypeUnlock = 0,
    QVTouchIDActionTypePayment = 1,
    QVTouchIDActionTypeSetting = 2,  // turn biometric payment on
};

// 2 is never produced; callers treat it like 4.
enum QVTouchIDFailureType : std::uint64_t {
    QVTouchIDFailureTypeNone = 0,
    QVTouchIDFailureTypeNotMatch = 1,
    QVTouchIDFailureTypeNotAvailable = 2,
    QVTouchIDFailureTypePasscodeCancel = 3,
    QVTouchIDFailureTypeUsePassword = 4,
};

using QVTouchIDCompletionBlock = std::function<void(bool success, QVTouchIDFailureType failureType,
                                                    const std::optional<std::string>& result)>;

// State keys (user-defaults store). The two per-user keys are followed by the user id.
inline constexpr const char KQVTouchIDPaymentListKey[] = "QVTouchIDPaymentList";
inline constexpr const char KQVTouchIDPaymentEverSetSuccessKey[] = "QVTouchIDPaymentEverSetSuccess";
inline constexpr const char KQVTouchIDPaymentTipNumberKey[] = "QVTouchIDPaymentTipNumber";
// The device list's length.
inline constexpr std::size_t KQVTouchIDPaymentListLimit = 5;
// Where the payment secret lives in the secure item store (account: the user id).
inline constexpr const char KQVTouchIDPaymentSecretService[] = "QVTouchIDPaymentSecret";
// The delay before an action restarts after the device passcode, in seconds.
inline constexpr double KQVTouchIDRestartDelay = 0.1;

class QVTouchID : public QVConnectionItemDelegate, public std::enable_shared_from_this<QVTouchID> {
  public:
    // ---- Class operations
    static QVTouchID& sharedInstance();
    static std::shared_ptr<QVTouchID> sharedInstancePtr();

    static bool deviceSupportTouchID();
    static bool deviceSupportFaceID();
    // "面容" on Face ID devices and screens of size class 5, else "指纹" when biometrics can
    // be used, else nullopt (asked again next time). The first answer holds for the process.
    static std::optional<std::string> getQVLAContextTitle();
    // The word, or "" on a device without biometrics.
    static std::string titleWord() { return getQVLAContextTitle().value_or(""); }

    // YES when biometrics are supported and the device list holds the user; a listed user who
    // is not last is moved to the end.
    static bool touchIDPaymentAvailable();
    // The app's unlock entry (start-up, return from the background, guide, lock screen).
    static void handleTouchIDUnlockEvent();

    static bool showTouchIDPaymentTipView();
    static void addTouchIDPaymentTipNumber();
    static void subtractTouchIDPaymentTipNumber();
    static bool touchIDPaymentEverSetSuccess();
    static void handleSaveCurrentUserTouchIDPaymentIndexEvent();
    static void handleClearCurrentUserTouchIDPaymentIndexEvent();

    // ---- Instance operations
    // Stores the completion and the check type, then runs the action (outside 0...2: nothing).
    void handleTouchIDEvent(QVTouchIDActionType actionType,
                            QVCheckPaymentPwdType checkPaymentPwdType,
                            QVTouchIDCompletionBlock completion);
    // The pending completion, when there is one, gets (NO, 4, nil).
    void handleTouchIDAlertCompletion();

    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;

    QVCheckPaymentPwdType checkPaymentPwdType() const { return checkPaymentPwdType_; }
    const QVTouchIDCompletionBlock& completionBlock() const { return completionBlock_; }

    QVTouchID();
    ~QVTouchID() override;
    QVTouchID(const QVTouchID&) = delete;
    QVTouchID& operator=(const QVTouchID&) = delete;

  private:
    // (success, whether it came from a cancelled device-passcode prompt, error)
    using AuthenticationResult = std::function<void(bool success, bool passcodeCancelled,
                                                    const std::optional<platform::Error>& error)>;

    void runAction(QVTouchIDActionType actionType);
    void handleInstanceTouchIDUnlockEvent();
    void handleTouchIDPaymentEvent();
    void handleTouchIDSettingEvent();
    void handleInputTouchIDAuthentication(QVTouchIDActionType actionType,
                                          AuthenticationResult completionBlock);
    void handleRestartTouchIDFunctionEvent(QVTouchIDActionType actionType,
                                           AuthenticationResult completionBlock);
    void handleTouchIDUnlockResultEvent(bool success, const std::optional<platform::Error>& error);
    void handleTouchIDPaymentResultEvent(bool success, bool passcodeCancelled,
                                         const std::optional<platform::Error>& error);
    void handleTouchIDSettingResultEvent(bool success, const std::optional<platform::Error>& error);
    void handleTouchIDPaymentNetRequestEvent(const std::string& secret);
    void handleTouchIDSettingNetRequestEvent(const std::string& secret);
    void handleCheckPaymentPasswordSuccessData(const std::shared_ptr<QVConnectionItem>& item);
    void handleSetTouchIDPaymentSuccessData(const std::shared_ptr<QVConnectionItem>& item);
    void callCompletion(bool success, QVTouchIDFailureType failureType,
                        const std::optional<std::string>& result);
    std::optional<std::string> releasePaymentSecret();

    QVCheckPaymentPwdType checkPaymentPwdType_{};
    QVTouchIDCompletionBlock completionBlock_;
    std::shared_ptr<platform::services::AuthenticationContext> context_;
    // The device passcode, asked for after a lock-out; made on first use.
    std::shared_ptr<platform::services::AccessControl> accessControl_;
    // The word once known, for the life of the process.
    std::optional<std::string> title_;
    // Passcode roads taken by the pending operation (at most one).
    int passcodeRoads_ = 0;
    // Serial of the pending operation; replies of an older one are dropped.
    std::uint64_t operation_ = 0;
};

// What the biometric settings hand the payment-password check screen, which is made by name
// ("QVModifyPasswordController"): its type (1, the check before biometric payment is turned
// on) and the block told how the check ended (reason 0 passed, 1 refused, 2 the user left).
struct QVTouchIDPasswordCheckParams {
    std::uint64_t modifyPasswordType = 1;
    std::function<void(bool success, std::uint64_t reason)> completionBlock;
};
