/*
 * Carries a user's session from the login flow through push tags, the after-login jump and the
 * lock screens to logout. A login stores the account first, then announces itself, then opens the
 * screen chosen by the entry type recorded when the flow was presented. A kick-offline error and a
 * relogin both end in the same logout, which clears the stored account and switches. The gesture
 * and biometric locks live in two fields, and a filled field counts as a lock being up. Locks are
 * put up as the app enters the background, so the return to the foreground works on screens
 * already in place.
 */
#include "QVLogin/QVUserLoginMgr.h"

#include <QVBuildSettings.h>

#include <map>
#include <set>

#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBaseUI/QVWebView/QVWebViewModel.h"
#include "QVBuriedPointSDK/QVAppAnalyticsMgr.h"
#include "QVBuriedPointSDK/QVBuriedPointMgr.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCreditCardPayment/Controller/QVCreditCardBindViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVGestureView/Controller/GestureViewController.h"
#include "QVGestureView/Model/GestureTool.h"
#include "QVGestureView/QVGestureAndTouchMgr.h"
#include "QVLogin/Controller/QVFirstRegistViewController.h"
#include "QVLogin/QVLoginBgAnimationMgr.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanListViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanAlreadySettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "QVTouchID/Controller/QVTouchIDViewController.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Biometrics.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

using platform::ui::ViewController;

namespace {

// Cleared at logout, in this order.
constexpr const char* kUserStateKeys[] = {
    KQVEarningStatusKey,
    KQVUserHeadImageUrlKey,
    "KQVShowHomeAmountKey",
    KQVShakeKey,
    KQVTouchIDKey,
    KQVGestureCodeKey,
    "currentUserPhoneNumber",
    "KQVCreditCardListCouponKey",
    "KQVCreditCardListRightBadgeKey",
};

// The shake-result screen lies directly in the window while it shows.
constexpr const char kShakeResultClassName[] = "QVShakeresultViewController";

bool isLoggedIn() { return QVUserAccount::sharedUserAccount().isLoginned(); }

template <class T>
bool isA(const std::shared_ptr<ViewController>& vc) {
    return vc && dynamic_cast<T*>(vc.get()) != nullptr;
}

// The screens an after-login jump opens, by class name.
using ScreenFactory = std::function<std::shared_ptr<ViewController>()>;
// The map is built on the first call and holds factories, so no screen exists until a jump asks
// for one. A new jump target needs an entry here, because handleAccountLoginJumpActionEvent
// silently opens nothing for a name it cannot find.
const std::map<std::string, ScreenFactory>& jumpScreens() {
    static const std::map<std::string, ScreenFactory> screens = {
        {"QVAddRateInfoViewController",
         [] { return ViewController::make<QVAddRateInfoViewController>(); }},
        {"QVDreamPlanSettingViewController",
         [] { return ViewController::make<QVDreamPlanSettingViewController>(); }},
        {"QVDreamPlanListViewController",
         [] { return ViewController::make<QVDreamPlanListViewController>(); }},
        {"QVSalaryPlanSettingViewController",
         [] { return ViewController::make<QVSalaryPlanSettingViewController>(); }},
        {"QVSalaryPlanAlreadySettingViewController",
         [] { return ViewController::make<QVSalaryPlanAlreadySettingViewController>(); }},
        {"QVRentOrMortgagePlanSettingViewController",
         [] { return ViewController::make<QVRentOrMortgagePlanSettingViewController>(); }},
        {"QVRentOrMortgagePlanListViewController",
         [] { return ViewController::make<QVRentOrMortgagePlanListViewController>(); }},
        {"QVCreditCardBindViewController",
         [] { return ViewController::make<QVCreditCardBindViewController>(); }},
        {"QVCreditCardListViewController",
         [] { return ViewController::make<QVCreditCardListViewController>(); }},
    };
    return screens;
}

// Prefers the window registered with the routes and falls back to the application's key window.
// The result can still be null, so callers test it before use.
std::shared_ptr<platform::ui::Window> appWindow() {
    if (auto window = QVAppRoutes::shared().window()) return window;
    return platform::ui::Application::sharedApplication().keyWindow();
}

// The biometric service's question whether this device can evaluate biometrics now.
bool deviceSupportTouchID() {
    platform::services::AuthenticationContext context;
    return context.canEvaluatePolicy(
        platform::services::LAPolicy::DeviceOwnerAuthenticationWithBiometrics);
}

void startTouchIDUnlock() { QVAppRoutes::shared().handleTouchIDUnlockEvent(); }

}  // namespace

