#pragma once
// The session manager: the one object that owns the life of a login on the device.
//  - Opens the login flow over the login background and remembers, as a QVLoginEnterType,
//    where the app goes once the login has succeeded.
//  - Completes every successful login whatever road produced it (SMS code, WeChat, WeChat
//    binding, SMS-up), logs the user out locally and answers the kicked-offline codes.
//  - Holds the two lock screens and decides, each time the app leaves and re-enters the
//    foreground, whether the app is locked.
// It sends no server request itself.
//
// Ordering guarantees (main thread; the push client's signed-in notice is moved there):
//  - handleLoginSuccessEvent, in this order: stores the session (isLoginned is YES
//    afterwards when the record holds a user id, a token and a phone number), refreshes
//    home, sets the push alias and tags, posts KQVLoginSuccessNotification (no object),
//    makes the after-login jump, posts KQVDiscoverySuccessNotification when the main frame
//    alone is on the root stack with the discovery tab chosen, refreshes the
//    experience-gold badge, configures the analytics collector with the user id, reports
//    a registration (loginUserType 1) or a login, reloads the tab icons. The login
//    screens stay up; their caller closes them.
//  - handleUserExitLoginEvent has cleared the session and the per-user state keys before
//    it returns; it moves no screen.
//  - Kicked offline (-101, -20401 in KQVNetworkAbnormalNotification): when no manager
//    alert shows, logout at once and, KQVKickOfflineAlertDelay later, "登录提示" with the
//    server's message and "确定", whose tap pops the root stack to its root, closes the
//    held lock screens and selects the home tab. While an alert shows, nothing happens.
//  - Lock screens: a lock screen is held while its field is set; only
//    handleDismissGestureOrTouchIDViewControllerAnimated drops one. Each departure to the
//    background (and once at start) builds the due lock screen — biometric when
//    "QVTouchIDKey" is YES, else gesture when "QVGestureCodeKey" is YES, none with no user
//    logged in or when the show type is 2 — and the return keeps it only when one was up
//    on leaving or more than KQVUnlockViewShowInterval has passed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVCommon/QVLoginEnterType.h"
#include "QVLogin/Model/QVLoginInfo.h"
#include "platform/foundation/NotificationCenter.h"

class GestureViewController;
class QVGestureAndTouchMgr;
class QVTouchIDViewController;

namespace platform::ui {
class ViewController;
}

// The short moment between the kicked-offline logout and its alert, in seconds.
inline constexpr double KQVKickOfflineAlertDelay = 0.25;
// Away longer than this (strictly), the lock screen built on leaving stays, in seconds.
inline constexpr double KQVUnlockViewShowInterval = 180.0;
// The delay before the biometric screen takes touches again, in seconds.
inline constexpr double KQVTouchIDViewEnableDelay = 1.0;

// Posted after every successful login (no object) and after an unlock (the unlocking
// object).
inline constexpr const char KQVLoginSuccessNotification[] = "KQVLoginSuccessNotification";
// Posted after a login made while the discovery tab was the main frame's choice.
inline constexpr const char KQVDiscoverySuccessNotification[] = "KQVDiscoverySuccessNotification";
// The platform's notice that the user took a screenshot.
inline constexpr const char KQVUserDidTakeScreenshotNotification[] =
    "UIApplicationUserDidTakeScreenshotNotification";

// State keys of the session (user-defaults store).
inline constexpr const char KQVUserHeadImageUrlKey[] = "KQVUserHeadImageUrl";
inline constexpr const char KQVPushNotificationSwitchStateKey[] = "pushNotificationSwitchStateKey";
inline constexpr const char KQVGestureCodeKey[] = "QVGestureCodeKey";
inline constexpr const char KQVTouchIDKey[] = "QVTouchIDKey";
inline constexpr const char KQVShakeKey[] = "QVShakeKey";
inline constexpr const char KQVEarningStatusKey[] = "KQVEarningStatus";

class QVUserLoginMgr {
  public:
    static QVUserLoginMgr& sharedInstance();
    static QVUserLoginMgr& sharedUserLoginMgr() { return sharedInstance(); }

    // ---- Login and logout
    // Records the type and presents login step one over the login background.
    void handlePresentUserLoginViewControllerWithLoginTypeEvent(QVLoginEnterType loginType);
    void handleLoginSuccessEvent(const QVLoginInfo& loginInfo);
    // Stores the session and the head-image address.
    void handleSaveUserInfoEvent(const QVLoginInfo& loginInfo);
    // Push alias and tags for the current state; fills the two default switches.
    void setupUserAliasAndTag();
    // Local logout.
    void handleUserExitLoginEvent();
    // After a login made on the screen `from`: the gesture set-up (type 1) goes over it in a
    // later turn of the main loop, so the reply's turn ends once the session is complete.
    // Until the set-up is up, the login flow takes no touch.
    static void handOverToGestureSetUp(const std::shared_ptr<platform::ui::ViewController>& from,
                                       const std::shared_ptr<QVGestureAndTouchMgr>& locks);
    QVLoginEnterType loginEnterType() const { return loginEnterType_; }

