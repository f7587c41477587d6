/*
 * Runs the biometric prompts for unlocking, paying and turning payment on, and keeps the stored
 * list of users with payment enabled. handleTouchIDEvent opens an operation, runAction picks its
 * road, handleInputTouchIDAuthentication prompts, and the road's result handler finishes locally
 * or sends a request whose reply arrives in qvConnectionItem. The single instance holds one
 * completion, one context and one operation number. A new operation therefore supersedes the last,
 * and late callbacks compare the number they captured before they act.
 */
#include "QVTouchID/QVTouchID.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVPayPassword/Model/QVCheckPaymentPwdRequests.h"
#include "QVTouchID/Model/QVTouchIDPaymentBuilder.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UUID.h"
#include "platform/services/Biometrics.h"
#include "platform/ui/NavigationController.h"

namespace {

namespace la = platform::services;
using json = nlohmann::json;

// Posted after an unlock with the service as its object (home tells it from a login).
constexpr const char kTouchIDLoginSuccessNotification[] = "KQVLoginSuccessNotification";
// The settings screen's unlock switch writes the same key, so the two strings must stay equal.
constexpr const char kTouchIDKey[] = "QVTouchIDKey";
constexpr const char kTouchIDNoResponseMessage[] = "您请求的服务暂无响应";
constexpr const char kTouchIDIKnow[] = "我知道了";

// For these check types a payment ends with the secret itself handed to the completion, without
// asking the server.
bool touchIDCheckTypeIsLocal(QVCheckPaymentPwdType type) {
    return static_cast<std::uint64_t>(type) == 1 || static_cast<std::uint64_t>(type) == 19;
}

// Replaces each "%@" and goes on behind the inserted word, so inserted text is not searched again.
std::string touchIDFill(std::string text, const std::string& word) {
    for (auto at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + word.size()))
        text.replace(at, 2, word);
    return text;
}

std::shared_ptr<platform::ui::ViewController> touchIDTopScreen() {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    return root ? root->topViewController() : nullptr;
}

// Without a root or a top screen there is nowhere to show the text, and it is dropped.
void touchIDShowToast(const std::string& text, double delay) {
    if (auto top = touchIDTopScreen())
        QVToastView::sharedToastViewWithText(text)->showInView(top->view(), delay);
}

std::string touchIDUserId() { return QVUserAccount::sharedUserAccount().userId(); }

std::string touchIDAdvertisingId() { return platform::DeviceIdentifiers::advertisingIdentifier(); }

// Returns a copy, so changes have to be saved back under the key. A missing value or one that is
// not an array counts as an empty list.
json touchIDPaymentList() {
    auto stored = QVBaseLibCommon::stateObjectForKey(KQVTouchIDPaymentListKey);
    return stored && stored->is_array() ? *stored : json::array();
}

// Index of {user id: identifier} in the list, or -1.
long touchIDPaymentIndex(const json& list, const std::string& userId, const std::string& idfa) {
    // Both the user and the identifier must match. In [{"7": "A"}, {"7": "B"}], user "7" with
    // identifier "B" gives 1, and with "C" gives -1.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        // An entry that is not an object with exactly one pair is passed over, so odd stored data
        // cannot match.
        if (!entry.is_object() || entry.size() != 1) continue;
        auto it = entry.find(userId);
        if (it != entry.end() && it->is_string() && it->get<std::string>() == idfa)
            return static_cast<long>(i);
    }
    return -1;
}

// The counter is kept per user, so changing accounts does not mix the counts.
std::string touchIDTipKey() { return std::string(KQVTouchIDPaymentTipNumberKey) + touchIDUserId(); }

// A counter that is missing or not a number reads as 0.
std::int64_t touchIDTipNumber() {
    auto stored = QVBaseLibCommon::stateObjectForKey(touchIDTipKey());
    return stored && stored->is_number() ? stored->get<std::int64_t>() : 0;
}

