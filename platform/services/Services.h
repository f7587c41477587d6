#pragma once
// The registry of outside-service stand-ins: one per service for the whole process.
//
// Ordering and threading:
//  - shared() and the accessors are safe from any thread; each stand-in lives as long as the
//    process, so references to it stay valid across reset().
//  - reset() (tests, the simulator's relaunch) returns every stand-in to its fresh state and
//    forgets the return-URL handler; answers not yet delivered are dropped.
//  - openAppURL posts to the main loop; the handler runs there.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/AppAnalytics.h"
#include "platform/services/BankCardOcr.h"
#include "platform/services/Biometrics.h"
#include "platform/services/CustomerServiceChat.h"
#include "platform/services/DeepLinkService.h"
#include "platform/services/DeviceFingerprint.h"
#include "platform/services/FaceVerification.h"
#include "platform/services/PerformanceMonitor.h"
#include "platform/services/PushService.h"
#include "platform/services/QQ.h"
#include "platform/services/ShareKit.h"
#include "platform/services/SmsComposer.h"
#include "platform/services/StoreReview.h"
#include "platform/services/WeChat.h"
#include "platform/services/Weibo.h"

namespace platform::services {

class Services {
  public:
    static Services& shared();

    PushServiceStandIn& push();
    WeChatStandIn& wechat();
    QQStandIn& qq();
    WeiboStandIn& weibo();
    ShareKitStandIn& shareKit();
    AppAnalyticsStandIn& appAnalytics();
    PerformanceMonitorStandIn& performanceMonitor();
    DeepLinkStandIn& deepLink();
    CustomerServiceChatStandIn& customerServiceChat();
    DeviceFingerprintStandIn& deviceFingerprint();
    FaceVerificationStandIn& faceVerification();
    BankCardOcrStandIn& bankCardOcr();
    BiometricsStandIn& biometrics();
    SmsComposerStandIn& smsComposer();
    StoreReviewStandIn& storeReview();

    void reset();

    // How an outside app (WeChat) returns to this one: the simulator or a test points this
    // at the application's open-URL entry. Without a handler the URL is dropped.
    void setOpenAppURLHandler(std::function<void(const std::string& url)> handler);
    // Opens the app with a URL (an outside app returning, or a link the test injects).
    void openAppURL(const std::string& url);

    // Whether the URL scheme of an outside client app can be opened ("weixin://", "mqq://",
    // "sinaweibo://"), by which stand-in app is installed; nullopt for any other URL.
    std::optional<bool> canOpenClientAppURL(const std::string& url);

  private:
    Services();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::services