    // ---- Kicked offline and notices
    void handleNetworkAbnormalNotification(const platform::Notification& notification);
    void handleKickOfflineEvent(const std::string& message);
    void handlePushDidLoginNotification(const platform::Notification& notification);
    // App icon badge 0 and the push service's badge cleared.
    void clearNotificationBadge();
    void handleScreenShotEvent();

    // ---- After-login jumps
    // Looks the screen up by class name (nothing when unknown), makes it (from the layout
    // resource of the given name, else its class's), lets the block fill it, and, when the
    // root stack is exactly [main frame, web container] or [main frame, web container, web
    // container], replaces it with [main frame, the new screen], animated. Any other stack:
    // nothing opens.
    using SetPropertyBlock =
        std::function<void(const std::shared_ptr<platform::ui::ViewController>&)>;
    void handleAccountLoginJumpActionEvent(
        const std::string& className, const std::optional<std::string>& superViewControllerString,
        const SetPropertyBlock& setPropertyBlock = nullptr);
    void handleCheckDreamPlanJumpEvent(std::uint64_t jumpType);
    void handleCheckSalaryPlanJumpEvent(const QVLoginInfo& loginInfo);
    void handleChecMortgageOrRentPlanJumpEvent(const QVLoginInfo& loginInfo);
    void handleCheckCreditCardJumpEvent(const QVLoginInfo& loginInfo);

    // ---- Lock screens
    // The held screen, made and held first when none is. The gesture screen's wrong-drawing
    // count is refreshed from the gesture store on every call.
    std::shared_ptr<GestureViewController> gestureViewController();
    std::shared_ptr<QVTouchIDViewController> touchIDViewController();
    // Puts the lock screen up over the main frame (with a user logged in); a held one is
    // only brought to the front.
    void handleSetupGestureViewController();
    void setupTouchIDViewController();
    // Closes and drops both held lock screens (biometric first).
    void handleDismissGestureOrTouchIDViewControllerAnimated(bool animated);
    bool existTouchIDViewcontrollerOrGestureViewcontroller() const;
    bool touchIDViewControllerTopOfWindow() const { return touchIDViewController_ != nullptr; }
    bool gestureViewControllerTopOfWindow() const { return gestureViewController_ != nullptr; }

    // The app leaves the foreground (and once at start, after the window is visible).
    void handleApplicationDidEnterBackgroundForGestureViewEvent();
    // On return: YES when a lock screen was up on leaving or more than 180 s have passed.
    bool applicationWillEnterForegroundShowUnlockView() const;
    void handleApplicationWillEnterForegroundForGestureViewEvent(bool allowBiometricAtOnce);
    // 2: build no lock screen the next time the app leaves the foreground.
    void setGestureViewControllerShowType(std::int64_t type) {
        gestureViewControllerShowType_ = type;
    }
    std::int64_t gestureViewControllerShowType() const { return gestureViewControllerShowType_; }
    bool showUnlockView() const { return showUnlockView_; }
    // Run-loop time (seconds) of the last departure; nullopt before the first.
    std::optional<double> indexDate() const { return indexDate_; }

    // ---- Biometric screen support (nothing without a held biometric screen, except the
    // switch, the re-login and the touch re-enabling)
    void handleTouchIDViewControllerKickOfflineView();
    void toastViewInTouchIDViewController();
    void alertViewInTouchIDViewController();
    void handleChangetoGestureLoginEvent();
    void handleChangetoReloginEvent();
    void setTouchIDViewBecomeFirsrResonpser();

    // "面容" on Face ID devices and screens of size class 5, else "指纹".
    static std::string biometricTitle();

  private:
    QVUserLoginMgr();
    void handleLoginJumpEvent(const QVLoginInfo& loginInfo);
    void presentLockScreen(const std::shared_ptr<platform::ui::ViewController>& screen, bool held);
    void observePushSignIn();

    platform::ObserverToken abnormalObserver_;
    platform::ObserverToken screenShotObserver_;
    QVLoginEnterType loginEnterType_ = QVLoginEnterTypeDefault;

    std::shared_ptr<GestureViewController> gestureViewController_;
    std::shared_ptr<QVTouchIDViewController> touchIDViewController_;
    bool showUnlockView_ = false;
    std::optional<double> indexDate_;
    std::int64_t gestureViewControllerShowType_ = 0;
};