QVUserLoginMgr& QVUserLoginMgr::sharedInstance() {
    return *platform::sharedInstance<QVUserLoginMgr>(
        "QVUserLoginMgr", [] { return std::shared_ptr<QVUserLoginMgr>(new QVUserLoginMgr()); });
}

// The observer's callback captures this, so its token is kept in a member and belongs to the same
// object. The push handler captures nothing and goes through sharedInstance() instead.
QVUserLoginMgr::QVUserLoginMgr() {
    abnormalObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVNetworkAbnormalNotification,
        [this](const platform::Notification& note) { handleNetworkAbnormalNotification(note); });
    observePushSignIn();
}

void QVUserLoginMgr::observePushSignIn() {
    // The push client reports its sign-in on its own thread; the tags are set on the main one.
    platform::services::Services::shared().push().setNetworkDidLoginHandler([] {
        // The instance is looked up when the task runs on the main loop, not when the handler is
        // set. The notification passed on is empty because its receiver does not read it.
        platform::RunLoop::main().post(
            [] { sharedInstance().handlePushDidLoginNotification(platform::Notification{}); });
    });
}

// ---- Login and logout

void QVUserLoginMgr::handlePresentUserLoginViewControllerWithLoginTypeEvent(
    QVLoginEnterType loginType) {
    // Recorded before anything can return early, since handleLoginJumpEvent reads it after the
    // login succeeds. It keeps its value until the next presentation, so each caller must pass the
    // entry type it really wants.
    loginEnterType_ = loginType;
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    if (!root) return;
    auto login = ViewController::make<QVFirstRegistViewController>();
    login->setDefinesPresentationContext(true);
    login->setModalPresentationStyle(platform::ui::ModalPresentationStyle::CurrentContext);
    auto flow = ViewController::make<QVNavigationController>(login);
    // The shared background goes into the window before the presentation starts. The completion
    // below hides the first screen's own background and counts on this one being there already.
    if (auto window = appWindow()) QVLoginBgAnimationMgr::sharedLoginBgMgr().showInView(window);
    // The completion holds the screen weakly: if the flow is gone by the time it runs, the two
    // hiding steps are skipped and nothing keeps the screen alive.
    std::weak_ptr<QVFirstRegistViewController> weakLogin = login;
    root->presentViewController(flow, true, [weakLogin] {
        // From now on the shared background shows through step one.
        if (auto screen = weakLogin.lock()) {
            if (auto view = screen->bgView()) view->setHidden(true);
            if (auto image = screen->bgImageView()) image->setHidden(true);
        }
        QVLoginBgAnimationMgr::sharedLoginBgMgr().startBgImageViewAnimation();
    });
}

// Only stores the account and the head image address. The announcement, push tags and jump belong
// to handleLoginSuccessEvent, which calls this first.
void QVUserLoginMgr::handleSaveUserInfoEvent(const QVLoginInfo& loginInfo) {
    QVUserAccount::sharedUserAccount().saveUserAccount(loginInfo.userId, loginInfo.token,
                                                       loginInfo.phoneNumber);
    QVBaseLibCommon::saveStateValue(loginInfo.headImageUrl, KQVUserHeadImageUrlKey);
}

// The account must be saved before the rest runs. setupUserAliasAndTag asks whether somebody is
// logged in, and with the account still empty it would tag the device "UNLOGINUSER". Observers of
// the success notification likewise find the new account in place.
void QVUserLoginMgr::handleLoginSuccessEvent(const QVLoginInfo& loginInfo) {
    handleSaveUserInfoEvent(loginInfo);
    QVAppRoutes::shared().updateHomeViewWhenLoginSuccess();
    setupUserAliasAndTag();
    platform::NotificationCenter::defaultCenter().postNotificationName(KQVLoginSuccessNotification);
    handleLoginJumpEvent(loginInfo);
    // Tested after the jump, on the stack as the jump left it. With the main frame alone and base
    // view type 3 selected the discovery notice goes out; a jump that put a target above the main
    // frame makes the size 2 and the notice is not sent.
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller()) {
        const auto stack = root->viewControllers();
        if (stack.size() == 1 && QVAppRoutes::isMainViewController(stack[0]) &&
            QVAppRoutes::shared().selectBaseViewType() == 3) {
            platform::NotificationCenter::defaultCenter().postNotificationName(
                KQVDiscoverySuccessNotification);
        }
    }
    QVAppRoutes::shared().handleUpdateMyExperienceGoldIdEvent();
    QVBuriedPointMgr::sharedBuriedPointMgr().configBuriedPointSettings(loginInfo.userId);
    // The value 1 is reported as a registration and every other value as a login, so one success
    // is never reported as both.
    if (loginInfo.loginUserType == 1) {
        QVAdTrackingMgr::reportRegister(loginInfo.userId);
    } else {
        QVAdTrackingMgr::reportLogin(loginInfo.userId);
    }
    QVAppRoutes::shared().loadActivityTabbarImages();
}

