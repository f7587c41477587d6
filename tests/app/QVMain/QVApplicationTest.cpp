// Start-up and lifecycle: the order of the start-up stages, the rules of returning from the
// background on the manual clock (launch cover after 300 s, lock screen after 180 s, new
// analytics session after 60 s), the activation delay, URL, push and WeChat routing.

#include <optional>

#include "QVBaseLib/QVApplication/QVApplication.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBuildSettings.h"
#include "QVBuriedPointSDK/QVBuriedPointMgr.h"
#include "QVGestureView/Controller/GestureViewController.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVTouchID/Controller/QVTouchIDViewController.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

using platform::RunLoop;

namespace {
std::vector<std::string> slice(const std::vector<std::string>& log, const std::string& from) {
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i] == from) return {log.begin() + static_cast<long>(i), log.end()};
    return {};
}
}  // namespace

class QVApplicationTest : public QVMainTest {
  protected:
    // Every start-up and lifecycle step writes its name; the launch cover's completion is
    // kept so a test can end the cover.
    void installRecordingSteps() {
        auto& s = QVApplicationSteps::shared();
        s.handleDeepLinkWithLaunchOptions = [this](const nlohmann::json& options) {
            log_.push_back("deepLink:" + options.dump());
        };
        s.pushSetupWithAppKey = [this](const std::string& key, const std::string& channel,
                                       bool production, const nlohmann::json&) {
            log_.push_back("push:" + key + ":" + channel + ":" + (production ? "1" : "0"));
        };
        s.handleInitShortcutItems = record("shortcutItems");
        s.handleSetupShareSetting = record("share");
        s.requestConfigCenterInfo = record("configCenter");
        s.handleApplicationDidEnterBackgroundForGestureViewEvent = [this] {
            // The routing objects must be set before anything is put on screen.
            log_.push_back(AppDelegate::rootNavigationCotroller() &&
                                   AppDelegate::mainViewController()
                               ? "lockScreen"
                               : "lockScreen:noRoot");
        };
        s.showGuide = record("guide");
        s.showLaunchWithRequestOpration = [this](bool request, std::function<void()> done) {
            log_.push_back(request ? "launch:request" : "launch:noRequest");
            launchCompletion_ = std::move(done);
        };
        s.loadLayerInfoRequest = record("layers");
        s.handleTouchIDUnlockEvent = record("touchIDUnlock");
        s.guideViewIsShown = [this] { return guideUp_; };
        s.launchApplicationDidEnterBackground = record("launchBackground");
    }

    std::function<void()> launchCompletion_;
    bool guideUp_ = false;
};

TEST_F(QVApplicationTest, StartsUpInThreeStagesInOrder) {
    installRecordingSteps();
    launchApp({{"UIApplicationLaunchOptionsURLKey", "qvapp://x"}});

    EXPECT_EQ(log_, (std::vector<std::string>{
                        R"(deepLink:{"UIApplicationLaunchOptionsURLKey":"qvapp://x"})",
                        std::string("push:") + QVAppInfo::jPushAppKey() +
                            ":AppStore:" + (QVAppInfo::apsForProduction() ? "1" : "0"),
                        "shortcutItems", "lockScreen", "guide", "launch:request", "layers"}));
    // Synchronous stage: bar look, the new protocol's settings, website data, fingerprint.
    EXPECT_EQ(platform::ui::NavigationBar::appearance().barStyle, platform::ui::BarStyle::Black);
    EXPECT_EQ(QVNetworkConfig::sharedInstance().baseUrl(), QVBaseLibCommon::baseURL());
    EXPECT_EQ(QVNetworkConfig::sharedInstance().statistics(),
              QVBaseLibCommon::statisticsForHttpsHeader());
    ASSERT_EQ(platform::ui::WebsiteDataStore::defaultDataStore().removals().size(), 1u);
    EXPECT_EQ(platform::ui::WebsiteDataStore::defaultDataStore().removals()[0].modifiedSince, 0);

    // The deferred stage runs on the background queue; the older-protocol starts come back
    // through the main queue.
    log_.clear();
    platform::BackgroundQueues::drain();
    EXPECT_EQ(log_, (std::vector<std::string>{"share"}));
    EXPECT_EQ(platform::services::Services::shared().wechat().registeredAppId(),
              QVAppInfo::weCahtAppId());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log_, (std::vector<std::string>{"share", "configCenter"}));

    // The window shows the main frame as the root stack's first screen.
    auto delegate = AppDelegate::sharedAppDelegate();
    ASSERT_TRUE(delegate && delegate->window());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(delegate->qvNavigationCotroller(), AppDelegate::rootNavigationCotroller());
    EXPECT_EQ(
        AppDelegate::rootNavigationCotroller()->viewControllers().front(),
        std::static_pointer_cast<platform::ui::ViewController>(AppDelegate::mainViewController()));
    EXPECT_EQ(AppDelegate::mainViewController()->selectBaseViewType(), KQVBaseViewTypeHome);
}