la::AccessControl touchIDSecretAccessControl() {
    // Released only to a context whose biometric prompt was answered yes.
    return la::AccessControl{la::kAccessibleWhenUnlockedThisDeviceOnly,
                             la::AccessControlBiometryAny};
}

}  // namespace

QVTouchID& QVTouchID::sharedInstance() { return *sharedInstancePtr(); }

// The instance is owned by a shared pointer because weak_from_this, which the callbacks and
// connection items rely on, yields an empty pointer without one.
std::shared_ptr<QVTouchID> QVTouchID::sharedInstancePtr() {
    return platform::sharedInstance<QVTouchID>("QVTouchID",
                                               [] { return std::make_shared<QVTouchID>(); });
}

QVTouchID::QVTouchID() = default;

// Ends a prompt that may still be open and takes this object's requests out of the network queue.
QVTouchID::~QVTouchID() {
    if (context_) context_->invalidate();
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}

// ---- Device support and the word

bool QVTouchID::deviceSupportTouchID() {
    auto& self = sharedInstance();
    // An existing context is reused, not replaced. It may have a prompt open, or be the one whose
    // answer releases the payment secret, and a question about support must not disturb either.
    if (!self.context_) self.context_ = std::make_shared<la::AuthenticationContext>();
    return self.context_->canEvaluatePolicy(la::LAPolicy::DeviceOwnerAuthenticationWithBiometrics);
}

bool QVTouchID::deviceSupportFaceID() {
    auto& self = sharedInstance();
    if (!self.context_) self.context_ = std::make_shared<la::AuthenticationContext>();
    // The type is read only after the policy can be evaluated; the short circuit gives false
    // without looking at it otherwise.
    return self.context_->canEvaluatePolicy(
               la::LAPolicy::DeviceOwnerAuthenticationWithBiometrics) &&
           self.context_->biometryType() == la::BiometryType::FaceID;
}

std::optional<std::string> QVTouchID::getQVLAContextTitle() {
    auto& self = sharedInstance();
    // A word that was found is kept for the life of the instance. An empty result is not, so a
    // later call looks again, for instance after biometrics have been enrolled.
    if (self.title_) return self.title_;
    // Face is tested first because deviceSupportTouchID is also true on a Face ID device. A screen
    // size type of 5 selects the face word even when biometrics cannot be evaluated at the moment.
    if (deviceSupportFaceID() || QVDeviceInfo::deviceScreenSizeType() == 5) {
        self.title_ = "面容";
    } else if (deviceSupportTouchID()) {
        self.title_ = "指纹";
    }
    return self.title_;
}

// ---- Device list, flags and counter

bool QVTouchID::touchIDPaymentAvailable() {
    // Payment needs working biometrics, a user id, an identifier and a matching entry in the list.
    // The query also reorders the stored list, so it is not a pure read.
    if (!deviceSupportTouchID() && !deviceSupportFaceID()) return false;
    const std::string userId = touchIDUserId();
    const std::string idfa = touchIDAdvertisingId();
    if (userId.empty() || idfa.empty()) return false;
    json list = touchIDPaymentList();
    const long index = touchIDPaymentIndex(list, userId, idfa);
    if (index < 0) return false;
    // Moves the entry to the end, which keeps the list in order of use: asking for A in [A, B, C]
    // stores [B, C, A]. The save is skipped when the entry is already last.
    if (static_cast<std::size_t>(index) + 1 != list.size()) {
        // Copied before the erase, which would leave a reference to the element invalid.
        json entry = list[index];
        list.erase(list.begin() + index);
        list.push_back(std::move(entry));
        QVBaseLibCommon::saveStateValue(list, KQVTouchIDPaymentListKey);
    }
    return true;
}

void QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent() {
    const std::string userId = touchIDUserId();
    const std::string idfa = touchIDAdvertisingId();
    if (userId.empty() || idfa.empty()) return;
    json list = touchIDPaymentList();
    // A user who is already listed returns here, so the flag and the tip counter below change only
    // when an entry is really added.
    if (touchIDPaymentIndex(list, userId, idfa) >= 0) return;
    // Makes room first: a full list drops its front entry, the least recently used, and the push
    // brings it back to the limit.
    if (list.size() > KQVTouchIDPaymentListLimit - 1) list.erase(list.begin());
    // The doubled braces make an object with a single pair, the shape touchIDPaymentIndex looks
    // for.
    list.push_back(json{{userId, idfa}});
    QVBaseLibCommon::saveStateValue(true, std::string(KQVTouchIDPaymentEverSetSuccessKey) + userId);
    QVBaseLibCommon::clearStateValueWithKey(touchIDTipKey());
    QVBaseLibCommon::saveStateValue(list, KQVTouchIDPaymentListKey);
}

// Removes this user's entry for this device and leaves other users alone. The flag that payment
// was once set up stays, so touchIDPaymentEverSetSuccess keeps its answer.
void QVTouchID::handleClearCurrentUserTouchIDPaymentIndexEvent() {
    const std::string userId = touchIDUserId();
    const std::string idfa = touchIDAdvertisingId();
    if (userId.empty() || idfa.empty()) return;
    json list = touchIDPaymentList();
    const long index = touchIDPaymentIndex(list, userId, idfa);
    if (index < 0) return;
    list.erase(list.begin() + index);
    QVBaseLibCommon::saveStateValue(list, KQVTouchIDPaymentListKey);
}

bool QVTouchID::touchIDPaymentEverSetSuccess() {
    return QVBaseLibCommon::stateBoolForKey(std::string(KQVTouchIDPaymentEverSetSuccessKey) +
                                            touchIDUserId());
}

// True only while the counter is 1. Counting up from 0, the tip shows at 1 and stays hidden from 2
// to 14. At 15 this call resets the counter to 0 and answers false, and the next increment brings
// the tip back.
bool QVTouchID::showTouchIDPaymentTipView() {
    const std::int64_t number = touchIDTipNumber();
    if (number > 14) {
        QVBaseLibCommon::saveStateValue(0, touchIDTipKey());
        return false;
    }
    return number == 1;
}

void QVTouchID::addTouchIDPaymentTipNumber() {
    QVBaseLibCommon::saveStateValue(touchIDTipNumber() + 1, touchIDTipKey());
}

// Stops at 0, so an extra call cannot make the counter negative.
void QVTouchID::subtractTouchIDPaymentTipNumber() {
    const std::int64_t number = touchIDTipNumber();
    if (number > 0) QVBaseLibCommon::saveStateValue(number - 1, touchIDTipKey());
}

// ---- Entries

void QVTouchID::handleTouchIDUnlockEvent() {
    auto& routes = QVAppRoutes::shared();
    const bool loggedIn = QVUserAccount::sharedUserAccount().isLoginned();
    // Needs both the switch and a login. Without a login the routes show the kicked-offline view,
    // and with a login but the switch off nothing happens.
    if (QVBaseLibCommon::stateBoolForKey(kTouchIDKey) && loggedIn) {
        if (deviceSupportTouchID() || deviceSupportFaceID()) {
            // No completion is passed, because the unlock result goes out through the routes and a
            // notification.
            sharedInstance().handleTouchIDEvent(QVTouchIDActionTypeUnlock,
                                                static_cast<QVCheckPaymentPwdType>(0), nullptr);
        } else {
            routes.alertViewInTouchIDViewController();
        }
    } else if (!loggedIn) {
        routes.handleTouchIDViewControllerKickOfflineView();
    }
}

