/*
 * Checks how the application object moves between its states and tells its delegate about
 * launches, URLs, shortcuts, pushes and shakes, and how the keyboard and the screen size affect
 * what is shown. A recording delegate writes each call with the state the application was in at
 * that moment, so one log comparison covers both order and state. The application is a shared
 * instance, and answers that come later need the main run loop to be run. The keyboard tests add
 * observers for the show and hide notifications on top of the same fixture.
 */
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;
using screens_test::Log;

namespace {

const char* stateName(ApplicationState s) {
    switch (s) {
        case ApplicationState::Active:
            return "active";
        case ApplicationState::Inactive:
            return "inactive";
        case ApplicationState::Background:
            return "background";
    }
    // Reached only for a value outside the enumeration, as each named state returns above.
    return "?";
}

class RecordingAppDelegate : public ApplicationDelegate {
  public:
    explicit RecordingAppDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    // The state is read while the callback runs, so a line such as "resign@inactive" also shows
    // that the state had already changed when the delegate was told.
    void add(Application& app, const std::string& what) {
        log_->push_back(what + "@" + stateName(app.applicationState()));
    }

    bool application_didFinishLaunchingWithOptions(Application& app,
                                                   const nlohmann::json&) override {
        add(app, "launch");
        // This answer is what launch() hands back to its caller, and the lifecycle test checks it.
        return true;
    }
    void applicationWillResignActive(Application& app) override { add(app, "resign"); }
    void applicationDidEnterBackground(Application& app) override { add(app, "background"); }
    void applicationWillEnterForeground(Application& app) override { add(app, "foreground"); }
    void applicationDidBecomeActive(Application& app) override { add(app, "active"); }
    void applicationWillTerminate(Application& app) override { add(app, "terminate"); }
    // Only the older form: the newer one reaches it by default.
    bool application_openURL_sourceApplication_annotation(Application& app, const std::string& url,
                                                          const std::string& source,
                                                          const nlohmann::json&) override {
        add(app, "url " + url + " from " + source);
        // The answer depends on the URL so that a test can see it reach the caller of
        // receiveOpenURL: with click_id it is true, otherwise false.
        return url.find("click_id") != std::string::npos;
    }
    void application_performActionForShortcutItem_completionHandler(
        Application& app, const ApplicationShortcutItem& item,
        std::function<void(bool)> done) override {
        add(app, "shortcut " + item.type);
        // Called before returning, so performShortcut can give the result to its caller straight
        // away. The push callback below does the same with NewData.
        done(true);
    }
    void application_didReceiveRemoteNotification_fetchCompletionHandler(
        Application& app, const nlohmann::json& info,
        std::function<void(BackgroundFetchResult)> done) override {
        // The default is a std::string so that value() returns one; a message without a type is
        // logged with an empty name.
        add(app, "push " + info.value("type", std::string()));
        done(BackgroundFetchResult::NewData);
    }
    void application_didRegisterForRemoteNotificationsWithDeviceToken(
        Application& app, const std::vector<std::uint8_t>& token) override {
        // Only the length is logged, which lets the test check the size without depending on the
        // bytes.
        add(app, "token " + std::to_string(token.size()));
    }

  private:
    std::shared_ptr<Log> log_;
};

class ApplicationTest : public screens_test::ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The delegate writes to the fixture's own log, the same one the screens use, so their
        // lines would be interleaved in the order they happen.
        delegate = std::make_shared<RecordingAppDelegate>(log);
        app().setDelegate(delegate);
    }
    Application& app() { return Application::sharedApplication(); }
    std::shared_ptr<RecordingAppDelegate> delegate;
};

