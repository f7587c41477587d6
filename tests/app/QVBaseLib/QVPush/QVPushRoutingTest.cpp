// Push messages: a tapped message lands on its screen once the app is active, a message
// that arrives in use asks first, and the notification-centre callbacks reach the same
// paths.

#include <gtest/gtest.h>

#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVBaseLib/QVPush/QVPushConfigMgr.h"
#include "QVBaseLib/QVPush/QVRemoteNotificationMgr.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

using nlohmann::json;
using platform::ui::Application;

namespace {

// Adds the two things the push tests share to the launched phone: a tap that finds the app
// inactive, and a look at the dialogs open over the main frame.
class QVPushTest : public QVEntriesTest {
  protected:
    void SetUp() override { QVEntriesTest::SetUp(); }
    void TearDown() override { QVEntriesTest::TearDown(); }

    // The user taps the message in the notification centre; the app comes forward and,
    // once active, runs the kept message (as AppDelegate does after its delay).
    void tapWhileInactive(const json& message) {
        auto& app = Application::sharedApplication();
        // The app must be inactive when the message arrives. An active app routes it after a short
        // delay without keeping it, which is a different path.
        app.resignActive();
        QVPushConfigMgr::sharedInstance()->handleReceivedRemoteNotification(message);
        app.becomeActive();
        // The fixture launches the application without a delegate, so nothing makes this call on
        // activation and the test has to.
        QVPushConfigMgr::sharedInstance()->handleRemoteNotificationEvent();
        settle();
    }

    // Dialogs are found as children of the main frame, so one that has been closed properly no
    // longer counts.
    std::vector<std::shared_ptr<QVDialogViewController>> dialogs() const {
        std::vector<std::shared_ptr<QVDialogViewController>> found;
        for (const auto& child : main_->childViewControllers())
            if (auto d = std::dynamic_pointer_cast<QVDialogViewController>(child))
                found.push_back(d);
        return found;
    }
};

// One tapped message and where it should lead. The test body branches on expected, so it must be
// one of the four words listed; with any other word the landing screen goes unchecked.
struct TapCase {
    const char* name;
    json message;
    bool loggedIn;
    const char* expected;  // "main", "web", "addRate", "dreamPlan"
};

class QVPushTapTest : public QVPushTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(QVPushTapTest, TappedMessageLandsOnItsScreen) {
    const TapCase& c = GetParam();
    if (c.loggedIn) logIn();
    tapWhileInactive(c.message);

