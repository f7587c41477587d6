#pragma once
// The session manager of the login flow. For now the parts the base library and the app
// shell rely on: the server's "kicked offline" codes end the session; the login presenter
// every feature asks for a login through; the login success with its after-login jump.
//
// Threading and ordering (main thread):
//  - The shared instance observes KQVNetworkAbnormalNotification from its creation on.
//  - For "errorCode" -101 or -20401 it logs the user out at once (unless a manager alert
//    is showing) and, one short moment later on the main loop, shows "登录提示" with the
//    server's message and the single button "确定" on the root stack's top screen.
//  - handlePresentUserLoginViewControllerWithLoginTypeEvent records the type and has the
//    root navigation stack present login step one (as the root of its own navigation
//    stack), animated. The type is kept until the next call and read by the next login
//    success.
//  - handleLoginSuccessEvent, in this order: stores the session (isLoginned is YES
//    afterwards when the record holds a user id, a token and a phone number), refreshes
//    home, posts KQVLoginSuccessNotification (no object), makes the after-login jump for
//    the recorded type, asks for the experience-gold badge. The login screens stay up;
//    their caller closes them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QVLogin/Model/QVLoginInfo.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform::ui {
class ViewController;
}

// The short moment between the logout and its alert, in seconds.
inline constexpr double KQVKickOfflineAlertDelay = 0.5;

// Posted after every successful login (no object) and after an unlock (the unlocking
// object).
inline constexpr const char KQVLoginSuccessNotification[] = "KQVLoginSuccessNotification";

// What a login was asked for; decides the after-login jump. The named values are the ones
// the web bridge asks with; other features use their own numbers.
enum QVLoginEnterType : long {
    QVLoginEnterTypeAddRate = 5,
    QVLoginEnterTypeDreamPlan = 6,
    QVLoginEnterTypeSalaryPlan = 7,
    QVLoginEnterTypeRentOrMortgagePlan = 8,
    QVLoginEnterTypeLoginOnly = 16,
    QVLoginEnterTypeWebPage = 17,
    QVLoginEnterTypeCreditCard = 19,
};

class QVUserLoginMgr {
  public:
    static QVUserLoginMgr& sharedInstance();
    static QVUserLoginMgr& sharedUserLoginMgr() { return sharedInstance(); }

    void handleNetworkAbnormalNotification(const platform::Notification& notification);
    void handleKickOfflineEvent(const std::string& message);
    // Clears the session (file included) and the per-user in-memory state.
    void handleUserExitLoginEvent();

    // ---- Login
    void handlePresentUserLoginViewControllerWithLoginTypeEvent(QVLoginEnterType loginType);
    void handleLoginSuccessEvent(const QVLoginInfo& loginInfo);
    // Stores the session and the head-image address.
    void handleSaveUserInfoEvent(const QVLoginInfo& loginInfo);
    QVLoginEnterType loginEnterType() const { return loginEnterType_; }

    // ---- After-login jumps
    // When the root stack is exactly [main frame, web container] or [main frame, web
    // container, web container], it becomes [main frame, the new screen], animated;
    // otherwise the new screen is dropped and nothing opens.
    using ScreenFactory = std::function<std::shared_ptr<platform::ui::ViewController>()>;
    using SetPropertyBlock = std::function<void(const std::shared_ptr<platform::ui::ViewController>&)>;
    void handleAccountLoginJumpActionEvent(const ScreenFactory& makeScreen,
                                           const SetPropertyBlock& setProperty = nullptr);
    void handleCheckDreamPlanJumpEvent(std::uint64_t jumpType);
    void handleCheckSalaryPlanJumpEvent(const QVLoginInfo& loginInfo);
    void handleChecMortgageOrRentPlanJumpEvent(const QVLoginInfo& loginInfo);
    void handleCheckCreditCardJumpEvent(const QVLoginInfo& loginInfo);

    // Tests and the simulator's relaunch: forgets the recorded type.
    static void resetForTesting();

  private:
    QVUserLoginMgr();
    void handleLoginJumpEvent(const QVLoginInfo& loginInfo);

    platform::ObserverToken abnormalObserver_;
    QVLoginEnterType loginEnterType_ = QVLoginEnterType(0);
};
