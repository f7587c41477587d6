// Deep links: a resolved link lands on its screen 0.3 s later while the main frame is on
// top; otherwise it is dropped, or kept while a lock screen or the guide is up.

#include <gtest/gtest.h>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVLinkMe/QVLinkMeMgr.h"
#include "QVCurrentBaby/Controller/QVCurrentBabyViewController.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using nlohmann::json;

// The control value goes in as given, not just as an object, so that a row can send a bare string
// in its place.
json link(const json& control) {
    // The client's own keys come with every resolved link.
    return {{"+clicked_branch_link", true}, {"+is_first_session", false}, {"$control", control}};
}

class QVLinkMeTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        // The session is started and its first answer let through before the test begins, so that
        // it cannot mix with the links the test opens.
        QVLinkMeMgr::shareLinkMge()->handleDeepLinkWithLaunchOptions(json::object());
        settle();  // the session's own (empty) answer
    }
    void TearDown() override {
        // The steps may hold lambdas that refer to locals of a finished test, so they are dropped
        // before the base class takes the rest down.
        QVApplicationSteps::shared().reset();
        QVEntriesTest::TearDown();
    }
    static auto& client() { return platform::services::Services::shared().deepLink(); }
};

TEST_F(QVLinkMeTest, LinksLandOnTheirScreensAfterAShortDelay) {
    struct Row {
        const char* name;
        json control;
        const char* expected;  // "detail", "discovery", "web", "none"
    };
    // "detail" and "h5" push a screen on the main frame, whereas "event" switches its tab and
    // leaves the frame on top. An empty url, an unknown view and a control that is a bare string
    // open nothing.
    const Row rows[] = {
        {"detail", {{"view", "detail"}}, "detail"},
        {"event", {{"view", "event"}}, "discovery"},
        {"h5", {{"view", "h5"}, {"url", "https://m.qvwealth.test/e.html"}}, "web"},
        {"h5WithoutUrl", {{"view", "h5"}, {"url", ""}}, "none"},
        {"unknownView", {{"view", "plans"}}, "none"},
        {"controlNotAnObject", "detail", "none"},
    };
    for (const Row& row : rows) {
        // Each row has to start on the home tab with the main frame on top: a link that arrives
        // over a pushed screen is dropped, so the screen left by the first row would make the next
        // one fail.
        root_->popToRootViewControllerAnimated(false);
        main_->updateBaseViewType(KQVBaseViewTypeHome);
        settle();
        client().openLink(link(row.control));
        // Just short of the 0.3 s delay, so nothing may have moved yet; settle then lets the rest
        // of the time pass.
        platform::RunLoop::main().advance(0.29);
        EXPECT_EQ(top(), main_) << row.name;
        EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeHome) << row.name;
        settle();

        // Copied into a std::string so that == compares the text; between two const char pointers
        // it would compare addresses.
        const std::string expected = row.expected;
        if (expected == "detail") {
            EXPECT_TRUE(topAs<QVCurrentBabyViewController>()) << row.name;
        } else if (expected == "discovery") {
            EXPECT_EQ(top(), main_);
            EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeDiscovery);
        } else if (expected == "web") {
            ASSERT_TRUE(topAs<QVRecordingWebScreen>()) << row.name;
            EXPECT_EQ(topAs<QVRecordingWebScreen>()->url, "https://m.qvwealth.test/e.html");
        } else {
            EXPECT_EQ(top(), main_) << row.name;
            EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeHome) << row.name;
        }
    }
}

TEST_F(QVLinkMeTest, ErrorsAndLinksWithoutParametersOpenNothing) {
    client().failLink(platform::services::serviceError("DeepLinkService", 1, "no link"));
    // The control alone would open the detail screen; the false click flag is what stops it.
    client().openLink({{"+clicked_branch_link", false}, {"$control", {{"view", "detail"}}}});
    settle();
    EXPECT_EQ(top(), main_);
    // Nothing is kept either, so a later request for the kept link cannot bring one of these back.
    EXPECT_FALSE(QVLinkMeMgr::shareLinkMge()->paramsDictionary());
}

