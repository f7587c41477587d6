// The main frame: its four tabs and their screens, page records and status bar, the red
// dots and the home badge, the tab icons, the account header and the advert strip.

#include "QVAccount/Controller/QVAccountViewController.h"
#include "QVDiscovery/Controller/QVDiscoveryViewController.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVMain/Controller/QVAppleAdvisingMgr.h"
#include "QVPlansList/Controller/QVPlanListViewController.h"
#include "QVSetting/Controller/QVAboutViewController.h"
#include "platform/foundation/ProcessState.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

using platform::RunLoop;
using namespace platform::ui;

// Shows the main frame in a real window on a root navigation stack and checks how it answers taps,
// replies and the passing of main-loop tasks. showFrame puts up a new frame and registers it with
// AppDelegate, then lets the run loop go no further than the test asked, because the tab screens
// are built in queued tasks. Tests then tap buttons or call the frame's update methods, and read
// the outcome from its views, the stored state values and the recorded page rows. The seen ids and
// the tab pack live in stored state, so several tests write a key first and call the frame after
// it.
class QVMainViewControllerTest : public QVMainTest {
  protected:
    // The frame as the launch shows it; with afterLaunch, also the task after the launch,
    // which builds the selected screen.
    std::shared_ptr<QVMainViewController> showFrame(bool afterLaunch = true) {
        main_ = ViewController::make<QVMainViewController>();
        nav_ = showStack(main_);
        // The fixture's resetShell sets both of these to null before and after a test, so a newly
        // shown frame has to be registered here again.
        AppDelegate::setRootNavigationCotroller(nav_);
        AppDelegate::setMainViewController(main_);
        window_->layoutIfNeeded();
        if (afterLaunch) {
            // One turn builds the home screen and leaves the tasks of the other three queued. A
            // test that counts requests or page rows has to run the loop until idle first, or that
            // late work mixes with its own.
            RunLoop::main().runOnce();
            window_->layoutIfNeeded();
        }
        return main_;
    }

    // Which of the four screens show, in the tab order.
    std::vector<bool> shown() {
        // The order is home, plan list, discovery, account, the same as in selectedButtons, so one
        // expected vector serves both. The accessors named finance belong to the discovery tab.
        return {main_->homeViewController()->isShow(), main_->planListViewController()->isShow(),
                main_->financeViewController()->isShow(), main_->accountViewController()->isShow()};
    }
    std::vector<bool> selectedButtons() {
        return {main_->homeButton()->isSelected(), main_->planButton()->isSelected(),
                main_->financeButton()->isSelected(), main_->accountButton()->isSelected()};
    }

    // Holds the frame shown last; shown() and selectedButtons() read it without a null check, so
    // showFrame has to run first. A second showFrame in the same test replaces it.
    std::shared_ptr<QVMainViewController> main_;
};