// Works in two turns of the main loop: this one sets the mode, blocks taps and holds the layers
// back, the next one shows the set-up. The posted task owns the screen and the manager through its
// captures, so both live until it has run.
void QVUserLoginMgr::handOverToGestureSetUp(const std::shared_ptr<ViewController>& from,
                                            const std::shared_ptr<QVGestureAndTouchMgr>& locks) {
    if (!from || !locks) return;
    // The gesture screen opens in its set mode after a login.
    GestureTool::setGestureType(1);
    locks->setGestureOrTouchType(QVGestureOrTouchTypeGesture);
    // Laying the set-up out costs about as much as the rest of the login together: it gets
    // a turn of its own. Meanwhile nothing on the flow may be tapped (a back tap would
    // take away the screen the set-up goes over).
    auto flow = from;
    while (auto parent = flow->parentViewController()) flow = parent;
    // Stays null when the flow's view is not loaded or its touches are already off. The posted
    // task therefore turns on again only what this call turned off, and leaves a block set by
    // other code alone.
    std::shared_ptr<platform::ui::View> held;
    if (flow->isViewLoaded() && flow->view()->isUserInteractionEnabled()) {
        held = flow->view();
        held->setUserInteractionEnabled(false);
    }
    // Nor may the home's new-user step or another layer come up under it meanwhile (a reply
    // that lands first would start the step's clock while the user draws): the layers are
    // held back until the set-up, which holds them itself while it is up, has appeared.
    auto& routes = QVAppRoutes::shared();
    // The earlier value is kept because other code may already be holding the layers back.
    // Restoring a plain false would end that hold too.
    const bool wasHeldBack = routes.isPreventedBirthdayLayerShow();
    routes.setIsPreventedBirthdayLayerShow(true);
    platform::RunLoop::main().post(
        [from, locks, held, wasHeldBack] {
            // Touches return in the same task that shows the set-up, so no tap can be handled
            // between the two steps. They return even if the set-up then fails to appear, which
            // keeps the flow usable.
            if (held) held->setUserInteractionEnabled(true);
            locks->handleShowViewController(from);
            // Nothing presented means the set-up did not come up and will not manage the hold
            // itself, so the earlier value goes back. When it did come up, the flag stays true and
            // is left to the set-up.
            if (!from->presentedViewController())
                QVAppRoutes::shared().setIsPreventedBirthdayLayerShow(wasHeldBack);
        },
        "gesture set-up");
}

// Runs after a login and again when the push client signs in. These can come in either order, so
// it reads the login state, the client id and the switches afresh on each call.
void QVUserLoginMgr::setupUserAliasAndTag() {
    // The default is written only when nothing is stored. A stored false therefore survives a
    // login, and with the system's permission granted it leads to the single tag "NOTRECEIVE"
    // below.
    if (!QVBaseLibCommon::stateObjectForKey(KQVPushNotificationSwitchStateKey)) {
        QVBaseLibCommon::saveStateValue(true, KQVPushNotificationSwitchStateKey);
    }
    if (isLoggedIn()) {
        const std::string registrationId = QVAppRoutes::shared().pushClientId();
        QVAppRoutes::shared().setPushAlias(registrationId);
        // Without the system's permission the tags stay as they are.
        if (QVBaseLibCommon::systemCanReceiverNotification()) {
            if (QVBaseLibCommon::stateBoolForKey(KQVPushNotificationSwitchStateKey)) {
                QVAppRoutes::shared().setPushTags({"ALLUSER", "LOGINUSER", registrationId});
            } else {
                QVAppRoutes::shared().setPushTags({"NOTRECEIVE"});
            }
        }
    } else {
        QVAppRoutes::shared().setPushTags({"ALLUSER", "UNLOGINUSER"});
    }
    // The gesture lock is on by default for the next user (logout removes the key).
    if (!QVBaseLibCommon::stateObjectForKey(KQVGestureCodeKey)) {
        QVBaseLibCommon::saveStateValue(true, KQVGestureCodeKey);
    }
}

