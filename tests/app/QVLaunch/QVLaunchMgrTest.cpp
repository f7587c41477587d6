/*
 * Drives the launch cover from showing to removal against a manually advanced run loop, so
 * countdowns, fades and absences of minutes take no real time. A typical test prepares stored
 * adverts, login state and flags, calls showLaunchWithRequestOpration, advances the loop and then
 * checks the completion count and whether the cover still sits on the window. Preparation must
 * come first, because a showing picks video or still cover, duration and skip button from what is
 * stored at that moment. Pictures need an extra step: the background queue is drained, then the
 * main loop runs to deliver the result. Other tests cover background returns, red-dot replies and
 * greetings.
 */
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVLaunch/Model/QVLoadRedDotStatusRequest.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/QVLaunch/QVLaunchTestFixture.h"
#include "tests/support/GoldenImage.h"

// Launches the app for each test and adds two probes, one for the skip button's text and one for
// whether the cover is attached.
class QVLaunchMgrTest : public QVLaunchTest {
  protected:
    void SetUp() override {
        QVLaunchTest::SetUp();
        // Runs after the base SetUp, which prepares the fresh state that the launch reads.
        // Settling afterwards keeps leftover launch work from mixing with the showing under test.
        delegate_ = launchApp();
        settle();
    }
    // Gives an empty string when the button has no title, so a missing title shows up as a failed
    // comparison rather than a crash.
    std::string title() {
        auto t = launch()->launchViewController()->jumpButton()->attributedTitleForState(
            platform::ui::ControlStateNormal);
        return t ? t->string() : "";
    }
    // The cover counts as up while its view is a direct child of the window. A fading cover is
    // still attached and so still counts.
    bool coverUp() {
        auto view = launch()->launchViewController()->view();
        return view->superview() == delegate_->window();
    }
    std::shared_ptr<AppDelegate> delegate_;
};

TEST_F(QVLaunchMgrTest, StillCoverCountsDownThenFadesAndRunsTheBlockOnce) {
    const double now = nowMs();
    // The advert began one second ago and ends in 100 seconds, so it stays valid for the whole
    // test. It asks for 3 seconds and a skip button.
    storeAdvert(kQVLaunchDayDataTable, "d1", now - 1000, now + 100000, 3, 1);
    logIn("u1");  // the still cover, whatever the version
    int completions = 0;
    int yields = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVSevenDayYieldAnimationNotification, [&](const platform::Notification&) { ++yields; });
    launch()->showLaunchWithRequestOpration(false, [&] { ++completions; });
    ASSERT_TRUE(coverUp());
    EXPECT_FALSE(launch()->launchViewController()->jumpButton()->isHidden());
    EXPECT_TRUE(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow());
    // The first title is read before time moves. The number stays at 3 after the first second and
    // then drops by one a second, which is why 3 appears twice in the expected list.
    std::vector<std::string> titles = {title()};
    for (int i = 0; i < 3; ++i) {
        platform::RunLoop::main().advance(1);
        titles.push_back(title());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"跳过 3", "跳过 3", "跳过 2", "跳过 1"}));
    // Total is now 3.55 s. The 3-second countdown has run out but the completion block has not, so
    // the end of the cover lies between 3.55 and 3.65 s.
    platform::RunLoop::main().advance(0.55);
    EXPECT_EQ(completions, 0);
    platform::RunLoop::main().advance(0.1);  // 3.65 s: the fade has started
    EXPECT_EQ(completions, 1);
    // The block runs when the fade begins, not when it finishes: completions is already 1 while
    // the view is still on the window.
    EXPECT_TRUE(coverUp());
    platform::RunLoop::main().advance(0.5);
    EXPECT_FALSE(coverUp());
    EXPECT_EQ(yields, 0) << "a signed-in user gets no guest animation";
    EXPECT_FALSE(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow());
    // Ten idle seconds show that no leftover timer runs the block a second time.
    platform::RunLoop::main().advance(10);
    EXPECT_EQ(completions, 1);
}