TEST_F(QVLinkMeTest, LinkOverAPushedScreenIsDroppedForGood) {
    pushOtherScreen();
    client().openLink(link({{"view", "detail"}}));
    settle();
    // Two controllers are the main frame and the pushed screen; a link that had landed would make
    // three.
    EXPECT_EQ(root_->viewControllers().size(), 2u);
    EXPECT_FALSE(topAs<QVCurrentBabyViewController>());

    // With the main frame on top again, a link that had merely been kept would open now. None
    // does, so it was dropped rather than postponed.
    root_->popToRootViewControllerAnimated(false);
    QVLinkMeMgr::shareLinkMge()->handleDeepLinkWithParams();
    settle();
    EXPECT_EQ(top(), main_);
}

TEST_F(QVLinkMeTest, KeptLinkOpensOnceWhenAsked) {
    auto mgr = QVLinkMeMgr::shareLinkMge();
    // Puts the link straight into the manager's single slot, as if it had been kept earlier,
    // without going through the client.
    mgr->setParamsDictionary(link({{"view", "detail"}}));
    mgr->handleDeepLinkWithParams();
    settle();
    EXPECT_TRUE(topAs<QVCurrentBabyViewController>());
    EXPECT_FALSE(mgr->paramsDictionary());

    // The slot was emptied when the link ran, so a second call finds nothing and the stack stays
    // at the frame plus one detail screen.
    mgr->handleDeepLinkWithParams();
    settle();
    EXPECT_EQ(root_->viewControllers().size(), 2u);
}

TEST_F(QVLinkMeTest, DiscoveryAlreadySelectedChangesNothing) {
    main_->updateBaseViewType(KQVBaseViewTypeDiscovery);
    // Handed straight to the manager instead of through the client. Asking for the tab already
    // shown must neither leave it nor push a screen.
    QVLinkMeMgr::shareLinkMge()->handleDeepLinkWithParamsDictionary(link({{"view", "event"}}));
    EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeDiscovery);
    EXPECT_EQ(top(), main_);
}

}  // namespace

namespace {

// While a lock screen or the guide is up, a link is kept instead of dropped, and one slot holds
// it. The test runs the same steps for each of the two reasons, one flag set at a time.
TEST_F(QVLinkMeTest, LinkWhileLockedOrGuidedIsKeptAndTheNewestOpensLater) {
    struct Row {
        const char* name;
        bool locked;
        bool guide;
    };
    bool locked = false, guided = false;
    auto& steps = QVApplicationSteps::shared();
    // Both lambdas capture by reference, so changing the two locals later changes what the manager
    // is told. They must not be called after this test returns, which is why TearDown resets the
    // steps.
    steps.existTouchIDViewcontrollerOrGestureViewcontroller = [&] { return locked; };
    steps.guideViewIsShown = [&] { return guided; };
    for (Row row : {Row{"lock screen", true, false}, Row{"guide", false, true}}) {
        root_->popToRootViewControllerAnimated(false);
        settle();
        locked = row.locked;
        guided = row.guide;

        client().openLink(link({{"view", "h5"}, {"url", "https://older.test/"}}));
        // The second link replaces the first in the slot. Had the older one won, a web screen
        // would be on top at the end instead of the detail screen.
        client().openLink(link({{"view", "detail"}}));
        settle();
        EXPECT_EQ(top(), main_) << row.name;
        ASSERT_TRUE(QVLinkMeMgr::shareLinkMge()->paramsDictionary()) << row.name;

        // Unlocked (or the guide has gone): the caller runs the kept link.
        locked = guided = false;
        QVLinkMeMgr::shareLinkMge()->handleDeepLinkWithParams();
        settle();
        EXPECT_TRUE(topAs<QVCurrentBabyViewController>()) << row.name;
        // The frame plus one screen: just one of the two links was opened.
        EXPECT_EQ(root_->viewControllers().size(), 2u) << row.name;
        EXPECT_FALSE(QVLinkMeMgr::shareLinkMge()->paramsDictionary()) << row.name;
    }
}

}  // namespace