void QVUserLoginMgr::handleUserExitLoginEvent() {
    QVBuriedPoint::setUserId("");
    QVUserAccount& account = QVUserAccount::sharedUserAccount();
    account.setIsSevenDayYieldAnimated(false);
    account.clearUserAccount();
    // The keys are removed, not set to false, because setupUserAliasAndTag tells a missing value
    // from a stored "off". A stored false for the gesture key would leave the next user without
    // the default lock.
    for (const char* key : kUserStateKeys) QVBaseLibCommon::clearStateValueWithKey(key);
    QVAppSharedDataMgr::sharedAppSharedDataMgr().clearData();
    // Puts the push switch back on, so that one user's "off" does not carry over to the next login
    // on this device.
    QVBaseLibCommon::saveStateValue(true, KQVPushNotificationSwitchStateKey);
    // The tags are set directly here. Going through setupUserAliasAndTag would also store the
    // gesture switch again, which the loop above has just removed.
    QVAppRoutes::shared().setPushTags({"ALLUSER", "UNLOGINUSER"});
    QVAppRoutes::shared().updateEventTipViewWithEventId(std::nullopt, 4);
    QVAppRoutes::shared().loadActivityTabbarImages();
}

// ---- Kicked offline and notices

void QVUserLoginMgr::handleNetworkAbnormalNotification(const platform::Notification& notification) {
    // A notice without an "errorCode" is read as 0. The two codes tested next share one path: both
    // log the user out and show the notice's own message.
    const auto code = QVSafety::integerValueForKey(notification.userInfo, "errorCode", 0);
    if (code != KQVErrorCodeKickedOffline && code != KQVErrorCodeTokenInvalid) return;
    handleKickOfflineEvent(QVSafety::stringValueForKey(notification.userInfo, "message"));
}

void QVUserLoginMgr::handleKickOfflineEvent(const std::string& message) {
    // While an alert is showing, the event is dropped whole, logout included, so a repeated notice
    // does not put a second alert over the first.
    if (QVAlertViewMgr::isShowAlertView()) return;
    handleUserExitLoginEvent();
    // The logout has already happened; only the alert waits. The top screen is looked up when the
    // delay ends, because the logout or the user may have changed the stack in the meantime.
    platform::RunLoop::main().postDelayed(KQVKickOfflineAlertDelay, [message] {
        std::shared_ptr<ViewController> top;
        if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
            top = root->topViewController();
        // Confirming clears away what belonged to the signed-out user: the stack returns to its
        // root, a lock screen that is still up closes, and the home view is selected.
        QVAlertViewMgr::showAlertView(top, "登录提示", message, "确定", [] {
            if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
                root->popToRootViewControllerAnimated(true);
            sharedInstance().handleDismissGestureOrTouchIDViewControllerAnimated(true);
            QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeHome);
        });
    });
}

void QVUserLoginMgr::handlePushDidLoginNotification(const platform::Notification&) {
    setupUserAliasAndTag();
}

void QVUserLoginMgr::clearNotificationBadge() {
    platform::ui::Application::sharedApplication().setApplicationIconBadgeNumber(0);
    QVAppRoutes::shared().resetPushBadge();
}

void QVUserLoginMgr::handleScreenShotEvent() {
    QVBuriedPointTool::screenShotModuleBuriedPointEvent("screenshot001");
}

// ---- After-login jumps

void QVUserLoginMgr::handleLoginJumpEvent(const QVLoginInfo& loginInfo) {
    // The value is switched on as a plain number, and one without a case opens nothing.
    // QVLoginEnterTypeRelogin is such a value, so a login forced by handleChangetoReloginEvent
    // leaves the user on the home view.
    switch (static_cast<long>(loginEnterType_)) {
        case QVLoginEnterTypeAddRate:
            return handleAccountLoginJumpActionEvent("QVAddRateInfoViewController", std::nullopt);
        case QVLoginEnterTypeDreamPlan:
            return handleCheckDreamPlanJumpEvent(loginInfo.dreamPlanJumpType);
        case QVLoginEnterTypeSalaryPlan:
            return handleCheckSalaryPlanJumpEvent(loginInfo);
        case QVLoginEnterTypeRentOrMortgagePlan:
            return handleChecMortgageOrRentPlanJumpEvent(loginInfo);
        case QVLoginEnterTypeSetting:
            QVAppRoutes::shared().handleEnterSettingViewEvent();
            return;
        case QVLoginEnterTypeTradeRecords:
            QVAppRoutes::shared().handleEnterTradeRecordsEvent();
            return;
        case QVLoginEnterTypeBanks:
            QVAppRoutes::shared().handleEnterBanksEvent();
            return;
        case QVLoginEnterTypeExperienceGold:
            QVAppRoutes::shared().handleEnterExperienceGoldEvent();
            return;
        case QVLoginEnterTypeInvite:
            QVAppRoutes::shared().handleEnterInviteEvent();
            return;
        case QVLoginEnterTypeWebPage:
            // Every open web container reopens its latest page with the user's parameters.
            platform::NotificationCenter::defaultCenter().postNotificationName(
                KQVH5LoginSuccessNotification);
            return;
        case QVLoginEnterTypeCreditCard:
            return handleCheckCreditCardJumpEvent(loginInfo);
        default:
            return;
    }
}