    // Made a std::string because comparing the const char* with a literal would compare addresses.
    const std::string expected = c.expected;
    if (expected == "main") {
        EXPECT_EQ(top(), main_);
        // A single controller on the stack shows that nothing was pushed.
        EXPECT_EQ(root_->viewControllers().size(), 1u);
    } else if (expected == "web") {
        auto web = topAs<QVRecordingWebScreen>();
        ASSERT_TRUE(web);
        EXPECT_EQ(web->url, c.message.value("url", ""));
    } else if (expected == "addRate") {
        EXPECT_TRUE(topAs<QVAddRateInfoViewController>());
    } else if (expected == "dreamPlan") {
        auto page = topAs<QVDreamPlanDetailViewController>();
        ASSERT_TRUE(page);
        // When the message has no businessId, both sides are empty: the page still opens, with an
        // empty id.
        EXPECT_EQ(page->dreamPlanId(), c.message.value("businessId", ""));
        EXPECT_EQ(page->dreamPlanAssetsDetailListType(), 1);
    }
    // Holds for every row: a message that leads nowhere is used up too, so it cannot run at a
    // later activation.
    EXPECT_TRUE(QVPushConfigMgr::sharedInstance()->userInfo().empty());
}

// The rows cover three rules. A type given as the text "1" counts as the number 1; add-rate and
// dream-plan messages open their screens only for a logged-in user; and an unknown, missing or
// unreadable type leaves the main frame in place, even with a url present. The names become part
// of the test names, so they must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    ByType, QVPushTapTest,
    ::testing::Values(
        TapCase{"WebPage", {{"type", 1}, {"url", "https://m.qvwealth.test/a.html"}}, false, "web"},
        TapCase{"WebPageTypeAsText", {{"type", "1"}, {"url", "https://x.test/"}}, false, "web"},
        TapCase{"AddRateLoggedIn", {{"type", 2}}, true, "addRate"},
        TapCase{"AddRateLoggedOut", {{"type", 2}}, false, "main"},
        TapCase{"HomeTab", {{"type", 3}}, false, "main"},
        TapCase{"DreamPlanLoggedIn", {{"type", 4}, {"businessId", "dp-7"}}, true, "dreamPlan"},
        TapCase{"DreamPlanMissingId", {{"type", 4}}, true, "dreamPlan"},
        TapCase{"DreamPlanLoggedOut", {{"type", 4}, {"businessId", "dp-7"}}, false, "main"},
        TapCase{"UnknownType", {{"type", 9}, {"url", "https://x.test/"}}, true, "main"},
        TapCase{"MissingType", {{"url", "https://x.test/"}}, true, "main"},
        TapCase{"UnreadableType", {{"type", json::array()}}, true, "main"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QVPushTest, HomeMessagePopsToTheMainFrameAndSelectsHome) {
    // Starts from another tab with a screen on top, so both the pop and the change of tab have to
    // come from the message.
    main_->updateBaseViewType(KQVBaseViewTypeDiscovery);
    pushOtherScreen();
    ASSERT_NE(top(), main_);

    tapWhileInactive({{"type", 3}});

    EXPECT_EQ(top(), main_);
    EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeHome);
}

TEST_F(QVPushTest, OnlyTheLaterOfTwoTappedMessagesIsRouted) {
    auto& app = Application::sharedApplication();
    app.enterBackground();
    app.enterForeground();  // inactive on the way to active
    app.resignActive();
    auto push = QVPushConfigMgr::sharedInstance();
    push->handleReceivedRemoteNotification({{"type", 1}, {"url", "https://first.test/"}});
    // There is room for one kept message, so this one overwrites the first.
    push->handleReceivedRemoteNotification({{"type", 1}, {"url", "https://second.test/"}});
    app.becomeActive();
    push->handleRemoteNotificationEvent();
    settle();

    ASSERT_TRUE(topAs<QVRecordingWebScreen>());
    EXPECT_EQ(topAs<QVRecordingWebScreen>()->url, "https://second.test/");
    // The main frame and one web screen. Three would mean that both messages had been routed.
    EXPECT_EQ(root_->viewControllers().size(), 2u);

    // Later activations run nothing more.
    push->handleRemoteNotificationEvent();
    settle();
    EXPECT_EQ(root_->viewControllers().size(), 2u);
}

TEST_F(QVPushTest, TapFoundActiveIsRoutedAfterAFifthOfASecondWithoutBeingKept) {
    auto push = QVPushConfigMgr::sharedInstance();
    push->handleReceivedRemoteNotification({{"type", 1}, {"url", "https://now.test/"}});
    EXPECT_TRUE(push->userInfo().empty());
    // The delay is 0.2 s: at 0.19 s nothing has opened yet, and the next step brings the clock to
    // 0.21 s, just past it.
    platform::RunLoop::main().advance(0.19);
    EXPECT_EQ(top(), main_);
    platform::RunLoop::main().advance(0.02);
    settle();
    ASSERT_TRUE(topAs<QVRecordingWebScreen>());
    EXPECT_EQ(topAs<QVRecordingWebScreen>()->url, "https://now.test/");
}

// An empty object is tried at each of the three entries: the one that keeps messages while
// inactive, the direct routing and the one that asks first. None may keep it, open a screen or
// show a dialog.
TEST_F(QVPushTest, EmptyMessagesAreIgnored) {
    auto& app = Application::sharedApplication();
    app.resignActive();
    QVPushConfigMgr::sharedInstance()->handleReceivedRemoteNotification(json::object());
    EXPECT_TRUE(QVPushConfigMgr::sharedInstance()->userInfo().empty());
    app.becomeActive();
    QVRemoteNotificationMgr::sharedInstance()->handleRemoteNotificationEvent(json::object());
    QVRemoteNotificationMgr::sharedInstance()
        ->handleRemoteNotificationEventInApplicationStateActive(json::object());
    settle();
    EXPECT_EQ(top(), main_);
    EXPECT_TRUE(dialogs().empty());
}

// One message that arrives while the app is in use, and whether a dialog should ask about it. The
// url and ids may be dummies because the test never answers the dialog.
struct ForegroundCase {
    const char* name;
    json message;
    bool loggedIn;
    bool asks;
};

class QVPushForegroundTest : public QVPushTest,
                             public ::testing::WithParamInterface<ForegroundCase> {};

// The login check comes before the question, so a logged-out user is not asked about a screen that
// would then stay closed.
TEST_P(QVPushForegroundTest, MessageInUseAsksOnlyForScreensTheUserMayOpen) {
    const ForegroundCase& c = GetParam();
    if (c.loggedIn) logIn();
    QVRemoteNotificationMgr::sharedInstance()
        ->handleRemoteNotificationEventInApplicationStateActive(c.message);
    settle();
    EXPECT_EQ(dialogs().size(), c.asks ? 1u : 0u);
    EXPECT_EQ(top(), main_);  // nothing opens before the user answers
}

// The home tab never asks, even when logged in, although a tapped message of the same type is
// routed. DreamPlanLoggedIn has no businessId and still asks, so the question depends on type and
// login alone.
INSTANTIATE_TEST_SUITE_P(
    ByType, QVPushForegroundTest,
    ::testing::Values(ForegroundCase{"WebPage", {{"type", 1}, {"url", "u"}}, false, true},
                      ForegroundCase{"AddRateLoggedIn", {{"type", 2}}, true, true},
                      ForegroundCase{"AddRateLoggedOut", {{"type", 2}}, false, false},
                      ForegroundCase{"HomeTab", {{"type", 3}}, true, false},
                      ForegroundCase{"DreamPlanLoggedIn", {{"type", 4}}, true, true},
                      ForegroundCase{"DreamPlanLoggedOut", {{"type", 4}}, false, false},
                      ForegroundCase{"Unknown", {{"type", 7}}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QVPushTest, ForegroundDialogShowsTheMessageAndRoutesOnlyOnOK) {
    const json message = {{"type", 1},
                          {"url", "https://m.qvwealth.test/n.html"},
                          {"title", "新活动"},
                          {"des", "点此查看"}};
    // Calls the step that builds the dialog directly and gets the dialog back, so the test can
    // press its buttons through the handlers.
    auto dialog = QVRemoteNotificationMgr::sharedInstance()
                      ->showRemoteNotificationDialogViewInApplicationStateActive(message);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleText().value_or(""), "新活动");
    EXPECT_EQ(dialog->messageText().value_or(""), "点此查看");
    // The dialog's view sits in the main frame's own view, not on the navigation stack, which is
    // why top() stays the main frame while a dialog is open.
    EXPECT_EQ(dialog->view()->superview(), main_->view());

    // Two messages stack, the newer one on top.
    auto second = QVRemoteNotificationMgr::sharedInstance()
                      ->showRemoteNotificationDialogViewInApplicationStateActive(
                          {{"type", 3}, {"title", "b"}});
    ASSERT_EQ(dialogs().size(), 2u);
    // The last subview is drawn on top, so the newer dialog covers the older one.
    EXPECT_EQ(main_->view()->subviews().back(), second->view());

    // Cancel closes only its own dialog and routes nothing; the older one stays open and can still
    // be answered.
    second->handleCancelEvent(nullptr);
    settle();
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(top(), main_);

    // Each dialog keeps its own message: OK on the older one opens its web page, although a
    // message of type 3 came after it.
    dialog->handleOKEvent(nullptr);
    settle();
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(dialog->view()->superview());
    ASSERT_TRUE(topAs<QVRecordingWebScreen>());
    EXPECT_EQ(topAs<QVRecordingWebScreen>()->url, "https://m.qvwealth.test/n.html");
}

TEST_F(QVPushTest, OKOfADialogWhoseRouterIsGoneDoesNothing) {
    auto dialog = QVRemoteNotificationMgr::sharedInstance()
                      ->showRemoteNotificationDialogViewInApplicationStateActive(
                          {{"type", 1}, {"url", "https://x.test/"}});
    // Drops the manager while its dialog is still on screen. The dialog lives on through the main
    // frame and the local pointer, so its OK handler runs without the object that would do the
    // routing.
    platform::ProcessState::resetInstance("QVRemoteNotificationMgr");
    dialog->handleOKEvent(nullptr);
    settle();
    EXPECT_EQ(top(), main_);
    // The dialog is not closed either, so its view is still in place after OK.
    EXPECT_EQ(dialog->view()->superview(), main_->view());
}

TEST_F(QVPushTest, NotificationCentreCallbacksReachTheSamePaths) {
    auto& client = platform::services::Services::shared().push();
    QVPushConfigMgr::setupWithAppKey("0123456789abcdef01234567", "AppStore", false, json::object());
    auto setup = client.lastCall("setupWithOption");
    ASSERT_TRUE(setup);
    // Passes when the argument is null and also when it is absent.
    EXPECT_TRUE(setup->args.value("advertisingIdentifier", json()).is_null());
    auto registration = client.lastCall("registerForRemoteNotificationConfig");
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->args.value("types", 0), 7);

    // In the foreground: presented as banner, badge and sound, and handed to the client.
    client.deliverForegroundNotification({{"type", 1}, {"url", "https://fg.test/"}});
    settle();
    EXPECT_EQ(client.callCount("handleRemoteNotification"), 1u);
    auto presented = client.lastCall("willPresentNotification.completion");
    ASSERT_TRUE(presented);
    // 7 is 1 + 2 + 4, one bit for each of the three ways of presenting.
    EXPECT_EQ(presented->args.value("options", 0), 7);

    // Tapped while inactive: kept for the activation.
    Application::sharedApplication().resignActive();
    client.deliverNotificationResponse({{"type", 1}, {"url", "https://tap.test/"}});
    platform::RunLoop::main().advance(0.01);
    EXPECT_EQ(QVPushConfigMgr::sharedInstance()->userInfo().value("url", ""), "https://tap.test/");

    // Tapped while active: the dialog.
    Application::sharedApplication().becomeActive();
    client.deliverNotificationResponse({{"type", 1}, {"url", "https://active.test/"}});
    settle();
    // Exactly one: the foreground delivery and the tap while inactive opened no dialog of their
    // own. Unlike handleReceivedRemoteNotification in an active app, this path asks before it
    // opens anything.
    EXPECT_EQ(dialogs().size(), 1u);
}

TEST_F(QVPushTest, RegistrationIdAliasTagsAndBadgeGoToTheClient) {
    auto& client = platform::services::Services::shared().push();
    EXPECT_EQ(QVPushConfigMgr::sharedInstance()->clientId(), "");
    // The answer has to be in place before the setup below, which leads to the client being asked
    // for its registration id.
    client.signInAnswers().setDefault(platform::services::Answer<std::string>::success("reg-42"));
    QVPushConfigMgr::setupWithAppKey("0123456789abcdef01234567", "AppStore", true, json::object());
    // The id arrives by callback, so clientId() is checked only after the loop has run.
    settle();
    EXPECT_EQ(QVPushConfigMgr::sharedInstance()->clientId(), "reg-42");

    QVPushConfigMgr::setAlias("reg-42");
    QVPushConfigMgr::setTags({"ALLUSER", "LOGINUSER", "reg-42"});
    QVPushConfigMgr::resetBadge();
    EXPECT_EQ(client.alias().value_or(""), "reg-42");
    // Compared as sets, so the order in which the tags were given does not matter. Tags that were
    // never set become an empty set and fail the comparison.
    EXPECT_EQ(client.tags().value_or(std::set<std::string>{}),
              (std::set<std::string>{"ALLUSER", "LOGINUSER", "reg-42"}));
    EXPECT_EQ(client.callCount("resetBadge"), 1u);
}

TEST_F(QVPushTest, ActivationDelayFollowsTheSystemVersion) {
    struct Row {
        const char* version;
        double delay;
    };
    // The delay does not simply fall with newer systems: 8 waits 2 s, 9 waits 3 s, and 10 and 11
    // wait 1 s. Versions must be compared as numbers, since as text "10.0" sorts before "8.4".
    for (Row row : {Row{"8.4", 2}, Row{"9.3.5", 3}, Row{"10.0", 1}, Row{"11.2", 1}}) {
        // The same manager answers for each row, so it has to read the version at every call and
        // not keep the first one.
        platform::Device::currentDevice().setSystemVersion(row.version);
        EXPECT_EQ(QVPushConfigMgr::sharedInstance()->delayTimeSecond(), row.delay) << row.version;
    }
}

}  // namespace
