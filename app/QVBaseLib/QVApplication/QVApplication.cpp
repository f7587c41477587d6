/*
 * Runs the app's launch, first-window, background, foreground and termination steps in a fixed
 * order and keeps no state between them. Work owned by other modules goes through the slots of
 * QVApplicationSteps by way of call and ask, while network settings, analytics and platform
 * services are reached directly. The launch step queues a deferred part on the global queue, which
 * hands its view and analytics work back to the main queue. Background and foreground are a pair:
 * the first disables navigation transitions and the second enables them again.
 */
#include "QVBaseLib/QVApplication/QVApplication.h"

#include <random>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVFMDeviceMgr.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuildSettings.h"
#include "QVBuriedPointSDK/QVAppAnalyticsMgr.h"
#include "QVBuriedPointSDK/QVBuriedPointMgr.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"

namespace {
// Looked up at each use, so a step that runs late, such as a launch cover's completion, reads the
// slots as they are at that moment.
QVApplicationSteps& steps() { return QVApplicationSteps::shared(); }

template <class F, class... Args>
void call(const F& step, Args&&... args) {
    // Calling an empty std::function throws std::bad_function_call; this test is what lets the
    // remaining steps go on.
    if (step) step(std::forward<Args>(args)...);
}

// An empty slot answers false, so a negated query such as !ask(steps().guideViewIsShown) counts as
// true when nobody installed it.
template <class F>
bool ask(const F& query) {
    return query ? query() : false;
}

// The chat client's own chat screen, by class name.
constexpr const char* kChatViewControllerClassName =
    "platform::services::CustomerServiceChatViewController";

// No toolbar above the keyboard; the screens named here move their content themselves.
void configureKeyboardAvoidance() {
    auto& manager = platform::ui::KeyboardAvoidance::sharedManager();
    manager.setEnableAutoToolbar(false);
    // Without a toolbar, and with number pads that have no return key, a tap beside the
    // field is how the keyboard goes away from the buttons under it.
    manager.setShouldResignOnTouchOutside(true);
    auto& classes = manager.disabledDistanceHandlingClasses();
    // Screens are named as text, so the compiler does not notice when one of these classes is
    // renamed; the list has to be changed with it.
    for (const char* name :
         {kChatViewControllerClassName, "QVFirstRegistViewController",
          "QVSecondRegistViewController", "QVPayPasswordViewController",
          "QVDreamPlanSettingViewController", "QVDreamPlanSettingTitleViewController",
          "QVDreamPlanSettingAmountViewController", "QVSalaryPlanSettingViewController",
          "QVSalaryPlanSettingAmountViewController", "QVRentOrMortgagePlanSettingViewController",
          "QVRentOrMortgagePlanAmountSettingViewController", "QVTradeResultSuccessViewController",
          "QVTradeResultRemarkViewController"}) {
        classes.insert(name);
    }
}

// A fresh random unsigned 32-bit number in decimal, the chat client's customer token.
std::string randomCustomerToken() {
    // The value runs from 0 to 4294967295, without padding. Nothing here stores it, so the next
    // launch draws another.
    std::random_device device;
    return std::to_string(static_cast<std::uint32_t>(device()));
}
}  // namespace

void QVApplication::handleAppStartEventWithApplication(platform::ui::Application& application,
                                                       const nlohmann::json& Options) {
    (void)application;
    platform::ui::NavigationBar::appearance().barStyle = platform::ui::BarStyle::Black;

    auto& config = QVNetworkConfig::sharedInstance();
    // Both values are set before the deferred start is queued below, so its steps find them in
    // place however early they run.
    config.setBaseUrl(QVBaseLibCommon::baseURL());
    config.setStatistics(QVBaseLibCommon::statisticsForHttpsHeader());

    QVTalkingDataMgr::talkingDataSettings();

    platform::DispatchQueue::globalQueue()->async([] { handleAsynchronousInitConfigEvent(); });

    // All website data, of every type, modified since 1970; nothing waits for it.
    platform::ui::WebsiteDataStore::defaultDataStore().removeDataOfTypes(
        platform::ui::WebsiteDataStore::allWebsiteDataTypes(), 0);

    call(steps().handleDeepLinkWithLaunchOptions, Options);
    QVFMDeviceMgr::handleFMDeviceManagerInit();
    call(steps().pushSetupWithAppKey, QVAppInfo::jPushAppKey(), QVAppInfo::appChannel(),
         QVAppInfo::apsForProduction(), Options);
    if (platform::ui::Screen::mainScreen().isForceTouchAvailable())
        call(steps().handleInitShortcutItems);
    platform::ui::Button::appearance().exclusiveTouch = true;
}