void QVUserLoginMgr::handleAccountLoginJumpActionEvent(
    const std::string& className, const std::optional<std::string>& superViewControllerString,
    const SetPropertyBlock& setPropertyBlock) {
    // Screens are laid out in code: the layout name picks no other build of the class.
    (void)superViewControllerString;
    const auto& screens = jumpScreens();
    const auto found = screens.find(className);
    // An unknown class name ends the jump without a message. The login itself is already complete
    // at this point, so the user simply stays where the flow was opened.
    if (found == screens.end()) return;
    auto screen = found->second();
    // The block runs before the screen joins the stack, so ids and modes are set by the time the
    // screen is shown. It is called right here and not kept, which is why callers may capture
    // their arguments by reference.
    if (setPropertyBlock) setPropertyBlock(screen);
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    if (!root) return;
    // The jump needs a stack of the main frame plus one or two web pages. For example, [main, web]
    // and [main, web, web] both become [main, target], while [main] alone or [main, web, other]
    // stays unchanged and the new screen is dropped.
    const auto stack = root->viewControllers();
    const bool webAsked =
        (stack.size() == 2 || stack.size() == 3) && QVAppRoutes::isMainViewController(stack[0]) &&
        (stack[1] && stack[1]->className() == "QVWKWebViewController") &&
        (stack.size() == 2 || (stack[2] && stack[2]->className() == "QVWKWebViewController"));
    // The web page that asked for the login closes and the target opens in its place.
    if (webAsked) root->setViewControllers({stack.front(), screen}, true);
}

void QVUserLoginMgr::handleCheckDreamPlanJumpEvent(std::uint64_t jumpType) {
    // Type 2 opens the setting screen and type 3 the list. Any other value, such as 0 or 1, leaves
    // the user where the login began.
    if (jumpType == 2)
        handleAccountLoginJumpActionEvent("QVDreamPlanSettingViewController", std::nullopt);
    if (jumpType == 3)
        handleAccountLoginJumpActionEvent("QVDreamPlanListViewController", std::nullopt);
}

void QVUserLoginMgr::handleCheckSalaryPlanJumpEvent(const QVLoginInfo& loginInfo) {
    // Only types 2 and 5 jump. Type 2 needs the plan id alone, while type 5 opens an existing plan
    // and needs the plan id and the detail id from the same login record.
    if (loginInfo.salaryPlanJumpType == 2) {
        handleAccountLoginJumpActionEvent(
            "QVSalaryPlanSettingViewController", std::nullopt,
            [&](const std::shared_ptr<ViewController>& vc) {
                // The cast is not checked at run time. It holds because the class name passed
                // above and its entry in jumpScreens() give this very type, so a change to one
                // needs the same change in the other.
                auto s = std::static_pointer_cast<QVSalaryPlanSettingViewController>(vc);
                s->setPlanId(loginInfo.salaryPlanId);
                s->setSalaryPlanSettingType(1);
            });
    } else if (loginInfo.salaryPlanJumpType == 5) {
        handleAccountLoginJumpActionEvent(
            "QVSalaryPlanAlreadySettingViewController",
            std::string("QVSalaryPlanAlreadySettingViewController"),
            [&](const std::shared_ptr<ViewController>& vc) {
                auto s = std::static_pointer_cast<QVSalaryPlanAlreadySettingViewController>(vc);
                s->setSalaryPlanId(loginInfo.salaryPlanId);
                s->setDetailPlanId(loginInfo.salaryPlanDetailId);
            });
    }
}

void QVUserLoginMgr::handleChecMortgageOrRentPlanJumpEvent(const QVLoginInfo& loginInfo) {
    // Type 2 hands the plan id to the setting screen; type 3 opens the list, which gets no data
    // from the login record. Other values do not jump.
    if (loginInfo.rentOrMortgagePlanJumpType == 2) {
        handleAccountLoginJumpActionEvent(
            "QVRentOrMortgagePlanSettingViewController", std::nullopt,
            [&](const std::shared_ptr<ViewController>& vc) {
                auto s = std::static_pointer_cast<QVRentOrMortgagePlanSettingViewController>(vc);
                s->setPlanId(loginInfo.rentOrMortgagePlanId);
                s->setPlanSettingType(1);
            });
    } else if (loginInfo.rentOrMortgagePlanJumpType == 3) {
        handleAccountLoginJumpActionEvent("QVRentOrMortgagePlanListViewController", std::nullopt);
    }
}