// Just the home task has run here, yet the accessors must already deliver all four controllers
// with their views placed in the frame.
TEST_F(QVMainViewControllerTest, FirstAppearanceCreatesTheFourScreensAndShowsHome) {
    auto main = showFrame();
    EXPECT_EQ(main->selectBaseViewType(), KQVBaseViewTypeHome);
    // Below the bar, in the order home, plan list, discovery, account.
    const auto& subviews = main->view()->subviews();
    std::vector<std::shared_ptr<View>> screens = {
        main->homeViewController()->view(), main->planListViewController()->view(),
        main->financeViewController()->view(), main->accountViewController()->view()};
    std::vector<std::size_t> positions;
    for (const auto& v : screens)
        positions.push_back(std::find(subviews.begin(), subviews.end(), v) - subviews.begin());
    // A view that is not in the frame gets the position subviews.size(), which is past the bar. It
    // then breaks either this ascending order or the comparison of the last position with the bar
    // below.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    auto bar =
        std::find(subviews.begin(), subviews.end(), main->bottomToolBarView()) - subviews.begin();
    EXPECT_LT(positions.back(), static_cast<std::size_t>(bar));

    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(main->homeViewController()->view()->isHidden());
    EXPECT_TRUE(main->planListViewController()->view()->isHidden());
    EXPECT_EQ(selectedButtons(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(app().statusBarStyle(), StatusBarStyle::Default);
    // Before any reply: the discovery dot shows, the plan-list dot does not.
    EXPECT_FALSE(main->eventTipView()->isHidden());
    EXPECT_TRUE(main->planListTipView()->isHidden());
    EXPECT_TRUE(main->mineTipView()->isHidden());
    // The tab screens fill the frame above the bar.
    EXPECT_EQ(main->homeViewController()->view()->frame().size.height,
              main->view()->bounds().size.height - main->bottomToolBarView()->frame().size.height);
}

// The launch's task builds no tab screen (the launch cover or the guide lies over the frame
// in its first picture); the home screen follows in the next task, shown, and the other
// three one per task after it, so no single task carries more than one.
TEST_F(QVMainViewControllerTest, LaunchBuildsTheTabScreensInTasksOfTheirOwnHomeFirst) {
    auto main = showFrame(false);
    // Asks the built flags rather than the controllers, so that looking at the state does not
    // depend on a screen being there.
    auto built = [&] {
        return std::vector<bool>{main->isTabScreenBuilt(KQVBaseViewTypeHome),
                                 main->isTabScreenBuilt(KQVBaseViewTypePlanList),
                                 main->isTabScreenBuilt(KQVBaseViewTypeDiscovery),
                                 main->isTabScreenBuilt(KQVBaseViewTypeAccount)};
    };
    EXPECT_EQ(built(), (std::vector<bool>{false, false, false, false}));
    // The home button is selected before its screen exists: the selection belongs to the frame and
    // does not wait for the build.
    EXPECT_EQ(selectedButtons(), (std::vector<bool>{true, false, false, false}));
    RunLoop::main().runOnce();
    EXPECT_EQ(built(), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(main->homeViewController()->isShow());
    EXPECT_TRUE(main->homeViewController()->view()->superview() == main->view());
    const std::vector<std::vector<bool>> steps = {
        {true, true, false, false}, {true, true, true, false}, {true, true, true, true}};
    // Each turn may add exactly one screen. If a turn built two, built() would run ahead of the
    // step, for example {true, true, true, false} where {true, true, false, false} is expected.
    for (const auto& step : steps) {
        RunLoop::main().runOnce();
        EXPECT_EQ(built(), step);
    }
    // Each arrived hidden, below the bar, and the home tab still shows.
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(main->accountViewController()->view()->isHidden());
    const auto& subviews = main->view()->subviews();
    auto position = [&](const std::shared_ptr<View>& v) {
        return std::find(subviews.begin(), subviews.end(), v) - subviews.begin();
    };
    EXPECT_LT(position(main->accountViewController()->view()), position(main->bottomToolBarView()));
}

// What the launch asks of the home screen before it is built (the guide hides its bar)
// holds once it is.
TEST_F(QVMainViewControllerTest, TheHomeBarHiddenDuringTheLaunchStaysHiddenWhenBuilt) {
    // Both values are tried, so neither can pass merely because it is the bar's default.
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        auto main = showFrame(false);
        ASSERT_FALSE(main->isTabScreenBuilt(KQVBaseViewTypeHome));
        // No home screen exists yet, so the frame has to keep the value and apply it when the next
        // task builds the screen.
        main->setIsNavigationBarHide(hide);
        RunLoop::main().runOnce();
        ASSERT_TRUE(main->isTabScreenBuilt(KQVBaseViewTypeHome));
        ASSERT_TRUE(main->homeViewController()->navigationBar());
        EXPECT_EQ(main->homeViewController()->navigationBar()->isHidden(), hide);
        EXPECT_TRUE(main->homeViewController()->isShow());
        // Finishes the build tasks this frame still has queued. Otherwise the single runOnce of
        // the next pass could run one of them instead of building the new frame's home screen.
        RunLoop::main().runUntilIdle();
    }
}

// A tab tapped before its screen was built shows it at once; the rest still follow, hidden.
TEST_F(QVMainViewControllerTest, TappingATabNotYetBuiltShowsItAtOnce) {
    // Home is built at this point and the other three tasks are still waiting, so the tap on the
    // account tab overtakes its own task.
    auto main = showFrame();
    ASSERT_FALSE(main->isTabScreenBuilt(KQVBaseViewTypeAccount));
    tap(main->accountButton());
    ASSERT_TRUE(main->isTabScreenBuilt(KQVBaseViewTypeAccount));
    EXPECT_FALSE(main->accountViewController()->view()->isHidden());
    EXPECT_TRUE(main->homeViewController()->view()->isHidden());
    EXPECT_EQ(app().statusBarStyle(), StatusBarStyle::LightContent);
    // The waiting tasks now run after the user's choice. They must add the missing screens without
    // changing the selection or showing home again.
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(main->isTabScreenBuilt(KQVBaseViewTypePlanList));
    EXPECT_TRUE(main->isTabScreenBuilt(KQVBaseViewTypeDiscovery));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(selectedButtons(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(QVMainViewControllerTest, TabButtonsSelectTabsWriteRecordsAndStatusBar) {
    auto main = showFrame();
    RunLoop::main().runUntilIdle();
    // Read once the loop is idle, so requests made while the screens were being built are already
    // counted and the later difference of one comes from the tap.
    const int before = main->planListViewController()->dataRequestCount();
    struct Case {
        std::shared_ptr<Button> button;
        std::vector<bool> expected;
        StatusBarStyle style;
    };
    // The frame starts on home, so with this order every tap is a real change of tab, and the last
    // one proves that the status bar returns to Default from LightContent.
    const Case cases[] = {
        {main->planButton(), {false, true, false, false}, StatusBarStyle::LightContent},
        {main->financeButton(), {false, false, true, false}, StatusBarStyle::LightContent},
        {main->accountButton(), {false, false, false, true}, StatusBarStyle::LightContent},
        {main->homeButton(), {true, false, false, false}, StatusBarStyle::Default},
    };
    for (const auto& c : cases) {
        tap(c.button);
        EXPECT_EQ(shown(), c.expected);
        EXPECT_EQ(selectedButtons(), c.expected);
        EXPECT_EQ(app().statusBarStyle(), c.style);
    }
    // The plan tab was tapped once in the loop, and leaving it again must not ask for data.
    EXPECT_EQ(main->planListViewController()->dataRequestCount(), before + 1);
    // Switching tabs closes the old page and opens the new one; reselecting writes nothing.
    auto rows = pageRows();
    // Nine rows: one open from the first appearance, then a close and an open for each of the four
    // taps. The old page closes before the new one opens.
    const std::vector<std::string> expected = {
        "open:QVHomeViewController",      "close:QVHomeViewController",
        "open:QVPlanListViewController",  "close:QVPlanListViewController",
        "open:QVDiscoveryViewController", "close:QVDiscoveryViewController",
        "open:QVAccountViewController",   "close:QVAccountViewController",
        "open:QVHomeViewController"};
    EXPECT_EQ(rows, expected);
    const int homeRequests = main->homeViewController()->dataRequestCount();
    // Home is already selected, so this tap writes no page row but still refreshes the screen with
    // one more request.
    tap(main->homeButton());
    EXPECT_EQ(pageRows().size(), expected.size());
    EXPECT_EQ(main->homeViewController()->dataRequestCount(), homeRequests + 1);
}

TEST_F(QVMainViewControllerTest, ReturningFromAPushedScreenRefreshesTheSelectedTab) {
    auto main = showFrame();
    main->updateBaseViewType(KQVBaseViewTypeDiscovery);
    // Counted after the switch to discovery, so a request made by the switch itself is not taken
    // for the one made on return.
    const int requests = main->financeViewController()->dataRequestCount();
    nav_->pushViewController(ViewController::make<QVAboutViewController>(), false);
    EXPECT_EQ(app().statusBarStyle(), StatusBarStyle::LightContent);
    nav_->popViewControllerAnimated(false);
    RunLoop::main().runUntilIdle();
    // Exactly one more request: coming back refreshes the selected tab once, and the selection
    // survives the push and the pop.
    EXPECT_EQ(main->financeViewController()->dataRequestCount(), requests + 1);
    EXPECT_EQ(main->selectBaseViewType(), KQVBaseViewTypeDiscovery);
}

TEST_F(QVMainViewControllerTest, AccountTabRestsTheHeaderOfTheLoginState) {
    auto main = showFrame();
    main->updateBaseViewType(KQVBaseViewTypeAccount);
    const double width = main->accountViewController()->view()->bounds().size.width;
    // The header rests directly above the content origin: y is minus its height, so its lower edge
    // lies at 0. Logged out it is 245 high, logged in 285.
    EXPECT_EQ(main->accountViewController()->accountHeaderWithOutLoginView()->frame(),
              (Rect{0, -245, width, 245}));
    logIn();
    // A deliberately wrong frame, so the check below passes only if selecting the already selected
    // tab lays the header out again.
    main->accountViewController()->accountHeaderView()->setFrame({0, 0, 1, 1});
    main->updateBaseViewType(KQVBaseViewTypeAccount);
    EXPECT_EQ(main->accountViewController()->accountHeaderView()->frame(),
              (Rect{0, -285, width, 285}));
}

TEST_F(QVMainViewControllerTest, PlanListDotComparesWithTheSeenId) {
    auto main = showFrame();
    struct Case {
        std::optional<std::string> seen;
        std::optional<std::string> id;
        bool startsHidden;
        bool hidden;
    };
    // An id that is not empty and differs from the seen one shows the dot: with "p0" seen, "p1"
    // turns a hidden dot visible. A missing seen id counts as different.
    const Case cases[] = {
        {std::nullopt, "p1", true, false},
        {"p0", "p1", true, false},
        {"p1", "p1", true, true},
        // An equal id leaves a showing dot as it is; an empty or absent id hides it.
        {"p1", "p1", false, false},
        {"p1", "", false, true},
        {"p1", std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        // Removes the id left by the previous case; without this the cases with no seen id would
        // compare with an old one.
        QVBaseLibCommon::clearStateValueWithKey(KQVNewestPlanListEventIdKey);
        if (c.seen) QVBaseLibCommon::saveStateValue(*c.seen, KQVNewestPlanListEventIdKey);
        // The starting state is set by hand because an equal id changes nothing, which can be told
        // from hiding or showing only by trying both states.
        main->planListTipView()->setHidden(c.startsHidden);
        main->updateEventTipViewWithEventId(c.id, KQVBaseViewTypePlanList);
        EXPECT_EQ(main->planListTipView()->isHidden(), c.hidden)
            << c.seen.value_or("-") << "/" << c.id.value_or("-");
    }
    // Tapping the tab hides the dot and stores the id it showed.
    main->updateEventTipViewWithEventId("p9", KQVBaseViewTypePlanList);
    // The last case left "p1" stored, so finding "p9" afterwards proves that the tap wrote the id
    // the frame had been given.
    tap(main->planButton());
    EXPECT_TRUE(main->planListTipView()->isHidden());
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey(KQVNewestPlanListEventIdKey),
              nlohmann::json("p9"));
}

TEST_F(QVMainViewControllerTest, DiscoveryDotShowsUntilTheTabIsOpenedAfterAnId) {
    auto main = showFrame();
    EXPECT_FALSE(main->eventTipView()->isHidden());
    // Opening the tab before any id arrived removes the seen key: the dot is back next launch.
    QVBaseLibCommon::saveStateValue("old", KQVNewestDiscoverEventIdKey);
    tap(main->financeButton());
    EXPECT_TRUE(main->eventTipView()->isHidden());
    EXPECT_FALSE(QVBaseLibCommon::stateObjectForKey(KQVNewestDiscoverEventIdKey));
    // With the seen key gone, even an absent id brings the dot back. The same call further down,
    // with "e1" stored, changes nothing.
    main->updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeDiscovery);
    EXPECT_FALSE(main->eventTipView()->isHidden());

    main->updateEventTipViewWithEventId("e1", KQVBaseViewTypeDiscovery);
    // Discovery is already the selected tab here, so storing the id must also work when the tab is
    // tapped again.
    tap(main->financeButton());
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey(KQVNewestDiscoverEventIdKey),
              nlohmann::json("e1"));
    main->updateEventTipViewWithEventId("e1", KQVBaseViewTypeDiscovery);
    EXPECT_TRUE(main->eventTipView()->isHidden());
    // Absent id with something seen: unchanged. A new id (even empty) shows the dot.
    main->updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeDiscovery);
    EXPECT_TRUE(main->eventTipView()->isHidden());
    // An empty id counts as a new one here because it differs from "e1". The plan-list dot treats
    // an empty id the other way and hides.
    main->updateEventTipViewWithEventId("", KQVBaseViewTypeDiscovery);
    EXPECT_FALSE(main->eventTipView()->isHidden());
}

TEST_F(QVMainViewControllerTest, AccountDotNeedsBothTipsQuiet) {
    auto main = showFrame();
    bool versionQuiet = true;
    // The step returns true when there is no version tip to show. It captures the variable by
    // reference, so changing versionQuiet below changes the answer without installing the step
    // again.
    QVApplicationSteps::shared().checkVersionUpdateRedTipStatus = [&] { return versionQuiet; };
    auto gold = QVMyExperienceGoldRedTipMgr::sharedInstance();
    main->updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeAccount);
    EXPECT_TRUE(main->mineTipView()->isHidden());
    versionQuiet = false;
    // The id plays no part for the account tab: the dot appears because the version tip is no
    // longer quiet, whatever text is passed.
    main->updateEventTipViewWithEventId("ignored", KQVBaseViewTypeAccount);
    EXPECT_FALSE(main->mineTipView()->isHidden());
    versionQuiet = true;
    logIn();
    // The version tip is quiet again, so the dot that follows can come only from this unseen gold
    // id.
    gold->handleSetMyExperienceGoldIdEvent("g1");
    main->updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeAccount);
    EXPECT_FALSE(main->mineTipView()->isHidden());
    // The account tap leaves the dot; marking the id seen and asking again removes it.
    tap(main->accountButton());
    EXPECT_FALSE(main->mineTipView()->isHidden());
    gold->handleSaveLatestExperienceGoldIdEvent();
    main->updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeAccount);
    EXPECT_TRUE(main->mineTipView()->isHidden());
}