void QVTouchID::handleTouchIDEvent(QVTouchIDActionType actionType,
                                   QVCheckPaymentPwdType checkPaymentPwdType,
                                   QVTouchIDCompletionBlock completion) {
    completionBlock_ = std::move(completion);
    checkPaymentPwdType_ = checkPaymentPwdType;
    if (actionType > QVTouchIDActionTypeSetting) return;
    // Makes callbacks of earlier operations stale: a prompt begun under 4 finds 5 here and returns
    // without acting.
    ++operation_;
    // Reset here and not in runAction, which is entered again after a passcode prompt and has to
    // see that one was already used.
    passcodeRoads_ = 0;
    runAction(actionType);
}

// Ends the operation as if the user had chosen the payment password.
void QVTouchID::handleTouchIDAlertCompletion() {
    callCompletion(false, QVTouchIDFailureTypeUsePassword, std::nullopt);
}

// Starts the road for an action without opening a new operation, so a retry keeps its number,
// completion and check type.
void QVTouchID::runAction(QVTouchIDActionType actionType) {
    switch (actionType) {
        case QVTouchIDActionTypeUnlock:
            return handleInstanceTouchIDUnlockEvent();
        case QVTouchIDActionTypePayment:
            return handleTouchIDPaymentEvent();
        case QVTouchIDActionTypeSetting:
            return handleTouchIDSettingEvent();
        default:
            return;
    }
}

// An empty completion, such as the one the unlock road passes, is skipped.
void QVTouchID::callCompletion(bool success, QVTouchIDFailureType failureType,
                               const std::optional<std::string>& result) {
    // A copy: the completion may start the next operation, which replaces the stored one.
    if (auto completion = completionBlock_) completion(success, failureType, result);
}

// ---- Unlock

void QVTouchID::handleInstanceTouchIDUnlockEvent() {
    // Checked again here because handleTouchIDEvent can also be called directly, without the test
    // in handleTouchIDUnlockEvent.
    if (!QVBaseLibCommon::stateBoolForKey(kTouchIDKey)) {
        const std::string word = titleWord();
        QVAlertViewMgr::showAlertView(
            touchIDTopScreen(), touchIDFill("未开启橙木舟%@解锁", word),
            touchIDFill("请在橙木舟“我的”右上角-“设置”-“%@设置”-开启“%@解锁”", word), kTouchIDIKnow,
            nullptr);
        return;
    }
    QVAppRoutes::shared().setTouchIDViewBecomeFirsrResonpser();
    std::weak_ptr<QVTouchID> weak = weak_from_this();
    handleInputTouchIDAuthentication(
        QVTouchIDActionTypeUnlock,
        [weak](bool success, bool, const std::optional<platform::Error>& error) {
            if (auto self = weak.lock()) self->handleTouchIDUnlockResultEvent(success, error);
        });
}

void QVTouchID::handleTouchIDUnlockResultEvent(bool success,
                                               const std::optional<platform::Error>& error) {
    auto& routes = QVAppRoutes::shared();
    if (success) {
        routes.checkShowLayerInfo();
        // The object is the shared pointer wrapped in std::any, so an observer has to cast to that
        // same type.
        platform::NotificationCenter::defaultCenter().postNotificationName(
            kTouchIDLoginSuccessNotification, std::any(shared_from_this()));
        routes.handleDismissGestureOrTouchIDViewControllerAnimated(true);
        return;
    }
    // Only a failed match gets a toast. After other errors, such as a cancel, the lock screen
    // stays as it is, and its button can start a new prompt.
    if (error && error->code == la::LAErrorAuthenticationFailed)
        routes.toastViewInTouchIDViewController();
}

// ---- Payment