TEST_F(QVApplicationTest, QuickActionsAreInstalledOnlyWithForceTouch) {
    installRecordingSteps();
    platform::ui::Screen::mainScreen().setForceTouchAvailable(false);
    launchApp();
    EXPECT_TRUE(slice(log_, "shortcutItems").empty());
}

TEST_F(QVApplicationTest, ColdLaunchCoverOffersBiometricsOnlyWithoutGuide) {
    installRecordingSteps();
    guideUp_ = true;
    launchApp();
    ASSERT_TRUE(launchCompletion_);
    launchCompletion_();
    EXPECT_TRUE(slice(log_, "touchIDUnlock").empty());
    guideUp_ = false;
    launchCompletion_();
    EXPECT_EQ(slice(log_, "touchIDUnlock").size(), 1u);
}

TEST_F(QVApplicationTest, FirstStepKeyIsSetOnlyForALoggedInUserWithoutOne) {
    struct Case {
        bool loggedIn;
        std::optional<bool> stored;
        std::optional<bool> expected;
    };
    for (const auto& c : {Case{true, std::nullopt, true}, Case{true, false, false},
                          Case{false, std::nullopt, std::nullopt}}) {
        QVBaseLibCommon::clearStateValueWithKey(KQVNewUserTransformFirstStepKey);
        if (c.stored) QVBaseLibCommon::saveStateValue(*c.stored, KQVNewUserTransformFirstStepKey);
        if (c.loggedIn) logIn();
        QVApplication::handleAppStartEventWithAfterWindowIsVisibleEvent();
        auto value = QVBaseLibCommon::stateObjectForKey(KQVNewUserTransformFirstStepKey);
        if (c.expected) {
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(value->get<bool>(), *c.expected);
        } else {
            EXPECT_FALSE(value.has_value());
        }
        QVUserAccount::sharedUserAccount().clearUserAccount();
    }
}

TEST_F(QVApplicationTest, EnteringTheBackgroundRunsItsStepsAndHoldsOneBackgroundTask) {
    installRecordingSteps();
    auto delegate = launchApp();
    log_.clear();
    QVToastView::sharedToastView()->showInView(AppDelegate::mainViewController()->view());

    app().enterBackground();
    EXPECT_EQ(log_, (std::vector<std::string>{"lockScreen", "launchBackground"}));
    EXPECT_EQ(QVBuriedPointMgr::sharedBuriedPointMgr().enterBackgroundDate(),
              RunLoop::main().now());
    EXPECT_TRUE(QVNavigationController::navigationTransitionAnimationDisable());
    EXPECT_FALSE(QVToastView::sharedToastView()->superview());
    EXPECT_TRUE(delegate->backgroundIndexBoolvalue());
    EXPECT_NE(delegate->backgroundTaskIdentifier(), platform::ui::kBackgroundTaskInvalid);
    EXPECT_EQ(app().backgroundTaskCount(), 1u);

    // Expiry ends the task; the return then has none to end.
    app().expireBackgroundTasks();
    EXPECT_EQ(delegate->backgroundTaskIdentifier(), platform::ui::kBackgroundTaskInvalid);
    EXPECT_EQ(app().backgroundTaskCount(), 0u);

    app().enterForeground();
    app().enterBackground();
    EXPECT_EQ(app().backgroundTaskCount(), 1u);
    app().enterForeground();
    EXPECT_EQ(app().backgroundTaskCount(), 0u);
    EXPECT_FALSE(QVNavigationController::navigationTransitionAnimationDisable());
    EXPECT_TRUE(delegate->backgroundIndexBoolvalue());
}