TEST_F(QVMainViewControllerTest, HomeBadgeOnlyWhileHomeIsSelectedButTheIdAlwaysGoesOn) {
    auto main = showFrame();
    std::vector<std::optional<std::string>> latest;
    // Records every id passed on, including an empty one and one that arrives while another tab is
    // selected.
    QVApplicationSteps::shared().setLatestAnnounceId = [&latest](const auto& id) {
        latest.push_back(id);
    };
    auto bar = main->homeViewController()->navigationBar();
    // The badge shows for a non-empty id that differs from the stored one. Nothing is stored for
    // this first call; later "a1" equals the stored id and "a2" does not.
    main->updateRightBadgeWithAnnouncementId("a1");
    EXPECT_TRUE(bar->isRightBadgeShow());
    QVBaseLibCommon::saveStateValue("a1", QVHomeAnnouncementBadgeKey);
    main->updateRightBadgeWithAnnouncementId("a1");
    EXPECT_FALSE(bar->isRightBadgeShow());
    main->updateRightBadgeWithAnnouncementId("a2");
    EXPECT_TRUE(bar->isRightBadgeShow());
    main->updateRightBadgeWithAnnouncementId("");
    EXPECT_FALSE(bar->isRightBadgeShow());
    main->updateBaseViewType(KQVBaseViewTypePlanList);
    // The empty id above has already hidden the badge, so it would become visible here if the
    // frame ignored which tab is selected.
    main->updateRightBadgeWithAnnouncementId("a3");
    EXPECT_FALSE(bar->isRightBadgeShow());
    EXPECT_EQ(latest, (std::vector<std::optional<std::string>>{"a1", "a1", "a2", "", "a3"}));
}