void QVUserLoginMgr::handleCheckCreditCardJumpEvent(const QVLoginInfo& loginInfo) {
    // Type 1 opens the binding screen and type 2 the card list. The tests exclude each other, so
    // at most one screen is opened.
    if (loginInfo.creditCardJumpType == 1)
        handleAccountLoginJumpActionEvent("QVCreditCardBindViewController", std::nullopt);
    if (loginInfo.creditCardJumpType == 2)
        handleAccountLoginJumpActionEvent("QVCreditCardListViewController", std::nullopt);
}

// ---- Lock screens

namespace {
// Whether a lock switch holds a stored choice (on or off); a login stores one.
bool lockSwitchReadable(const char* key) {
    // Separates a stored choice from a missing or damaged one. A stored false or 0 counts as
    // readable, since the user may have switched the lock off; an absent key or a text value does
    // not.
    const auto value = QVBaseLibCommon::stateObjectForKey(key);
    return value && (value->is_boolean() || value->is_number());
}
}  // namespace

// Creates the screen on first use, in the mode GestureTool holds at that moment; a later mode
// change does not reach a screen already held. The wrong-try count is refreshed on every call.
// Calling this fills the field and so marks a lock as up, which is why code that merely asks must
// read the field.
std::shared_ptr<GestureViewController> QVUserLoginMgr::gestureViewController() {
    if (!gestureViewController_) {
        gestureViewController_ = GestureViewController::initWithType(
            static_cast<GestureViewType>(GestureTool::getGestureType()));
        gestureViewController_->view()->setAutoresizingMask(platform::ui::FlexibleWidth |
                                                            platform::ui::FlexibleHeight);
    }
    gestureViewController_->setCurrentWrongNumber(GestureTool::findCurrentWrongNumber());
    return gestureViewController_;
}

// As with the gesture screen, the first call creates the screen and fills the field, so the
// methods that only act on an existing lock test the field and return.
std::shared_ptr<QVTouchIDViewController> QVUserLoginMgr::touchIDViewController() {
    if (!touchIDViewController_) {
        touchIDViewController_ = ViewController::make<QVTouchIDViewController>();
        touchIDViewController_->view()->setAutoresizingMask(platform::ui::FlexibleWidth |
                                                            platform::ui::FlexibleHeight);
    }
    return touchIDViewController_;
}

// The flag tells whether the screen was already held before the caller asked. It has to be passed
// in, because the accessor used for a new screen has filled the field by the time this runs and
// the two cases would look alike.
void QVUserLoginMgr::presentLockScreen(const std::shared_ptr<ViewController>& screen, bool held) {
    auto main = QVAppRoutes::shared().mainViewController();
    if (held) {
        // Asked again while up: only brought to the front of what holds it.
        if (screen->isViewLoaded())
            if (auto holder = screen->view()->superview())
                holder->bringSubviewToFront(screen->view());
        return;
    }
    screen->setModalTransitionStyle(platform::ui::ModalTransitionStyle::CoverVertical);
    screen->setDefinesPresentationContext(true);
    screen->setModalPresentationStyle(platform::ui::ModalPresentationStyle::OverCurrentContext);
    if (!main) return;
    if (auto nav = main->navigationController()) {
        nav->setModalPresentationStyle(platform::ui::ModalPresentationStyle::CurrentContext);
    }
    // A screen presented over the whole stack (not from the main frame) is on show above
    // the main frame's page: the lock goes over it too.
    std::shared_ptr<ViewController> presenter = main;
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller();
        root && root->presentedViewController())
        presenter = root->topPresentedViewController();
    presenter->presentViewController(screen, true);
}

void QVUserLoginMgr::handleSetupGestureViewController() {
    // The held screen is handled before the login test, so a lock already up is raised whatever
    // the account's state.
    if (gestureViewController_) return presentLockScreen(gestureViewController_, true);
    // The gesture switch can be on with nobody signed in, since setupUserAliasAndTag stores it in
    // either case. Without this test a signed-out user would get a lock.
    if (!isLoggedIn()) return;
    presentLockScreen(gestureViewController(), false);
}

void QVUserLoginMgr::setupTouchIDViewController() {
    if (touchIDViewController_) return presentLockScreen(touchIDViewController_, true);
    if (!isLoggedIn()) return;
    presentLockScreen(touchIDViewController(), false);
}

void QVUserLoginMgr::handleDismissGestureOrTouchIDViewControllerAnimated(bool animated) {
    // The field is emptied before the dismissal, so code running during it already sees no lock.
    // The presenting test skips a screen that was never shown or was dismissed earlier, such as
    // after the kick-offline alert; that screen is merely released.
    if (auto touch = std::move(touchIDViewController_)) {
        touchIDViewController_.reset();
        if (touch->presentingViewController()) touch->dismissViewControllerAnimated(animated);
    }
    if (auto gesture = std::move(gestureViewController_)) {
        gestureViewController_.reset();
        if (gesture->presentingViewController()) gesture->dismissViewControllerAnimated(animated);
    }
}