void QVTouchID::handleTouchIDPaymentEvent() {
    // The list is consulted before prompting, so a user without an entry gets directions to the
    // settings and no prompt.
    if (!touchIDPaymentAvailable()) {
        const std::string word = titleWord();
        QVAlertViewMgr::showAlertView(
            touchIDTopScreen(), touchIDFill("未开启橙木舟%@支付", word),
            touchIDFill("请在橙木舟“我的”右上角-“设置”-“%@设置”-开启“%@支付”", word), kTouchIDIKnow,
            nullptr);
        return;
    }
    std::weak_ptr<QVTouchID> weak = weak_from_this();
    handleInputTouchIDAuthentication(
        QVTouchIDActionTypePayment,
        [weak](bool success, bool passcodeCancelled, const std::optional<platform::Error>& error) {
            if (auto self = weak.lock())
                self->handleTouchIDPaymentResultEvent(success, passcodeCancelled, error);
        });
}

void QVTouchID::handleTouchIDPaymentResultEvent(bool success, bool passcodeCancelled,
                                                const std::optional<platform::Error>& error) {
    if (success) {
        // This relies on context_ still being the one that was just answered; a new context in
        // between would not carry the user's yes.
        auto secret = releasePaymentSecret();
        if (!secret) {
            // No secret on this device (or not released): biometric payment cannot work
            // here any more; the payment password still can.
            handleClearCurrentUserTouchIDPaymentIndexEvent();
            return callCompletion(false, QVTouchIDFailureTypeUsePassword, std::nullopt);
        }
        // Either the secret is the result itself, or the server checks it and the pay token from
        // its reply becomes the result.
        if (touchIDCheckTypeIsLocal(checkPaymentPwdType_))
            return callCompletion(true, QVTouchIDFailureTypeNone, *secret);
        return handleTouchIDPaymentNetRequestEvent(*secret);
    }
    // A missing error counts as 0, which is none of the codes compared below.
    const long code = error ? error->code : 0;
    if (code == la::LAErrorUserFallback || code == la::LAErrorAuthenticationFailed ||
        code == la::LAErrorBiometryLockout) {
        // A second lock-out in one operation ends here rather than asking again.
        return callCompletion(false, QVTouchIDFailureTypeUsePassword, std::nullopt);
    }
    // The cancel is reported for both prompts, but PasscodeCancel is passed on only when it was
    // the device passcode prompt that was dismissed.
    if (code == la::LAErrorUserCancel) {
        QVBuriedPointTool::buyModuleBuriedPointEvent("buy016");
        if (passcodeCancelled)
            callCompletion(false, QVTouchIDFailureTypePasscodeCancel, std::nullopt);
    }
}

std::optional<std::string> QVTouchID::releasePaymentSecret() {
    if (!context_) return std::nullopt;
    // Uses the same service and user id under which handleTouchIDSettingResultEvent stored the
    // secret. The two must agree or nothing is found.
    auto bytes = context_->copyProtectedItem(KQVTouchIDPaymentSecretService, touchIDUserId());
    if (!bytes) return std::nullopt;
    // The stored bytes are the characters of the hex text, so this gives back exactly the string
    // that was registered.
    return std::string(bytes->begin(), bytes->end());
}

void QVTouchID::handleTouchIDPaymentNetRequestEvent(const std::string& secret) {
    auto builder = QVTouchIDCheckPaymentPwdBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(secret, static_cast<std::uint64_t>(checkPaymentPwdType_));
    auto item = QVConnectionItem::connectionItem(builder->requestURL(), builder->postData(),
                                                 weak_from_this());
    // The operation number travels with the request, and qvConnectionItem uses it to drop a reply
    // that belongs to an earlier operation.
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics())
        .setConnectionType(QVConnectionTypeCheckPaymentPassword)
        .setContextObject(operation_);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// ---- Turning payment on

void QVTouchID::handleTouchIDSettingEvent() {
    // Stays off unless the whole road succeeds.
    handleClearCurrentUserTouchIDPaymentIndexEvent();
    // Success on this road does not put the entry back. The settings screen does that after its
    // password check.
    std::weak_ptr<QVTouchID> weak = weak_from_this();
    handleInputTouchIDAuthentication(
        QVTouchIDActionTypeSetting,
        [weak](bool success, bool, const std::optional<platform::Error>& error) {
            if (auto self = weak.lock()) self->handleTouchIDSettingResultEvent(success, error);
        });
}