TEST_F(QVLaunchMgrTest, SkipTapThenCountdownEndHidesOnceAndVisitorGetsYieldAnimation) {
    // A visitor on a new version would get the video. Clearing the new-version state and setting
    // the shown flag are both needed here to reach the still cover with its skip button.
    QVLayerVersionUpdateMgr::shareInstance().handleCheckLaunchNewVersion();  // not new any more
    defaults().setBool(true, KQVLaunchVideoHasShownKey);
    const double now = nowMs();
    storeAdvert(kQVLaunchDayDataTable, "d1", now - 1000, now + 100000, 2, 1);
    int completions = 0, yields = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVSevenDayYieldAnimationNotification, [&](const platform::Notification&) { ++yields; });
    launch()->showLaunchWithRequestOpration(true, [&] { ++completions; });
    EXPECT_FALSE(launch()->launchViewController()->playerLayer()) << "still cover, no video";
    platform::RunLoop::main().advance(0.5);
    // The tap comes at 0.5 s, well inside the 2-second countdown, and the block runs within the
    // tap itself, before the loop advances again.
    launch()->launchViewController()->jumpButton()->sendActionsForControlEvents(
        platform::ui::ControlEventTouchUpInside);
    EXPECT_EQ(completions, 1);
    platform::RunLoop::main().advance(0.5);
    EXPECT_FALSE(coverUp());
    EXPECT_EQ(yields, 1);
    // Moves past the point where the untouched countdown would have ended. Hiding by tap and
    // hiding by timeout must count as one hide, so neither the block nor the guest animation
    // repeats.
    platform::RunLoop::main().advance(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(yields, 1);
}

// The cover leaves the layers held only for a lock screen that will come: a visitor's gesture
// switch is on by default, but a visitor gets no lock screen.
TEST_F(QVLaunchMgrTest, CoverReleasesTheLayersUnlessALockScreenWillCome) {
    struct Case {
        const char* name;
        bool loggedIn, gesture;
        bool held;
    };
    const Case cases[] = {
        {"visitor, gesture switch on", false, true, false},
        {"user, gesture lock", true, true, true},
        {"user, no lock", true, false, false},
    };
    // The cases share one process, so login state and the gesture switch are both set explicitly
    // in each pass instead of being inherited from the previous one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loggedIn)
            logIn("u1");
        else
            QVUserAccount::sharedUserAccount().clearUserAccount();
        defaults().setBool(c.gesture, "QVGestureCodeKey");
        // Counts the status checks posted during this pass. A released hold posts one; a hold kept
        // for the lock screen posts none.
        int checks = 0;
        auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
            KQVNewUserTransformStatusCheckNotification,
            [&](const platform::Notification&) { ++checks; });
        launch()->showLaunchWithRequestOpration(false, [] {});
        ASSERT_TRUE(coverUp());
        // No advert is stored, so the cover lasts about 2.6 s plus its fade, and 5 s is enough for
        // it to leave.
        platform::RunLoop::main().advance(5);
        ASSERT_FALSE(coverUp());
        EXPECT_EQ(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow(), c.held);
        EXPECT_EQ(checks, c.held ? 0 : 1);
        // The gesture-lock case ends with the hold still set. It is lifted here, after the
        // expectations, so that it neither leaks into the next case nor alters the count just
        // checked.
        QVLayerMgr::shareInstance().setIsPreventedBirthdayLayerShow(false);
    }
}

TEST_F(QVLaunchMgrTest, NoAdvertGivesTwoSecondsWithoutSkipButton) {
    logIn("u1");
    int completions = 0;
    launch()->showLaunchWithRequestOpration(false, [&] { ++completions; });
    // With no advert row the duration falls back to 2 and the skip button is hidden. The end
    // follows the same pattern as with an advert: 2 + 0.6 = 2.6 s, between the two advances below.
    EXPECT_EQ(launch()->jumpDuration(), 2);
    EXPECT_TRUE(launch()->launchViewController()->jumpButton()->isHidden());
    platform::RunLoop::main().advance(2.5);
    EXPECT_EQ(completions, 0);
    platform::RunLoop::main().advance(0.2);  // 2.6 s
    EXPECT_EQ(completions, 1);
}