TEST_F(QVMainViewControllerTest, BuiltInIconsUnlessAFullPackIsInstalled) {
    auto main = showFrame();
    auto home = main->homeButton();
    auto builtIn = home->imageForState(ControlStateNormal);
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn, platform::media::Image::named("main_bottombar_home_normal"));
    EXPECT_EQ(home->imageForState(ControlStateSelected),
              platform::media::Image::named("main_bottombar_home_selected"));

    // A pack folder that lacks images: the buttons keep what they have.
    const std::string folder = platform::FileUtil::join(platform::Sandbox::documentsPath(), "p1");
    platform::FileUtil::createDirectories(folder);
    QVBaseLibCommon::saveStateValue("p1", kQVActivityTabbarID);
    // Drops the manager's shared instance so that the next use starts from the stored pack id and
    // the folder as they are now. It has to come after both are written.
    platform::ProcessState::resetInstance("QVTabbarImageMgr");
    main->updateTabBarImage();
    EXPECT_EQ(home->imageForState(ControlStateNormal), builtIn);

    // A full pack replaces all eight images.
    auto icon = platform::media::Image::imageWithColor({1, 0, 0, 1}, {25, 25}, 2)->pngData();
    // One picture serves for all eight names, since a pack counts as full when none of its files
    // is missing.
    for (const auto& name : QVTabbarImageMgr::tabbarImageFileNames())
        platform::FileUtil::writeAtomically(platform::FileUtil::join(folder, name),
                                            std::span<const std::uint8_t>(icon));
    platform::ProcessState::resetInstance("QVTabbarImageMgr");
    main->updateTabBarImage();
    auto manager = QVTabbarImageMgr::sharedInstance();
    ASSERT_TRUE(manager->normalTabbarImagesArray());
    // The arrays follow the tab order, so index 0 is home and 3 is account. The highlighted state
    // takes the image from the selected set, not from the normal one.
    EXPECT_EQ(home->imageForState(ControlStateNormal), manager->normalTabbarImagesArray()->at(0));
    EXPECT_EQ(main->accountButton()->imageForState(ControlStateHighlighted),
              manager->selectedTabbarImagesArray()->at(3));
}