void QVTouchID::handleTouchIDSettingResultEvent(bool success,
                                                const std::optional<platform::Error>& error) {
    if (!success) {
        // Only a failed match is told apart, so that the settings screen can show its message;
        // other errors come back without a specific reason.
        const bool mismatch = error && error->code == la::LAErrorAuthenticationFailed;
        return callCompletion(false,
                              mismatch ? QVTouchIDFailureTypeNotMatch : QVTouchIDFailureTypeNone,
                              std::nullopt);
    }
    // A new secret for every enrolment, kept where only a biometric yes releases it.
    auto random = platform::secureRandomBytes(16);
    const std::string userId = touchIDUserId();
    // Without random bytes or a user id there is nothing to store or no key to store it under, so
    // the set-up ends before the server is asked.
    if (!random || userId.empty())
        return callCompletion(false, QVTouchIDFailureTypeNone, std::nullopt);
    // Sixteen random bytes become 32 hex characters, two for each byte, which fit the form body as
    // plain text.
    const std::string secret = platform::toHex(*random);
    const std::vector<std::uint8_t> bytes(secret.begin(), secret.end());
    // Stored before it is sent, so a secret that the device could not keep is not registered with
    // the server.
    if (!la::AuthenticationContext::addProtectedItem(KQVTouchIDPaymentSecretService, userId, bytes,
                                                     touchIDSecretAccessControl()))
        return callCompletion(false, QVTouchIDFailureTypeNone, std::nullopt);
    handleTouchIDSettingNetRequestEvent(secret);
}

// Sends the registration. The operation stays open until qvConnectionItem receives the reply.
void QVTouchID::handleTouchIDSettingNetRequestEvent(const std::string& secret) {
    auto builder = QVTouchIDPaymentBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(secret);
    auto item = QVConnectionItem::connectionItem(builder->requestURL(), builder->postData(),
                                                 weak_from_this());
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics())
        .setConnectionType(QVConnectionTypeSetTouchIdPayPwd)
        .setContextObject(operation_);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// ---- Authentication

void QVTouchID::handleInputTouchIDAuthentication(QVTouchIDActionType actionType,
                                                 AuthenticationResult completionBlock) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    // The old context is closed and a fresh one made for each prompt, so an answer given earlier
    // does not count for this action.
    if (context_) context_->invalidate();
    context_ = std::make_shared<la::AuthenticationContext>();
    const char* reason = actionType == QVTouchIDActionTypeUnlock ? "请验证指纹，用于解锁橙木舟"
                         : actionType == QVTouchIDActionTypePayment
                             ? "请验证指纹，用于橙木舟支付"
                             : "请验证指纹，用于开启指纹支付";
    // On a payment the fallback button offers the payment password. Choosing it comes back as
    // LAErrorUserFallback, which the payment handler reports as UsePassword.
    context_->setLocalizedFallbackTitle(
        std::string(actionType == QVTouchIDActionTypePayment ? "输入支付密码" : ""));

    // Biometrics that are already locked are noticed here, before a prompt, whereas a lock-out
    // during the prompt arrives in the callback below.
    if (!context_->canEvaluatePolicy(la::LAPolicy::DeviceOwnerAuthenticationWithBiometrics)) {
        // One passcode road per operation; after it the operation ends as a lock-out.
        if (passcodeRoads_ > 0)
            return completionBlock(false, false, la::laError(la::LAErrorBiometryLockout));
        return handleRestartTouchIDFunctionEvent(actionType, std::move(completionBlock));
    }

    std::weak_ptr<QVTouchID> weak = weak_from_this();
    // Copied into a local so that the callback holds the number from the time of the prompt, not
    // the member's later value.
    const std::uint64_t operation = operation_;
    context_->evaluatePolicy(
        la::LAPolicy::DeviceOwnerAuthenticationWithBiometrics, reason,
        [weak, operation, actionType, completionBlock](
            bool success, const std::optional<platform::Error>& error) {
            auto self = weak.lock();
            // Both the object and the operation must still be current, otherwise the answer is
            // dropped without calling the completion.
            if (!self || self->operation_ != operation) return;
            // Only the first lock-out leads to the passcode. With passcodeRoads_ at 1 the error
            // falls through to the completion, and a payment then ends as UsePassword.
            if (!success && error && error->code == la::LAErrorBiometryLockout &&
                self->passcodeRoads_ == 0) {
                // Locked after failed matches: the device passcode lifts the lock.
                platform::RunLoop::main().postDelayed(
                    KQVTouchIDRestartDelay, [weak, operation, actionType, completionBlock] {
                        auto again = weak.lock();
                        // Tested again because another operation may have started during the
                        // delay.
                        if (!again || again->operation_ != operation) return;
                        again->handleRestartTouchIDFunctionEvent(actionType, completionBlock);
                    });
                return;
            }
            // The second argument is false because this answer came from the biometric prompt and
            // not from the passcode one.
            completionBlock(success, false, error);
        });
}

