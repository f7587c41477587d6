#pragma once
// The calls of start-up, the lifecycle and the main frame that reach managers built outside
// the application's own folders (launch cover, guide, pop-up layers, config center, push,
// deep links, quick actions, session and lock screens, sharing, announcements,
// version update, the push message's web screen). Each owner installs its calls here once,
// before the app launches; QVApplication, AppDelegate, QVMainViewController and
// QVAppleAdvisingMgr call them where they belong.
//
// Guarantees:
//  - Main thread, apart from the deferred start-up calls (handleSetupShareSetting), which
//    run on the background queue of the deferred step.
//  - A call nobody installed is skipped; a query nobody installed answers the value that
//    asks for nothing (no launch cover, no lock screen, no pending quick action, the
//    push delay of 1 s, no version-update tip). Start-up never stops because one call is
//    missing.
//  - reset() empties every slot (tests, the simulator's relaunch).

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

struct QVApplicationSteps {
    static QVApplicationSteps& shared();
    void reset();

    // ---- Deep links (QVLinkMeMgr)
    std::function<void(const nlohmann::json& launchOptions)> handleDeepLinkWithLaunchOptions;

    // ---- Push (QVPushConfigMgr, QVRemoteNotificationMgr)
    std::function<void(const std::string& appKey, const std::string& channel, bool apsForProduction,
                       const nlohmann::json& launchOptions)>
        pushSetupWithAppKey;
    std::function<void()> pushHandleRemoteNotificationEvent;
    std::function<double()> pushDelayTimeSecond;
    std::function<void(const nlohmann::json& userInfo)> pushHandleReceivedRemoteNotification;
    std::function<void(const nlohmann::json& userInfo)>
        handleRemoteNotificationEventInApplicationStateActive;

    // ---- Quick actions (QV3DTouchMgr)
    std::function<void()> handleInitShortcutItems;
    std::function<std::string()> shortcutItemTypeTitle;
    std::function<void(const std::string& type)> setShortcutItemTypeTitle;
    std::function<void()> handleActiveShortcutItemEvent;

    // ---- Config center (QVConfigCenterMgr)
    std::function<void()> requestConfigCenterInfo;

    // ---- Sharing (QVShareMgr)
    std::function<void()> handleSetupShareSetting;

    // ---- Guide and launch cover (QVGuideMgr, QVLaunchMgr)
    std::function<void()> showGuide;
    // True while the first-run guide is up (QVGuideMgr.guideView is set).
    std::function<bool()> guideViewIsShown;
    // The guide's view while it is up (QVGuideMgr.guideView), else nullptr.
    std::function<std::shared_ptr<platform::ui::View>()> guideView;
    std::function<void(bool requestOperation, std::function<void()> completion)>
        showLaunchWithRequestOpration;
    std::function<void()> launchApplicationDidEnterBackground;
    std::function<bool()> launchApplicationWillEnterForegroundShowLaunchView;

    // ---- Pop-up layers (QVLayerMgr)
    std::function<void()> loadLayerInfoRequest;

    // ---- Session and lock screens (QVUserLoginMgr, QVTouchID)
    std::function<void()> handleApplicationDidEnterBackgroundForGestureViewEvent;
    std::function<bool()> applicationWillEnterForegroundShowUnlockView;
    std::function<bool()> existTouchIDViewcontrollerOrGestureViewcontroller;
    std::function<bool()> touchIDViewControllerTopOfWindow;
    std::function<bool()> gestureViewControllerTopOfWindow;
    std::function<void(bool animated)> handleDismissGestureOrTouchIDViewControllerAnimated;
    std::function<void(bool allowBiometricAtOnce)>
        handleApplicationWillEnterForegroundForGestureViewEvent;
    std::function<void()> handleTouchIDUnlockEvent;

    // ---- Main frame (QVAnnouncementMgr, QVVerstionUpdateMgr)
    // Makes the announcement store load its read list (QVAnnouncementMgr.sharedAnnouncementMgr).
    std::function<void()> sharedAnnouncementMgr;
    std::function<void(const std::optional<std::string>& announcementId)> setLatestAnnounceId;
    // YES when no version-update tip is due (uninstalled: YES).
    std::function<bool()> checkVersionUpdateRedTipStatus;
    // Pushes the announcements list (QVAnnouncementsViewController); a notification layer
    // whose follow has jump type 1 runs it.
    std::function<void()> showAnnouncementsViewController;

    // ---- Advert strip (QVRemoteNotificationViewController)
    // The push message's web screen made from its interface file and given the request.
    std::function<std::shared_ptr<platform::ui::ViewController>(const platform::ui::URLRequest&)>
        makeRemoteNotificationViewController;
};