TEST_F(QVMainViewControllerTest, AdvertStripPlacesTwoAdvertsOnceAndPagesToTheLeftOne) {
    // Set before the frame is shown, so the strip and its adverts are laid out for this width from
    // the start.
    platform::ui::Screen::mainScreen().setSizeClass(2);  // 320 points wide
    auto main = showFrame();
    EXPECT_EQ(main->scrollViewBottomConstraint(), 55);
    auto strip = main->scrollView();
    EXPECT_TRUE(strip->isHidden());
    main->setIsShowAppleBanner(true);
    // The repeated call must not add the adverts again: there are still two, side by side, making
    // 2 x 320 = 640 points of content.
    main->setIsShowAppleBanner(true);
    EXPECT_TRUE(main->isShowAppleBanner());
    EXPECT_FALSE(strip->isHidden());
    ASSERT_EQ(strip->subviews().size(), 2u);
    EXPECT_EQ(strip->contentSize().width, 640);
    EXPECT_EQ(strip->subviews()[1]->frame().origin.x, 320);

    auto manager = QVAppleAdvisingMgr::sharedInstance();
    // The offset settles on the page edge to its left, not on the nearest one: 300 goes to 0
    // although 320 is closer, and 500 goes to 320 although 640 is closer. An offset already on an
    // edge stays.
    for (auto [offset, settled] : {std::pair{500.0, 320.0}, {300.0, 0.0}, {640.0, 640.0}}) {
        strip->setContentOffset({offset, 0});
        // Called directly because setting the offset in code involves no drag that could slow down
        // and report its end.
        manager->scrollViewDidEndDecelerating(*strip);
        RunLoop::main().advance(1);
        EXPECT_EQ(strip->contentOffset().x, settled) << offset;
    }
    // Turning the banner off takes the strip out of the frame altogether instead of just hiding
    // it.
    main->setIsShowAppleBanner(false);
    EXPECT_FALSE(strip->superview());
}