// Asks through the access control, and on success starts the action over. The passcode alone
// completes nothing: the biometric prompt has to be answered as well.
void QVTouchID::handleRestartTouchIDFunctionEvent(QVTouchIDActionType actionType,
                                                  AuthenticationResult completionBlock) {
    // Counted before the prompt, so the action that runs again afterwards finds 1 and cannot come
    // back here.
    ++passcodeRoads_;
    if (context_) context_->invalidate();
    context_ = std::make_shared<la::AuthenticationContext>();
    const char* reason = actionType == QVTouchIDActionTypeUnlock ? "请验证指纹，用于解锁橙木舟"
                         : actionType == QVTouchIDActionTypePayment
                             ? "请验证指纹，用于橙木舟支付"
                             : "请验证指纹，用于开启指纹支付";
    // Made on first use with default settings and kept for later prompts. It is separate from the
    // control that guards the payment secret.
    if (!accessControl_) accessControl_ = std::make_shared<la::AccessControl>();
    std::weak_ptr<QVTouchID> weak = weak_from_this();
    const std::uint64_t operation = operation_;
    context_->evaluateAccessControl(*accessControl_, la::AccessControlOperation::UseItem, reason,
                                    [weak, operation, actionType, completionBlock](
                                        bool success, const std::optional<platform::Error>& error) {
                                        auto self = weak.lock();
                                        if (!self || self->operation_ != operation) return;
                                        if (success) {
                                            // The lock is lifted: a fresh biometric prompt for the
                                            // same action.
                                            platform::RunLoop::main().postDelayed(
                                                KQVTouchIDRestartDelay,
                                                [weak, operation, actionType] {
                                                    auto again = weak.lock();
                                                    if (!again || again->operation_ != operation)
                                                        return;
                                                    // Calling handleTouchIDEvent here would raise the
                                                    // number and reset passcodeRoads_, and repeated
                                                    // lock-outs could then loop. runAction keeps both.
                                                    again->runAction(actionType);
                                                });
                                            return;
                                        }
                                        // The true tells the payment handler that the passcode
                                        // prompt was cancelled, which it reports as
                                        // PasscodeCancel.
                                        if (error && error->code == la::LAErrorUserCancel)
                                            completionBlock(false, true, error);
                                    });
}

// ---- Replies