// The owners' rules as this app has them, on the manual clock: the launch cover comes back
// after more than 300 s, the lock screen stays when it was up when leaving or after more
// than 180 s, analytics starts a new session after more than 60 s. The session manager puts
// the (least) Touch ID lock screen over the root stack when the app leaves.
class QVLifecycleRulesTest : public QVApplicationTest {
  protected:
    void installRuleSteps() {
        installRecordingSteps();
        auto& s = QVApplicationSteps::shared();
        s.launchApplicationDidEnterBackground = [this] { leftAt_ = RunLoop::main().now(); };
        s.launchApplicationWillEnterForegroundShowLaunchView = [this] {
            return RunLoop::main().now() - leftAt_ > 300;
        };
        s.handleApplicationDidEnterBackgroundForGestureViewEvent = [this] {
            lockWasUp_ = lock_ != nullptr;
            lockLeftAt_ = RunLoop::main().now();
            if (!lock_) {
                lock_ = platform::ui::ViewController::make<QVTouchIDViewController>();
                AppDelegate::rootNavigationCotroller()->presentViewController(lock_, false);
            }
        };
        s.applicationWillEnterForegroundShowUnlockView = [this] {
            return lockWasUp_ || RunLoop::main().now() - lockLeftAt_ > 180;
        };
        s.existTouchIDViewcontrollerOrGestureViewcontroller = [this] { return lock_ != nullptr; };
        s.touchIDViewControllerTopOfWindow = [this] { return lock_ != nullptr; };
        s.gestureViewControllerTopOfWindow = [] { return false; };
        s.handleDismissGestureOrTouchIDViewControllerAnimated = [this](bool animated) {
            log_.push_back(animated ? "dismissLock:animated" : "dismissLock");
            if (lock_) lock_->dismissViewControllerAnimated(false);
            lock_.reset();
        };
        s.handleApplicationWillEnterForegroundForGestureViewEvent = [this](bool allow) {
            log_.push_back(allow ? "foregroundLock:allow" : "foregroundLock:wait");
        };
    }

    double leftAt_ = 0, lockLeftAt_ = 0;
    std::optional<std::string> lastTrace_;
    bool lockWasUp_ = false;
    std::shared_ptr<platform::ui::ViewController> lock_;
};