TEST_F(QVMainViewControllerTest, AdvertStripSitsHigherOnTheTallScreen) {
    platform::ui::Screen::mainScreen().setSizeClass(5);
    auto main = showFrame();
    // The 55 points of the bar's buttons plus the 34 of the home-indicator area. In a frame 812
    // points high the strip therefore ends at 723.
    EXPECT_EQ(main->scrollViewBottomConstraint(), 89);
    const auto strip = main->scrollView()->frame();
    EXPECT_EQ(strip.origin.y + strip.size.height, main->view()->bounds().size.height - 89);
}

TEST_F(QVMainViewControllerTest, AdvertTapOpensItsPageWithTheAdvertisingIdentifier) {
    auto main = showFrame();
    platform::DeviceIdentifiers::setAdvertisingIdentifier("11111111-2222-3333-4444-555555555555");
    std::vector<URLRequest> opened;
    // Stands where the app would create its web page: it keeps the request for the checks below
    // and returns an ordinary screen to present.
    QVApplicationSteps::shared().makeRemoteNotificationViewController =
        [&opened](const URLRequest& request) -> std::shared_ptr<ViewController> {
        opened.push_back(request);
        return ViewController::make<QVAboutViewController>();
    };
    main->setIsShowAppleBanner(true);
    auto buttons = QVAppleAdvisingMgr::sharedInstance()->appleAdviseButtonList();
    ASSERT_EQ(buttons.size(), 2u);
    tap(buttons[0]);
    ASSERT_EQ(opened.size(), 1u);
    // userId and token are empty because the fixture logs the user out; the fields themselves
    // still have to be in the link.
    EXPECT_NE(opened[0].url.find("/extend/veveZoru/index.html?userId=&token=&newVersion="),
              std::string::npos)
        << opened[0].url;
    EXPECT_NE(opened[0].url.find("&idfa=11111111-2222-3333-4444-555555555555"), std::string::npos);
    EXPECT_EQ(opened[0].cachePolicy, URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(opened[0].timeoutInterval, 60);
    EXPECT_NE(std::find(opened[0].headers.begin(), opened[0].headers.end(),
                        std::pair<std::string, std::string>{"User-Agent", "iOS-webview"}),
              opened[0].headers.end());
    // The page is presented over the stack rather than pushed onto it, so it is closed with a
    // dismissal.
    EXPECT_TRUE(nav_->presentedViewController());
    nav_->dismissViewControllerAnimated(false);

    // The outside page's link is left as it is before "&idfa=".
    auto request = QVAppleAdvisingMgr::advertRequestForLink("https://m.cinema-guide.test/g.html");
    EXPECT_EQ(request.url,
              "https://m.cinema-guide.test/g.html&idfa=11111111-2222-3333-4444-555555555555");
}