void QVTouchID::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                 const std::optional<QVNetworkError>& error) {
    if (!item) return;
    // The pointer form of any_cast gives null for another type instead of throwing, so an item
    // without an operation number is ignored.
    const auto* operation = std::any_cast<std::uint64_t>(&item->contextObject());
    // Stale replies leave before the toast is hidden, so they cannot take away one that belongs to
    // the current operation.
    if (!operation || *operation != operation_) return;
    QVToastView::sharedToastView()->hide();
    if (error) {
        // Network errors get a message, but every error that reaches this point ends the operation
        // with a failure.
        if (error->isNetError()) touchIDShowToast(error->errorMessage(), 1.5);
        return callCompletion(false, QVTouchIDFailureTypeNone, std::nullopt);
    }
    // The connection type set when the request was built decides which reader gets the data.
    if (item->connectionType() == QVConnectionTypeCheckPaymentPassword) {
        handleCheckPaymentPasswordSuccessData(item);
    } else if (item->connectionType() == QVConnectionTypeSetTouchIdPayPwd) {
        handleSetTouchIDPaymentSuccessData(item);
    }
}

void QVTouchID::handleCheckPaymentPasswordSuccessData(
    const std::shared_ptr<QVConnectionItem>& item) {
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!response) return;
    auto parser = QVCheckPaymentPwdJsonParser::jsonParserWithSelfClass();
    parser->setSourceData(*response);
    // A reply that names a different type is not read as an answer to this check, even if it
    // reports success.
    if (parser->type() != QVConnectionTypeCheckPaymentPassword)
        return touchIDShowToast(kTouchIDNoResponseMessage, 3);
    // The result is the server's pay token here, unlike the local check types, where it is the
    // secret.
    if (parser->isSuccess())
        return callCompletion(true, QVTouchIDFailureTypeNone, parser->payToken());
    const std::int64_t code = parser->error();
    const std::string message = parser->message().value_or("");
    // These codes show the server's message in an alert with a single button and do not call the
    // completion.
    if (code == -11 || code == -10401 || code == -12 || code == -10402) {
        QVAlertViewMgr::showAlertView(touchIDTopScreen(), "", message, kTouchIDIKnow, nullptr);
        return;
    }
    if (code == KQVErrorCodeTouchIdPayInvalid) {
        // Biometric payment is no longer valid for this device.
        handleClearCurrentUserTouchIDPaymentIndexEvent();
        std::weak_ptr<QVTouchID> weak = weak_from_this();
        // The alert may stay open while another operation begins, so its button compares the
        // number before calling the completion, which by then could belong to someone else.
        const std::uint64_t operation = operation_;
        QVAlertViewMgr::showAlertView(
            touchIDTopScreen(), "", message, "使用支付密码",
            [weak, operation] {
                auto self = weak.lock();
                if (self && self->operation_ == operation)
                    self->callCompletion(false, QVTouchIDFailureTypeUsePassword, std::nullopt);
            },
            kTouchIDIKnow, nullptr);
        return;
    }
    // Remaining errors show the server's message briefly. The kicked-offline codes are left out,
    // so no toast appears for them here.
    if (!QVPortMgr::isKickedOffline(code)) touchIDShowToast(message, 1.5);
}

void QVTouchID::handleSetTouchIDPaymentSuccessData(const std::shared_ptr<QVConnectionItem>& item) {
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!response) return;
    // The base parser is enough because only the type, the success state, the error and the
    // message are read.
    auto parser = QVJsonParser::jsonParserWithSelfClass();
    parser->setSourceData(*response);
    if (parser->type() != QVConnectionTypeSetTouchIdPayPwd) {
        callCompletion(false, QVTouchIDFailureTypeNone, std::nullopt);
        return touchIDShowToast(kTouchIDNoResponseMessage, 3);
    }
    // Tells the caller that the server has the secret. No result value is passed, since the
    // settings screen only needs to know that it can go on to the password check.
    if (parser->isSuccess()) return callCompletion(true, QVTouchIDFailureTypeNone, std::nullopt);
    if (QVPortMgr::isKickedOffline(static_cast<long>(parser->error()))) return;
    callCompletion(false, QVTouchIDFailureTypeNone, std::nullopt);
    // A reply without a message gives an empty text here instead of reading an absent value.
    touchIDShowToast(parser->message().value_or(""), 1.5);
}