TEST_F(QVLaunchMgrTest, GoldenStartCoverWithoutAdvert) {
    logIn("u1");
    auto window = delegate_->window();
    for (int sizeClass : {5, 1}) {
        SCOPED_TRACE(sizeClass);
        // The screen class is applied before the showing so that the cover is laid out for that
        // size from the start.
        qvtest::useScreenClass(sizeClass, *window, *window->rootViewController()->view());
        settle();
        int completions = 0;
        launch()->showLaunchWithRequestOpration(false, [&] { ++completions; });
        ASSERT_TRUE(coverUp());
        // The shipped picture is decoded off the main loop.
        platform::BackgroundQueues::drain();
        // Draining finishes the decoding, but the image reaches the view through the main loop, so
        // both steps are needed before the picture is checked.
        platform::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(launch()->launchViewController()->launchImageView()->image());
        // One second in, the cover is still inside its 2-second countdown, so the golden image
        // catches it before the fade.
        platform::RunLoop::main().advance(1);
        window->layoutIfNeeded();
        qvtest::expectWindowMatchesGolden(*window, "app/QVLaunch",
                                          "launch_cover_class" + std::to_string(sizeClass));
        // Brings the total to 3.5 s, past the end at 2.6 s and the fade, so the next size class
        // starts with no cover on the window.
        platform::RunLoop::main().advance(2.5);  // the cover's two seconds and its fade
        ASSERT_EQ(completions, 1);
        ASSERT_FALSE(coverUp());
    }
}

TEST_F(QVLaunchMgrTest, VideoForAVisitorOnANewVersionOnlyAndItsFailureEndsTheCover) {
    int completions = 0;
    // First start of this version: the video, even though it was shown before.
    defaults().setBool(true, KQVLaunchVideoHasShownKey);
    launch()->showLaunchWithRequestOpration(true, [&] { ++completions; });
    ASSERT_TRUE(launch()->launchViewController()->playerLayer());
    EXPECT_TRUE(defaults().boolForKey(KQVLaunchVideoHasShownKey));
    // No intro video file is shipped to the test bundle: the item fails, the cover ends at once.
    platform::RunLoop::main().runUntilIdle();
    // A tiny step is enough: a failed video ends the cover without waiting for a countdown or a
    // visible fade.
    platform::RunLoop::main().advance(0.01);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(coverUp());

    // Same version again with the flag set: the still cover.
    launch()->showLaunchWithRequestOpration(true, [&] { ++completions; });
    EXPECT_FALSE(launch()->launchViewController()->playerLayer());
}

// The version is new here too, but being signed in rules out the video. The flag must stay unset
// because no video was shown.
TEST_F(QVLaunchMgrTest, SignedInColdStartLeavesTheVideoFlagUnset) {
    logIn("u1");
    launch()->showLaunchWithRequestOpration(true, [] {});
    EXPECT_FALSE(launch()->launchViewController()->playerLayer());
    EXPECT_FALSE(defaults().boolForKey(KQVLaunchVideoHasShownKey));
}

TEST_F(QVLaunchMgrTest, CoverReturnsOnlyAfterMoreThan300SecondsAway) {
    struct Case {
        // The limit is strict: 300 s away brings no cover, 301 s does. The 10 s case comes last to
        // show that time is measured from the latest move to the background and not carried over
        // from the long absence.
        double away;
        bool cover;
    } cases[] = {{300, false}, {301, true}, {10, false}};
    for (const auto& c : cases) {
        launch()->applicationDidEnterBackgroundForLaunchView();
        // The last subview is the topmost one, so the launch picture covers the app's content
        // while it is in the background.
        EXPECT_EQ(delegate_->window()->subviews().back(), launch()->launchImageView());
        platform::RunLoop::main().advance(c.away);
        EXPECT_EQ(launch()->applicationWillEnterForegroundShowLaunchView(), c.cover) << c.away;
        // The background picture must be gone shortly after the return, whether or not the full
        // cover took its place.
        platform::RunLoop::main().advance(0.3);
        EXPECT_FALSE(launch()->launchImageView()->superview());
    }
}

TEST_F(QVLaunchMgrTest, BackgroundStepsOfTheFrameDriveTheCover) {
    // Connects the manager to the application's background and foreground events. The test then
    // goes through app() instead of calling the manager's methods directly.
    QVLaunchMgr::installApplicationSteps();
    logIn("u1");
    app().enterBackground();
    EXPECT_EQ(delegate_->window()->subviews().back(), launch()->launchImageView());
    platform::RunLoop::main().advance(301);
    app().enterForeground();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(coverUp()) << "the still cover after more than 300 s";
    EXPECT_FALSE(launch()->launchViewController()->playerLayer());
}

