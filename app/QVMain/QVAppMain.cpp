/*
 * Starts the app: it prepares slow resources, connects the app's parts and enters the platform's
 * application loop. The parts are connected through the shared QVApplicationSteps object, whose
 * slots are filled with callbacks before the loop creates the AppDelegate. Code that runs a step
 * therefore needs no direct dependency on the manager behind it. The session and lock-screen slots
 * are filled by a separate public function, so they can also be installed alone.
 */
#include "QVMain/QVAppMain.h"

#include <memory>

#include "QV3DTouch/QV3DTouchMgr.h"
#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVH5DomainNameMgr.h"
#include "QVBaseLib/QVLinkMe/QVLinkMeMgr.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVPush/QVPushConfigMgr.h"
#include "QVBaseLib/QVPush/QVRemoteNotificationMgr.h"
#include "QVBaseLib/QVSecurity/QVRSASign.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBuriedPointSDK/QVBuriedPointMgr.h"
#include "QVConfigCenter/QVConfigCenterMgr.h"
#include "QVGuide/QVGuideMgr.h"
#include "QVLaunch/Controller/QVLaunchDataMgr.h"
#include "QVLaunch/Controller/QVLaunchMgr.h"
#include "QVLayerMgr/QVBirthday/QVLayerBirthdayMgr.h"
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseMgr.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLayerMgr/QVNotification/QVLayerNotificationMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVVerstionUpdateMgr.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVMain/AppDelegate.h"
#include "QVMain/Controller/QVMyExperienceGoldRedTipMgr.h"
#include "QVMain/Controller/QVTabbarImageMgr.h"
#include "QVNotice/QVAnnouncementMgr.h"
#include "QVShake/Model/QVAudioPlayerMgr.h"
#include "QVShare/QVShareMgr.h"
#include "QVTouchID/QVTouchID.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/Image.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextMeasureWarmup.h"

namespace {

// Start-up, the lifecycle and the main frame reach the managers of the other shell folders
// through QVApplicationSteps; each owner fills its slots here, before the app launches.
void QVInstallAppParts() {
    // Each call lets one owner register its own callbacks. None of the steps is meant to run yet;
    // what matters is that all are in place before QVAppMain() enters the application loop.
    QVLaunchMgr::installApplicationSteps();
    QVGuideMgr::installApplicationSteps();
    QVAnnouncementMgr::installApplicationSteps();
    QVLayerBirthdayMgr::installLayerKind();
    QVPushConfigMgr::installApplicationSteps();
    QVLinkMeMgr::installApplicationSteps();
    QV3DTouchMgr::installApplicationSteps();
    QVConfigCenterMgr::installApplicationSteps();
    QVVerstionUpdateMgr::installApplicationSteps();
    QVInstallSessionSteps();
    // This slot and the share slot below are filled directly here. The manager is looked up when
    // the step runs, not when it is installed.
    QVApplicationSteps::shared().loadLayerInfoRequest = [] {
        QVLayerMgr::shareInstance().loadLayerInfoRequest();
    };
    AppDelegate::installRoutes();
    QVApplicationSteps::shared().handleSetupShareSetting = [] {
        QVShareMgr::handleSetupShareSetting();
    };
}

}  // namespace

// Connects lock-screen steps to the session manager and the Touch ID unlock to QVTouchID. Each
// callback fetches the shared manager at the time of the call and captures nothing, so installing
// the steps does not create the manager, and calling this function again simply assigns equivalent
// callbacks.
void QVInstallSessionSteps() {
    auto& steps = QVApplicationSteps::shared();
    steps.handleApplicationDidEnterBackgroundForGestureViewEvent = [] {
        QVUserLoginMgr::sharedInstance().handleApplicationDidEnterBackgroundForGestureViewEvent();
    };
    steps.applicationWillEnterForegroundShowUnlockView = [] {
        // The manager's answer is passed back to whoever runs the step, as in the three query
        // steps that follow; the remaining steps only trigger an action.
        return QVUserLoginMgr::sharedInstance().applicationWillEnterForegroundShowUnlockView();
    };
    steps.existTouchIDViewcontrollerOrGestureViewcontroller = [] {
        return QVUserLoginMgr::sharedInstance().existTouchIDViewcontrollerOrGestureViewcontroller();
    };
    steps.touchIDViewControllerTopOfWindow = [] {
        return QVUserLoginMgr::sharedInstance().touchIDViewControllerTopOfWindow();
    };
    steps.gestureViewControllerTopOfWindow = [] {
        return QVUserLoginMgr::sharedInstance().gestureViewControllerTopOfWindow();
    };
    // The animated flag is handed on unchanged, so the caller of the step decides how the lock
    // screen leaves.
    steps.handleDismissGestureOrTouchIDViewControllerAnimated = [](bool animated) {
        QVUserLoginMgr::sharedInstance().handleDismissGestureOrTouchIDViewControllerAnimated(
            animated);
    };
    steps.handleApplicationWillEnterForegroundForGestureViewEvent = [](bool allow) {
        QVUserLoginMgr::sharedInstance().handleApplicationWillEnterForegroundForGestureViewEvent(
            allow);
    };
    steps.handleTouchIDUnlockEvent = [] { QVTouchID::handleTouchIDUnlockEvent(); };
}

int QVAppMain(int argc, char** argv) {
    // Fonts load on their own thread while the launch runs; the first label waits for them
    // only if it comes first.
    platform::ui::prepareTextMeasuring(
        platform::FileUtil::join(platform::Sandbox::cachesPath(), "TextMeasureFonts"),
        platform::FileUtil::join(platform::Sandbox::resourcesPath(), "TextMeasureFonts"));
    // The local stores open the same way: the launch's first reads find them ready.
    QVBuriedPoint::sharedInstance()->prepareStore();
    // Preparation comes before the parts are installed and the loop is entered, to give this work
    // a head start on the first reads.
    QVLaunchDataMgr::sharedInstance()->prepareStore();
    // So does the certificate every request is signed with, and so do the pictures the last
    // start drew.
    QVRSASign::preparePublicKey();
    // The picture list lives in the caches folder, which the system may empty, so a start without
    // it has to work too.
    platform::media::Image::prepareNamedImages(
        platform::FileUtil::join(platform::Sandbox::cachesPath(), "NamedImages"));
    // Has to precede ApplicationMain(): a step looked up during launch would otherwise find its
    // slot empty.
    QVInstallAppParts();
    platform::services::Services::shared().performanceMonitor().startWithApplicationToken(
        QVAppInfo::oneAPMAppKey());
    // The delegate is made by the factory inside the platform loop, after everything above has
    // run. The loop's return value becomes the result of the process entry.
    return platform::ui::ApplicationMain(argc, argv,
                                         [] { return std::make_shared<AppDelegate>(); });
}