// Runs off the main thread. The two blocks sent to the main queue keep their order between
// themselves, keyboard first, but may run before or after the chat client is set up here.
void QVApplication::handleAsynchronousInitConfigEvent() {
    // The platform's HTTP client keeps no response cache, so there is none to empty.
    platform::services::Services::shared().wechat().registerApp(QVAppInfo::weCahtAppId());
    call(steps().handleSetupShareSetting);
    // Keyboard avoidance belongs to the main thread like every view.
    platform::DispatchQueue::mainQueue()->async([] { configureKeyboardAvoidance(); });
    platform::services::Services::shared().customerServiceChat().initWithOrganization(
        {KQVChatDomain, KQVChatAppKey, KQVChatAppId}, {randomCustomerToken()});
    // The older protocol's dispatcher is not locked: its requests start on the main queue.
    platform::DispatchQueue::mainQueue()->async([] {
        // Kept in one block with the config center request so that the collector's settings come
        // first.
        QVBuriedPointMgr::sharedBuriedPointMgr().configBuriedPointSettings();
        call(steps().requestConfigCenterInfo);
    });
    QVPortMgr::sharedPortMgr();
}

void QVApplication::handleAppStartEventWithAfterWindowIsVisibleEvent() {
    // The background step serves a cold start too: it comes before the guide and the launch cover.
    call(steps().handleApplicationDidEnterBackgroundForGestureViewEvent);
    call(steps().showGuide);
    // Biometric unlock waits for the cover's completion, and the guide is asked about only then,
    // because it may have come up or gone away in the meantime.
    call(steps().showLaunchWithRequestOpration, true, [] {
        if (!ask(steps().guideViewIsShown)) call(steps().handleTouchIDUnlockEvent);
    });
    call(steps().loadLayerInfoRequest);
    QVAppRoutes::shared().loadActivityTabbarImages();
    // Written only for a logged-in user with nothing stored under the key, so later launches leave
    // an existing value alone.
    if (QVUserAccount::sharedUserAccount().isLoginned() &&
        !QVBaseLibCommon::stateObjectForKey(KQVNewUserTransformFirstStepKey)) {
        QVBaseLibCommon::saveStateValue(true, KQVNewUserTransformFirstStepKey);
    }
}

void QVApplication::handleAppEnterBackgroundEvent() {
    QVBuriedPointTool::buriedPointEvent("exit", "exit002");
    call(steps().handleApplicationDidEnterBackgroundForGestureViewEvent);
    // Stays in force until the foreground step has dealt with the cover and lock screens, so
    // navigation changes made in between are not animated.
    QVNavigationController::setNavigationTransitionAnimationDisable(true);
    call(steps().launchApplicationDidEnterBackground);
    QVToastView::sharedToastView()->hide();
    QVBuriedPointMgr::sharedBuriedPointMgr().handleAppEnterBackgroundEvent();
}

void QVApplication::handleAppEnterForegroundEvent() {
    // Stays true only if neither branch below runs. If a launch cover is shown, its completion may
    // start the unlock instead; if a leftover lock screen is dismissed, the flag is false as well.
    // Both branches can run in one return to the foreground.
    bool allowBiometricAtOnce = true;
    if (ask(steps().launchApplicationWillEnterForegroundShowLaunchView)) {
        call(steps().showLaunchWithRequestOpration, false, [] {
            // All three conditions are read when the cover finishes: no guide, the Touch ID screen
            // on top and no gesture screen on top. Otherwise no unlock is started from here.
            if (!ask(steps().guideViewIsShown) && ask(steps().touchIDViewControllerTopOfWindow) &&
                !ask(steps().gestureViewControllerTopOfWindow)) {
                call(steps().handleTouchIDUnlockEvent);
            }
        });
        allowBiometricAtOnce = false;
    }
    // The second query is asked only when the first says no unlock screen is due; a lock screen
    // still present is then removed without animation.
    if (!ask(steps().applicationWillEnterForegroundShowUnlockView) &&
        ask(steps().existTouchIDViewcontrollerOrGestureViewcontroller)) {
        call(steps().handleDismissGestureOrTouchIDViewControllerAnimated, false);
        allowBiometricAtOnce = false;
    }
    // Must follow both branches, since they decide the flag it receives.
    call(steps().handleApplicationWillEnterForegroundForGestureViewEvent, allowBiometricAtOnce);
    QVNavigationController::setNavigationTransitionAnimationDisable(false);
    call(steps().requestConfigCenterInfo);
    QVBuriedPointMgr::sharedBuriedPointMgr().handleAppWillEnterForeground();
}

void QVApplication::handleAppWillTerminateEvent() {
    QVBuriedPointMgr::sharedBuriedPointMgr().handleBuriedPointAppWillTerminateEvent();
}