TEST_F(ApplicationTest, LifecycleCallsReachTheDelegateInOrder) {
    Log notes;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto t1 = center.addObserverForName(
        ApplicationDidEnterBackgroundNotification,
        [&](const platform::Notification& n) { notes.push_back(n.name); });
    auto t2 = center.addObserverForName(
        ApplicationDidBecomeActiveNotification,
        [&](const platform::Notification& n) { notes.push_back(n.name); });
    app().enterForeground();  // not launched: nothing
    EXPECT_TRUE(app().launch());
    app().enterForeground();  // already active: nothing
    app().enterBackground();
    // The second call finds the application already in the background and adds neither a log line
    // nor a notification.
    app().enterBackground();
    app().enterForeground();
    app().terminate();
    // Going to the background and terminating both pass through resign first, and coming back
    // passes through foreground while still inactive. Only after that does the application become
    // active.
    EXPECT_EQ(*log, (Log{"launch@inactive", "active@active", "resign@inactive",
                         "background@background", "foreground@inactive", "active@active",
                         "resign@inactive", "terminate@inactive"}));
    // Two activations are expected, one from the launch and one from the return. The termination
    // posts neither of the observed names.
    EXPECT_EQ(notes, (Log{ApplicationDidBecomeActiveNotification,
                          ApplicationDidEnterBackgroundNotification,
                          ApplicationDidBecomeActiveNotification}));
}

TEST_F(ApplicationTest, OutsideEntriesFromTheBackgroundComeForwardAroundTheDelivery) {
    app().launch();
    app().enterBackground();
    log->clear();
    ApplicationShortcutItem buy{"cn.tolvar.goBuy", "买入", std::nullopt, "3dTouch_icon_buy",
                                nullptr};
    // The shortcut is delivered between foreground and active, so the delegate handles it while
    // the application is still inactive.
    EXPECT_TRUE(app().performShortcut(buy));
    EXPECT_EQ(*log,
              (Log{"foreground@inactive", "shortcut cn.tolvar.goBuy@inactive", "active@active"}));

    log->clear();
    EXPECT_TRUE(app().receiveOpenURL("qvapp://open?click_id=7", "com.apple.mobilesafari"));
    // With no source given the log shows an empty one, "from @active". The shortcut left the
    // application active, so neither URL brings any foreground calls.
    EXPECT_FALSE(app().receiveOpenURL("wx1234://oauth"));
    EXPECT_EQ(*log, (Log{"url qvapp://open?click_id=7 from com.apple.mobilesafari@active",
                         "url wx1234://oauth from @active"}));

    // A tapped message from the background is delivered while inactive; one that arrives
    // while in use is delivered active.
    app().enterBackground();
    log->clear();
    // The second argument marks the message as tapped by the user, and that is what brings the
    // application forward. Without it, the next message is simply delivered in the current state.
    EXPECT_EQ(app().receiveRemoteNotification({{"type", "3"}}, true),
              BackgroundFetchResult::NewData);
    app().receiveRemoteNotification({{"type", "2"}});
    EXPECT_EQ(*log,
              (Log{"foreground@inactive", "push 3@inactive", "active@active", "push 2@active"}));
}

TEST_F(ApplicationTest, LaunchOptionsNameWhatStartedTheApp) {
    nlohmann::json options = {
        {ApplicationLaunchOptionsShortcutItemKey,
         ApplicationShortcutItem{"cn.tolvar.profit", "昨日收益", "", "", nullptr}.toJson()},
        {ApplicationLaunchOptionsRemoteNotificationKey, {{"type", "1"}}},
    };
    // Both entries are delivered after the launch callback and before the application becomes
    // active, so the delegate can finish its setup before it handles them.
    app().launch(options);
    EXPECT_EQ(*log, (Log{"launch@inactive", "shortcut cn.tolvar.profit@inactive", "push 1@inactive",
                         "active@active"}));
}