bool QVUserLoginMgr::existTouchIDViewcontrollerOrGestureViewcontroller() const {
    return gestureViewController_ != nullptr || touchIDViewController_ != nullptr;
}

void QVUserLoginMgr::handleApplicationDidEnterBackgroundForGestureViewEvent() {
    // The screenshot observer is added on the first trip to the background. The test keeps later
    // trips from adding another, which would count one screenshot several times.
    if (!screenShotObserver_.isActive()) {
        screenShotObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
            KQVUserDidTakeScreenshotNotification,
            [](const platform::Notification&) { sharedInstance().handleScreenShotEvent(); });
    }
    // Must be read before the locks are rebuilt below. It records whether a lock was already up
    // when the app left; read afterwards, it would also be true for a lock put up by this very
    // call.
    showUnlockView_ = existTouchIDViewcontrollerOrGestureViewcontroller();
    indexDate_ = platform::RunLoop::main().now();
    clearNotificationBadge();

    if (auto window = appWindow()) {
        // The loop walks a copy of the list, because removing a view changes the window's own
        // list. A view's next responder is its controller when it is that controller's root view,
        // and this is how the screen is recognised by class name.
        const auto subviews = window->subviews();
        for (const auto& view : subviews) {
            auto owner = std::dynamic_pointer_cast<ViewController>(view->nextResponder());
            if (!owner || owner->className() != kShakeResultClassName) continue;
            view->removeFromSuperview();
            // A new shake may start on the gesture screen.
            if (gestureViewController_) gestureViewController_->setIndex(1);
            break;
        }
    }
    QVAlertViewMgr::dismissAlertView();
    QVActionSheetViewMgr::dismissActionSheetView();

    // The value 2 skips the lock for this one trip to the background. The last line of the method
    // sets 1 again, so 2 has to be set anew before each trip that should go without a lock.
    if (gestureViewControllerShowType_ != 2) {
        // Biometrics win when both switches are on. The old screens are closed first because a
        // held one would only be brought to the front; emptying the fields makes the set-up create
        // and present a fresh screen.
        if (QVBaseLibCommon::stateBoolForKey(KQVTouchIDKey)) {
            handleDismissGestureOrTouchIDViewControllerAnimated(false);
            setupTouchIDViewController();
        } else if (QVBaseLibCommon::stateBoolForKey(KQVGestureCodeKey)) {
            handleDismissGestureOrTouchIDViewControllerAnimated(false);
            handleSetupGestureViewController();
        } else if (isLoggedIn() && !lockSwitchReadable(KQVGestureCodeKey) &&
                   !lockSwitchReadable(KQVTouchIDKey)) {
            // Preferences that cannot be read do not unlock a signed-in user: the pattern
            // when one is stored, else a new login.
            handleDismissGestureOrTouchIDViewControllerAnimated(false);
            // Reached only when neither switch holds a readable choice. If just one of them is
            // stored as false, that counts as the user's decision and no lock goes up.
            if (GestureTool::findPassword()) {
                handleSetupGestureViewController();
            } else {
                handleChangetoReloginEvent();
            }
        }
    }
    gestureViewControllerShowType_ = 1;
}

// Answers from what the last trip to the background recorded. A lock that was up then always shows
// again; otherwise the time away must exceed the interval, and a time exactly equal to it does not
// count. Before the first trip there is no date and the answer is false.
bool QVUserLoginMgr::applicationWillEnterForegroundShowUnlockView() const {
    if (showUnlockView_) return true;
    if (!indexDate_) return false;
    return platform::RunLoop::main().now() - *indexDate_ > KQVUnlockViewShowInterval;
}

void QVUserLoginMgr::handleApplicationWillEnterForegroundForGestureViewEvent(
    bool allowBiometricAtOnce) {
    clearNotificationBadge();
    // True when the biometric lock is the only one held. The touches turned off below come back
    // through setTouchIDViewBecomeFirsrResonpser, so a path that starts the biometric check must
    // end in that call or the screen stays dead to taps.
    const bool onlyTouchID = touchIDViewController_ && !gestureViewController_;
    if (onlyTouchID && deviceSupportTouchID() && isLoggedIn() &&
        QVBaseLibCommon::stateBoolForKey(KQVTouchIDKey)) {
        // The biometric service gives the touches back once it has started.
        touchIDViewController_->view()->setUserInteractionEnabled(false);
    }
    if (allowBiometricAtOnce && onlyTouchID) startTouchIDUnlock();
    if (gestureViewController_ && !touchIDViewController_) {
        // The lock went up when the app left: its date is the day the app comes back on.
        gestureViewController_->updateGestureTopViewData();
        // Shakes reach the gesture screen only as first responder.
        if (QVBaseLibCommon::stateBoolForKey(KQVGestureCodeKey) &&
            QVBaseLibCommon::stateBoolForKey(KQVShakeKey) &&
            QVBaseLibCommon::stateBoolForKey(KQVEarningStatusKey))
            gestureViewController_->becomeFirstResponder();
    }
    QVAppRoutes::shared().loadLayerInfoRequest();
}