TEST_F(QVLaunchMgrTest, RedDotReplyFeedsTheBadgesAndAFailedReplyChangesNothing) {
    auto main = AppDelegate::mainViewController();
    ASSERT_TRUE(main);
    auto reply = [](long error, long type) {
        return nlohmann::json{{"control", {{"error", error}, {"type", type}}},
                              {"data",
                               {{"event", {{"eventId", "e9"}}},
                                {"plan", {{"updateTagId", "p9"}}},
                                {"announcement", {{"announcementId", "a9"}}},
                                {"account", {{"experienceGoldId", "g9"}}}}}};
    };
    // Both rejected replies come first, while the ids are still empty: one has the right type with
    // an error, the other no error but the wrong type. Had either been accepted, an id would
    // already be set.
    launch()->handleLaunchResponse(reply(-1, 322));
    launch()->handleLaunchResponse(reply(0, 325));
    EXPECT_FALSE(QVMyExperienceGoldRedTipMgr::sharedInstance()->experienceGoldId());
    EXPECT_FALSE(main->discoverEventId());
    launch()->handleLaunchResponse(reply(0, 322));
    EXPECT_EQ(QVMyExperienceGoldRedTipMgr::sharedInstance()->experienceGoldId(), "g9");
    EXPECT_EQ(main->discoverEventId(), "e9");
    EXPECT_EQ(main->planListEventId(), "p9");
}

TEST_F(QVLaunchMgrTest, BirthdayCoverShowsTheTwoGreetingLines) {
    // This instant is noon UTC, which keeps the local date on 15 March in nearly all time zones
    // and so matching "0315", month then day.
    platform::RunLoop::main().useManualClock(1773576000);  // 15 March
    logIn("u1");
    QVLaunchBirthdayInfoItem item;
    item.userId = "u1";
    item.birthdayDate = "0315";
    // The "##" splits the description: the part before it goes to the main label, the part after
    // it to the second one.
    item.birthdayLaunchDesc = "生日快乐##愿你开心";
    data()->keyValueStoreMgr()->putObject(kQVLaunchBirthdayDataTable, "u1", item.toJson());
    launch()->showLaunchWithRequestOpration(false, [] {});
    auto vc = launch()->launchViewController();
    EXPECT_FALSE(vc->birthdayView()->isHidden());
    EXPECT_EQ(vc->birthdayDescLabel()->text(), "生日快乐");
    EXPECT_EQ(vc->birthdaySubDescLabel()->text(), "愿你开心");
}

TEST(QVLaunchTitle, SkipTitleColoursTextAndNumber) {
    auto title = QVLaunchViewController::jumpButtonTitle(3);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->string(), "跳过 3");
    EXPECT_EQ(title->attributesAt(0).foregroundColor, QVColor::colorWithValue(0xFF976A01));
    // Positions count characters, not UTF-8 bytes: two for the word, one for the space, so the
    // digit is at 3.
    EXPECT_EQ(title->attributesAt(3).foregroundColor, QVColor::colorWithValue(0xFFC8A556));
}

TEST_F(QVLaunchMgrTest, CoverShowsAtOnceAndTakesOnlyTheNewestShowingsPicture) {
    const double now = nowMs();
    storeAdvert(kQVLaunchDayDataTable, "d1", now - 1000, now + 100000, 3, 1);
    logIn("u1");
    // Looks the controller up on each call, so it reads the picture of the current showing.
    auto coverPicture = [] { return launch()->launchViewController()->launchImageView()->image(); };
    // Empties the queue of launch work, so that the next jobs in it are the picture loads of the
    // two showings below.
    platform::BackgroundQueues::drain();
    platform::RunLoop::main().runUntilIdle();

    launch()->showLaunchView();
    EXPECT_TRUE(coverUp());
    EXPECT_FALSE(coverPicture()) << "decoded off the main loop";

    // A second showing before the advert's picture arrives: the advert's row is gone, so the
    // shipped default applies, and the advert's late picture must not be shown.
    data()->keyValueStoreMgr()->deleteId(kQVLaunchDayDataTable, "d1");
    launch()->showLaunchView();
    // Runs a single job, the first showing's advert picture. Its result arrives while the second
    // showing is current and has to be dropped.
    platform::BackgroundQueues::drain(1);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(coverPicture()) << "the earlier showing's picture";
    platform::BackgroundQueues::drain();
    platform::RunLoop::main().runUntilIdle();
    auto picture = coverPicture();
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->pixelWidth(), 4) << "the shipped default, not the 4 x 4 advert";
}