TEST_F(ApplicationTest, OpenURLAnswersOnlyForSchemesThatCanOpen) {
    EXPECT_TRUE(app().canOpenURL("tel://4008001234"));
    // The scheme is matched without regard to case, so capitals in the address do not matter.
    EXPECT_TRUE(app().canOpenURL("ITMS-APPS://itunes.apple.com/app/id1"));
    EXPECT_FALSE(app().canOpenURL("weixin://"));
    EXPECT_FALSE(app().canOpenURL("no scheme here"));
    // A refused address is not recorded. That is why the list of opened URLs below holds two
    // entries although three were tried.
    EXPECT_FALSE(app().openURL("weixin://"));
    app().addOpenableScheme("weixin");
    EXPECT_TRUE(app().openURL("weixin://"));
    EXPECT_TRUE(app().openURL("tel://4008001234"));
    EXPECT_EQ(app().openedURLs(), (std::vector<std::string>{"weixin://", "tel://4008001234"}));

    bool answered = false, result = false;
    app().openURL(ApplicationOpenSettingsURLString, nlohmann::json::object(), [&](bool ok) {
        answered = true;
        result = ok;
    });
    EXPECT_FALSE(answered);  // answered later, on the run loop
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(result);

    // A relaunch on the same phone keeps the device's state.
    app().setApplicationIconBadgeNumber(5);
    app().setShortcutItems({ApplicationShortcutItem{"t", "T", std::nullopt, "", nullptr}});
    // With true, the badge, the shortcut items and the added scheme survive, while the record of
    // opened URLs is emptied. The plain reset further down clears the badge and the scheme as
    // well.
    app().reset(true);
    EXPECT_EQ(app().applicationIconBadgeNumber(), 5);
    EXPECT_EQ(app().shortcutItems().size(), 1u);
    EXPECT_TRUE(app().canOpenURL("weixin://"));
    EXPECT_TRUE(app().openedURLs().empty());
    app().reset();
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(app().canOpenURL("weixin://"));
}

TEST_F(ApplicationTest, RemoteRegistrationAndBackgroundTasksAnswerLater) {
    app().launch();
    log->clear();
    // The token is not handed over inside this call. It reaches the delegate once the loop runs,
    // so code that registers must not expect it on the next line.
    app().registerForRemoteNotifications();
    EXPECT_TRUE(log->empty());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(*log, (Log{"token 32@active"}));

    int expired = 0;
    // Declared before the call and captured by reference, because the handler needs the identifier
    // that the call has yet to return. By the time tasks expire, it has been assigned.
    BackgroundTaskIdentifier id = kBackgroundTaskInvalid;
    id = app().beginBackgroundTaskWithExpirationHandler([&] {
        ++expired;
        app().endBackgroundTask(id);
    });
    EXPECT_NE(id, kBackgroundTaskInvalid);
    auto other = app().beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    // This task ends before the expiry, so its handler must not run: the counter stops at 1
    // instead of 2.
    app().endBackgroundTask(other);
    app().expireBackgroundTasks();
    EXPECT_EQ(expired, 1);
    // The first task was ended by its own handler and the other one by hand, so none are left.
    EXPECT_EQ(app().backgroundTaskCount(), 0u);
}

// Adds a page with two text fields and records each keyboard notification by name, together with
// the details of the latest one.
class KeyboardTest : public ApplicationTest {
  protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        page = screen("Page");
        window = showInWindow(page);
        first = View::make<TextField>(Rect{10, 100, 200, 30});
        second = View::make<TextField>(Rect{10, 150, 200, 30});
        page->view()->addSubview(first);
        page->view()->addSubview(second);
        for (auto name : {KeyboardWillShowNotification, KeyboardDidShowNotification,
                          KeyboardWillHideNotification, KeyboardDidHideNotification}) {
            // The tokens are kept in the fixture together with the notes they fill, so the
            // observers can be held for the whole test and not just for this loop.
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
                name, [this](const platform::Notification& n) {
                    notes.push_back(n.name);
                    // Each notification overwrites the one before, so the details must be read
                    // before the clock moves on to the next one.
                    lastInfo = n.userInfo;
                }));
        }
    }
    std::shared_ptr<screens_test::LoggingScreen> page;
    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> first, second;
    std::vector<platform::ObserverToken> tokens;
    Log notes;
    nlohmann::json lastInfo;
};