TEST_F(QVLifecycleRulesTest, ReturningAfterATimeAwayFollowsTheRules) {
    struct Case {
        double away;
        std::vector<std::string> expected;
        bool lockStays;
    };
    const Case cases[] = {
        // Short: no cover, the lock screen goes without animation, no prompt.
        {30, {"dismissLock", "foregroundLock:wait", "configCenter"}, false},
        {100, {"dismissLock", "foregroundLock:wait", "configCenter", "newSession"}, false},
        // Past 180 s the lock screen stays and, with Touch ID held, prompts at once.
        {200, {"foregroundLock:allow", "configCenter", "newSession"}, true},
        // Past 300 s the cover comes back without the red-dot request; the prompt waits.
        {400, {"launch:noRequest", "foregroundLock:wait", "configCenter", "newSession"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.away);
        resetShell();
        app().reset();
        log_.clear();
        lock_.reset();
        installRuleSteps();
        launchApp();
        // At launch the session manager put the lock up; the user unlocks it.
        lock_->dismissViewControllerAnimated(false);
        lock_.reset();

        app().enterBackground();
        lastTrace_ = QVBuriedPointConfig::sharedInstance().tranceId();
        ASSERT_TRUE(lock_) << "the lock screen goes up on leaving";
        EXPECT_EQ(AppDelegate::rootNavigationCotroller()->presentedViewController(), lock_);
        log_.clear();
        RunLoop::main().advance(c.away);
        app().enterForeground();
        // Analytics is the real one: a new session shows as a new trace id.
        if (QVBuriedPointConfig::sharedInstance().tranceId() != lastTrace_)
            log_.push_back("newSession");
        EXPECT_EQ(log_, c.expected);
        EXPECT_EQ(lock_ != nullptr, c.lockStays);
        EXPECT_EQ(AppDelegate::rootNavigationCotroller()->presentedViewController() != nullptr,
                  c.lockStays);
        if (c.away > 300) {
            // The cover ends with the Touch ID screen held and no guide: the prompt now.
            log_.clear();
            launchCompletion_();
            EXPECT_EQ(log_, (std::vector<std::string>{"touchIDUnlock"}));
        }
        if (lock_) lock_->dismissViewControllerAnimated(false);
        lock_.reset();
        if (auto delegate = AppDelegate::sharedAppDelegate())
            delegate->window()->removeFromScreen();
    }
}

TEST_F(QVApplicationTest, ActivationHandlesPushThenPendingQuickActionAfterTheDelay) {
    auto& s = QVApplicationSteps::shared();
    std::string pending;
    s.pushHandleRemoteNotificationEvent = record("push");
    s.shortcutItemTypeTitle = [&pending] { return pending; };
    s.setShortcutItemTypeTitle = [&pending](const std::string& type) { pending = type; };
    s.handleActiveShortcutItemEvent = record("shortcut");
    s.pushDelayTimeSecond = [] { return 3.0; };  // as on iOS 9

    launchApp();  // ends with didBecomeActive
    RunLoop::main().advance(2.9);
    EXPECT_TRUE(log_.empty());
    RunLoop::main().advance(0.2);
    EXPECT_EQ(log_, (std::vector<std::string>{"push"}));  // no quick action pending

    // A quick action chosen while in the background: after the first background the delay
    // is 0.2 s whatever the system.
    app().enterBackground();
    log_.clear();
    app().performShortcut({"cn.tolvar.goBuy", "买入", std::nullopt, "", nullptr});
    EXPECT_EQ(pending, "cn.tolvar.goBuy");
    EXPECT_TRUE(log_.empty());
    RunLoop::main().advance(0.19);
    EXPECT_TRUE(log_.empty());
    RunLoop::main().advance(0.02);
    EXPECT_EQ(log_, (std::vector<std::string>{"push", "shortcut"}));
}

TEST_F(QVApplicationTest, ColdActivationWithoutPushManagerWaitsOneSecond) {
    QVApplicationSteps::shared().pushHandleRemoteNotificationEvent = record("push");
    launchApp();
    RunLoop::main().advance(0.99);
    EXPECT_TRUE(log_.empty());
    RunLoop::main().advance(0.02);
    EXPECT_EQ(log_, (std::vector<std::string>{"push"}));
}

TEST_F(QVApplicationTest, UrlsGoToTheDeepLinkServiceOrWeChatOrAreAcceptedAndIgnored) {
    auto delegate = launchApp();
    auto& deepLink = platform::services::Services::shared().deepLink();
    std::vector<nlohmann::json> links;
    deepLink.initSession({}, false, [&links](const nlohmann::json& params, const auto&) {
        links.push_back(params);
    });
    RunLoop::main().runUntilIdle();
    links.clear();

    // "click_id" wins over the "wx" prefix.
    EXPECT_TRUE(app().receiveOpenURL("wx1234://x?click_id=9"));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(links.size(), 1u);
    deepLink.setTakesURLs(false);
    EXPECT_FALSE(app().receiveOpenURL("https://x.test/?click_id=9"));

    EXPECT_TRUE(app().receiveOpenURL("https://example.test/other"));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(links.size(), 1u);

    // Universal links: only the deep-link domain goes to the service.
    deepLink.setTakesURLs(true);
    platform::ui::UserActivity outside;
    outside.webpageURL = "https://elsewhere.test/a";
    EXPECT_TRUE(app().receiveUserActivity(outside));
    platform::ui::UserActivity inside;
    inside.webpageURL = std::string("https://") + KQVDeepLinkDomain + "/a";
    EXPECT_TRUE(app().receiveUserActivity(inside));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(links.size(), 2u);
}

TEST_F(QVApplicationTest, WeChatAnswersReachOnlyTheReceiverOfTheirStateWhenSuccessful) {
    using Response = platform::services::WeChatResponse;
    auto delegate = launchApp();
    std::string heard;
    delegate->setThirdPartyLoginBlock(
        [&heard](const std::string& code) { heard = "login:" + code; });
    delegate->setThirdPartySettingLoginBlock(
        [&heard](const std::string& code) { heard = "setting:" + code; });
    auto answer = [&](const std::string& state, int errCode = 0,
                      Response::Kind kind = Response::Kind::Auth) {
        heard.clear();
        Response r;
        r.kind = kind;
        r.errCode = errCode;
        r.state = state;
        r.code = "abc";
        delegate->onResp(r);
        return heard;
    };
    const std::string login = KQVWeChatFirstRegistState;
    const std::string setting = KQVWeChatSettingState;

    // Each request's own state reaches its receiver, once.
    std::string state = AppDelegate::issueWeChatAuthState(login);
    EXPECT_EQ(state.rfind(login + ".", 0), 0u);
    EXPECT_EQ(state.size(), login.size() + 1 + 32);
    EXPECT_EQ(answer(state), "login:abc");
    EXPECT_EQ(answer(state), "");  // replayed
    EXPECT_EQ(answer(AppDelegate::issueWeChatAuthState(setting)), "setting:abc");

    // Made-up states: the bare receiver, a guessed random part, another screen.
    state = AppDelegate::issueWeChatAuthState(login);
    EXPECT_EQ(answer(login), "");
    EXPECT_EQ(answer(login + ".0123456789abcdef0123456789abcdef"), "");
    EXPECT_EQ(answer(AppDelegate::issueWeChatAuthState("QVSomeOtherScreen")), "");
    // A newer request replaces the earlier state.
    const std::string newer = AppDelegate::issueWeChatAuthState(login);
    EXPECT_NE(newer, state);
    EXPECT_EQ(answer(state), "");
    // Other kinds of answer leave the request open; a refusal or cancel ends it.
    EXPECT_EQ(answer(newer, 0, Response::Kind::Other), "");
    EXPECT_EQ(answer(newer, platform::services::WeChatErrCodeUserCancel), "");
    EXPECT_EQ(answer(newer), "");
    EXPECT_EQ(answer(AppDelegate::issueWeChatAuthState(setting),
                     platform::services::WeChatErrCodeAuthDeny),
              "");

    // A missing receiver is ignored.
    delegate->setThirdPartyLoginBlock(nullptr);
    answer(AppDelegate::issueWeChatAuthState(login));
}

TEST_F(QVApplicationTest, WeChatReturnUrlReachesTheLoginReceiver) {
    auto delegate = launchApp();
    settle();  // WeChat is registered by the deferred start
    std::string heard;
    delegate->setThirdPartyLoginBlock([&heard](const std::string& code) { heard = code; });
    auto& services = platform::services::Services::shared();
    services.setOpenAppURLHandler([](const std::string& url) { app().receiveOpenURL(url); });
    ASSERT_TRUE(services.wechat().sendAuthReq(
        {"snsapi_userinfo", AppDelegate::issueWeChatAuthState(KQVWeChatFirstRegistState)}));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(heard, "stand-in-wechat-code");
}

TEST_F(QVApplicationTest, PushMessagesAreRoutedByApplicationState) {
    auto& s = QVApplicationSteps::shared();
    s.pushHandleReceivedRemoteNotification = [this](const nlohmann::json& m) {
        log_.push_back("tapped:" + m.value("type", ""));
    };
    s.handleRemoteNotificationEventInApplicationStateActive = [this](const nlohmann::json& m) {
        log_.push_back("active:" + m.value("type", ""));
    };
    launchApp();
    EXPECT_EQ(app().receiveRemoteNotification({{"type", "1"}}),
              platform::ui::BackgroundFetchResult::NewData);
    app().enterBackground();
    EXPECT_EQ(app().receiveRemoteNotification({{"type", "2"}}),
              platform::ui::BackgroundFetchResult::NewData);
    app().receiveRemoteNotification({{"type", "3"}}, true);
    EXPECT_EQ(log_, (std::vector<std::string>{"active:1", "tapped:3"}));
}