// ---- Biometric screen support

std::string QVUserLoginMgr::biometricTitle() {
    // The policy question is asked for its side effect: the context reports its biometry type only
    // after it. The answer is ignored, since the title is also needed in the alert that says
    // biometrics cannot be used.
    platform::services::AuthenticationContext context;
    context.canEvaluatePolicy(
        platform::services::LAPolicy::DeviceOwnerAuthenticationWithBiometrics);
    const bool faceID = context.biometryType() == platform::services::BiometryType::FaceID;
    // The choice applies to both tests together: either a Face ID report or screen size type 5
    // gives the face wording. Size type 5 thus gets it even when the service names no type.
    return faceID || QVDeviceInfo::deviceScreenSizeType() == 5 ? "面容" : "指纹";
}

void QVUserLoginMgr::handleTouchIDViewControllerKickOfflineView() {
    if (!touchIDViewController_) return;
    // The alert's button holds the screen weakly, since the lock may be closed and released by
    // other code before the user taps.
    std::weak_ptr<QVTouchIDViewController> weakTouch = touchIDViewController_;
    QVAlertViewMgr::showAlertView(touchIDViewController_, "登录提示",
                                  std::string("您的账号已在其他移动设备登录，如不是您本人操作，建议"
                                              "您及时联系客服核实账户资金安全。客服电话：") +
                                      KQVCustomerServiceHotline,
                                  "确定", [weakTouch] {
                                      // Stays held until the lock screens are next closed.
                                      if (auto touch = weakTouch.lock())
                                          touch->dismissViewControllerAnimated(true);
                                  });
}

void QVUserLoginMgr::toastViewInTouchIDViewController() {
    if (!touchIDViewController_) return;
    QVToastView::toastViewWithText(biometricTitle() + "不匹配")
        ->showInView(touchIDViewController_->view(), 1.5);
}

void QVUserLoginMgr::alertViewInTouchIDViewController() {
    if (!touchIDViewController_) return;
    // Read once and captured, so the button's text and its action agree even if the stored switch
    // changes while the alert is open.
    const bool gesture = QVBaseLibCommon::stateBoolForKey(KQVGestureCodeKey);
    QVAlertViewMgr::showAlertView(
        touchIDViewController_, "未检测到有效设备" + biometricTitle(), "",
        gesture ? "手势登录" : "手机登录",
        [gesture] {
            if (gesture) {
                sharedInstance().handleChangetoGestureLoginEvent();
            } else {
                sharedInstance().handleChangetoReloginEvent();
            }
        },
        "取消", nullptr);
}

// The biometric screen goes first and without animation, so the gesture screen is presented from a
// clear main frame. As the field is now empty, the set-up makes a new screen, and it does so only
// for a logged-in user.
void QVUserLoginMgr::handleChangetoGestureLoginEvent() {
    handleDismissGestureOrTouchIDViewControllerAnimated(false);
    handleSetupGestureViewController();
}

// The order matters: the locks close, the account is cleared, the stack and base view return to
// home, and the login flow is presented last, over the cleaned stack. Presented earlier, it would
// meet the screens still being taken away.
void QVUserLoginMgr::handleChangetoReloginEvent() {
    handleDismissGestureOrTouchIDViewControllerAnimated(false);
    handleUserExitLoginEvent();
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        root->popToRootViewControllerAnimated(false);
    QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeHome);
    handlePresentUserLoginViewControllerWithLoginTypeEvent(QVLoginEnterTypeRelogin);
}

void QVUserLoginMgr::setTouchIDViewBecomeFirsrResonpser() {
    platform::RunLoop::main().postDelayed(KQVTouchIDViewEnableDelay, [] {
        // Tested when the delay ends, because the lock may have been closed meanwhile. The field
        // is read directly, as the accessor would create a new biometric screen and mark a lock as
        // up.
        if (auto& touch = sharedInstance().touchIDViewController_) {
            touch->view()->setUserInteractionEnabled(true);
        }
    });
}