TEST_F(KeyboardTest, BecomingFirstResponderShowsTheKeyboardWithItsFrame) {
    ASSERT_TRUE(first->becomeFirstResponder());
    // Only the will notification is sent inside the call. The did notification follows when the
    // animation time has passed.
    EXPECT_EQ(notes, (Log{KeyboardWillShowNotification}));
    Rect end = keyboardRectFromUserInfo(lastInfo, KeyboardFrameEndUserInfoKey);
    // The keyboard is 216 high on a screen of 667, so its top comes to rest at 451. It starts from
    // y = 667, just below the screen.
    EXPECT_EQ(end, (Rect{0, 667 - 216, 375, 216}));
    EXPECT_EQ(keyboardRectFromUserInfo(lastInfo, KeyboardFrameBeginUserInfoKey).y(), 667);
    EXPECT_DOUBLE_EQ(lastInfo[KeyboardAnimationDurationUserInfoKey].get<double>(),
                     kKeyboardAnimationDuration);
    platform::RunLoop::main().advance(kKeyboardAnimationDuration);
    EXPECT_EQ(notes, (Log{KeyboardWillShowNotification, KeyboardDidShowNotification}));
    EXPECT_TRUE(app().isKeyboardVisible());

    // Moving to another field shows again without hiding.
    notes.clear();
    // The focus moves straight from one field to the other, and the log must hold no hide
    // notification in between.
    ASSERT_TRUE(second->becomeFirstResponder());
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(notes, (Log{KeyboardWillShowNotification, KeyboardDidShowNotification}));

    notes.clear();
    // Ending the editing from the window reaches the field below it, so the caller does not need
    // to know which one is active.
    EXPECT_TRUE(window->endEditing(true));
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(notes, (Log{KeyboardWillHideNotification, KeyboardDidHideNotification}));
    EXPECT_FALSE(app().isKeyboardVisible());
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
}

TEST_F(KeyboardTest, ARemovedFieldStopsBeingFirstResponder) {
    ASSERT_TRUE(first->becomeFirstResponder());
    first->removeFromSuperview();
    // Drops the fixture's own reference after the view has let go of the field, so nothing in this
    // test keeps it alive when the first responder is asked for.
    first.reset();
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
    platform::RunLoop::main().advance(1);
    // The keyboard still goes through its hiding although the field that brought it up has been
    // removed.
    EXPECT_EQ(notes.back(), KeyboardDidHideNotification);
}

// Logs both halves of a shake and plays a sound in the first, so a test can check the motion and
// the recorded sound together.
class ShakeScreen : public screens_test::LoggingScreen {
  public:
    using LoggingScreen::LoggingScreen;
    void motionBegan(MotionType) override {
        add("shakeBegan");
        AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    }
    void motionEnded(MotionType) override { add("shakeEnded"); }
};

TEST_F(ApplicationTest, AShakeReachesTheScreenTheUserSees) {
    auto root = screen("Root");
    auto top = ViewController::make<ShakeScreen>("Top", log);
    auto nav = ViewController::make<NavigationController>(root);
    auto w = showInWindow(nav);
    // Two screens are on the stack and the shake must reach the visible one. Root is a plain
    // logging screen, so the log holds only the lines of Top.
    nav->pushViewController(top, false);
    log->clear();
    app().shake();
    EXPECT_EQ(*log, (Log{"Top.shakeBegan", "Top.shakeEnded"}));
    EXPECT_EQ(app().playedSystemSounds(), (std::vector<std::uint32_t>{4095}));
}

TEST_F(ApplicationTest, ChangingTheSizeClassResizesTheKeyWindow) {
    auto page = screen("Page");
    auto w = showInWindow(page);
    // The key window and the page inside it are expected to follow at once, with no layout call
    // from the test.
    Screen::mainScreen().setSizeClass(5);
    EXPECT_EQ(w->frame(), (Rect{0, 0, 375, 812}));
    EXPECT_EQ(page->view()->frame(), (Rect{0, 0, 375, 812}));
    EXPECT_DOUBLE_EQ(Screen::mainScreen().scale(), 3);
    EXPECT_DOUBLE_EQ(app().statusBarFrame().height(), 44);
    // An unknown class leaves the current one in place instead of falling back to a default, so 5
    // is still expected.
    Screen::mainScreen().setSizeClass(9);  // ignored
    EXPECT_EQ(Screen::mainScreen().sizeClass(), 5);
    // Going from the tall size to a small one checks that the page also shrinks, not just grows.
    Screen::mainScreen().setSizeClass(1);
    EXPECT_EQ(page->view()->frame(), (Rect{0, 0, 320, 480}));
}

}  // namespace
