// The home screen in the main frame: the visitor's snap between the two rests per screen
// class and the sign-in bar that rises and then follows the table, the background colours,
// the activity button's tuck on the manual clock, and what each code of the manager shows.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVHome/Presenter/QVHomePresenter.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using platform::ui::ScrollView;

class QVHomeViewControllerTest : public QVEntriesTest {
  protected:
    void TearDown() override {
        platform::ui::Screen::mainScreen().reset();
        QVEntriesTest::TearDown();
    }
    std::shared_ptr<QVHomeViewController> home() {
        auto screen = main_->homeViewController();
        screen->view()->layoutIfNeeded();
        return screen;
    }
    // A drag from one offset released at another, without deceleration; the table's offset
    // afterwards (the sentinel when nothing glided).
    static constexpr double kUntouched = 9999;
    double releaseAt(QVHomeViewController& screen, double from, double at) {
        screen.tableView->setContentOffset({0, kUntouched});
        auto finger = platform::ui::View::make<ScrollView>();
        finger->setContentOffset({0, from});
        screen.scrollViewWillBeginDragging(*finger);
        finger->setContentOffset({0, at});
        screen.scrollViewDidEndDragging(*finger, false);
        return screen.tableView->contentOffset().y;
    }
};

TEST_F(QVHomeViewControllerTest, VisitorGlidesToTheNearerRest) {
    struct Case {
        int sizeClass;
        double from;
        double at;                   // as an offset, or relative to the second rest when negative
        bool fromSecondRest;         // from and at are measured from P + T
        std::optional<double> rest;  // 0: first rest, 1: second rest; none: no glide
    };
    const Case cases[] = {
        {3, 0, 100, false, 0},  {3, 0, 200, false, 1}, {3, 0, 149, false, 0}, {3, 0, 150, false, 1},
        {3, 0, -10, false, {}}, {3, 0, 0, false, {}},  {3, 0, 160, true, 0},  {3, 0, 100, true, 1},
        {3, 0, 150, true, 1},   {1, 0, 60, false, {}}, {1, 0, 100, false, 0}, {1, 0, 200, false, 1},
        {5, 0, 200, false, 1},  {5, 0, 160, true, 0},
    };
    for (const auto& c : cases) {
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        auto screen = platform::ui::ViewController::make<QVHomeViewController>();
        screen->view()->layoutIfNeeded();
        const double p = QVHomeViewController::visitorPageHeight(screen->isIPhoneX());
        const double t = QVHomeViewController::visitorFirstRest();
        const double second = p + t;
        const double from = c.fromSecondRest ? second : c.from;
        const double at = c.fromSecondRest ? second - c.at : c.at;
        const double got = releaseAt(*screen, from, at);
        SCOPED_TRACE("class " + std::to_string(c.sizeClass) + " from " + std::to_string(from) +
                     " at " + std::to_string(at));
        if (!c.rest) {
            EXPECT_EQ(got, kUntouched);
        } else {
            EXPECT_EQ(got, *c.rest == 0 ? t : second);
        }
    }
}

TEST_F(QVHomeViewControllerTest, LoggedInTableNeverGlides) {
    logIn();
    auto screen = home();
    EXPECT_EQ(releaseAt(*screen, 0, 100), kUntouched);
    EXPECT_EQ(releaseAt(*screen, 0, 200), kUntouched);
    EXPECT_FALSE(screen->isUserDragging()) << "the drag handlers change nothing";
}

TEST_F(QVHomeViewControllerTest, SignInBarRisesOnceThenFollowsTheTable) {
    auto screen = home();
    const double p = QVHomeViewController::visitorPageHeight(screen->isIPhoneX());
    const double h = screen->homeSignInView->frame().size.height;
    const double u = QVHomeViewController::signInBarGap();
    EXPECT_EQ(screen->homeSignInViewTopConstraint->constant(), QVDeviceInfo::screenHeight() - 55)
        << "waiting below the visible area";
    releaseAt(*screen, 0, 200);
    EXPECT_EQ(screen->tableView->contentOffset().y, p);
    EXPECT_FALSE(screen->securityShowed());
    settle(1.0);  // the glide ends, then the bar's 0.3 s rise
    EXPECT_TRUE(screen->securityShowed());
    EXPECT_EQ(screen->homeSignInViewTopConstraint->constant(), p - (h + u));

    // Back on the first page the bar moves down with the table; it is never hidden.
    auto finger = platform::ui::View::make<ScrollView>();
    finger->setContentOffset({0, p});
    screen->scrollViewWillBeginDragging(*finger);
    screen->tableView->setContentOffset({0, 0});
    EXPECT_EQ(screen->homeSignInViewTopConstraint->constant(), 2 * p - (h + u));
    EXPECT_FALSE(screen->homeSignInView->isHidden());
}

TEST_F(QVHomeViewControllerTest, BackgroundsFollowTheOffset) {
    auto screen = home();
    const double v = screen->view()->bounds().size.height;
    const auto dark = QVColor::colorWithValue(0xFF373737);
    const auto white = QVColor::colorWithValue(0xFFFFFFFF);
    struct Case {
        double y;
        platform::ui::Color top;
        platform::ui::Color bottom;
    };
    const Case cases[] = {{v / 6, dark, dark},
                          {v / 6 - 1, white, dark},
                          {-v / 6, white, white},
                          {-v / 6 + 1, white, dark}};
    logIn();  // no glides in the way
    for (const auto& c : cases) {
        auto finger = platform::ui::View::make<ScrollView>();
        finger->setContentOffset({0, c.y});
        screen->scrollViewDidScroll(*finger);
        EXPECT_EQ(screen->topBackgroundView->backgroundColor(), c.top) << c.y;
        EXPECT_EQ(screen->bottomBackgroundView->backgroundColor(), c.bottom) << c.y;
    }
}

TEST_F(QVHomeViewControllerTest, ActivityButtonTucksAwayOnTheClock) {
    auto screen = home();
    const double half = -screen->homeRedEnvelopeButtonWidthConstraint->constant() / 2;
    auto right = [&] { return screen->homeRedEnvelopeButtonRightConstraint->constant(); };

    // A visitor's tab selection never tucks it.
    screen->setIsShow(true);
    settle(3.5);
    EXPECT_EQ(right(), 0);

    // A user's does, 3 s later.
    logIn();
    screen->setIsShow(true);
    settle(2.9);
    EXPECT_EQ(right(), 0);
    settle(0.2);
    EXPECT_EQ(right(), half);

    // Tapping the half-exposed button only brings it out.
    screen->handleHomeActivityButtonEvent(nullptr);
    EXPECT_EQ(right(), 0);
    // A swipe to the right on the enlarged area tucks it; a left swipe acts as a tap.
    screen->handleExpandTapRangeTouch(10, 40);
    EXPECT_EQ(right(), half);
    screen->handleExpandTapRangeTouch(40, 10);
    EXPECT_EQ(right(), 0);

    // Leaving the tab brings it fully out; the screen disappearing tucks it.
    screen->handleExpandTapRangeTouch(10, 40);
    screen->setIsShow(false);
    EXPECT_EQ(right(), 0);
    EXPECT_TRUE(screen->view()->isHidden());
    screen->viewWillDisappear(false);
    EXPECT_EQ(right(), half);

    // The launch cover going away: out at once, tucked 3 s later.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        "LaunchViewControllerWillDisappearNotification");
    EXPECT_EQ(right(), 0);
    settle(3.1);
    EXPECT_EQ(right(), half);
}

TEST_F(QVHomeViewControllerTest, ManagerCodesShowWhatTheyShould) {
    auto screen = home();
    auto toast = [] {
        auto t = QVToastView::sharedToastView();
        return t->superview() && !t->isHidden() ? t->text() : std::string();
    };
    struct Case {
        QVHomeMgrEventCode code;
        std::any context;
        std::string shown;
    };
    const Case cases[] = {
        {1, std::string("服务繁忙"), "服务繁忙"},
        {4, std::string("您请求的服务暂无响应"), "您请求的服务暂无响应"},
        {1, 42, ""},
        {3, std::string("网络不给力"), ""},
        {9, std::string("其他"), ""},
    };
    for (const auto& c : cases) {
        QVToastView::sharedToastView()->hide();
        screen->handleHomeEvent(c.code, c.context);
        EXPECT_EQ(toast(), c.shown) << c.code;
    }
    screen->handleHomeEvent(1, std::string("x"));
    screen->tableView->refreshHeader()->beginRefreshing();
    screen->handleHomeEvent(2, {});
    EXPECT_EQ(toast(), "");
    EXPECT_FALSE(screen->tableView->refreshHeader()->isRefreshing());

    // The guide record is kept and checked.
    auto record = std::make_shared<QVNewUserTransformInfoItem>();
    screen->handleHomeEvent(5, record);
    EXPECT_EQ(screen->transformInfoItem(), record);
    screen->handleHomeEvent(5, std::shared_ptr<QVNewUserTransformInfoItem>());
    EXPECT_FALSE(screen->transformInfoItem());
}

TEST_F(QVHomeViewControllerTest, EverySelectionAsksAgainAndLogoutShowsTheVisitorRows) {
    logIn();
    auto screen = home();
    const int before = screen->dataRequestCount();
    screen->setIsShow(true);
    screen->setIsShow(true);
    EXPECT_EQ(screen->dataRequestCount(), before + 2);

    QVUserAccount::sharedUserAccount().clearUserAccount();
    screen->updateHomeViewWhenUserExit();
    EXPECT_EQ(screen->dataRequestCount(), before + 2) << "logout asks nothing";
    EXPECT_TRUE(screen->transformBgView->isHidden());
    EXPECT_FALSE(screen->isShowNewUserView());
    EXPECT_EQ(screen->homeMgr()->itemList()->size(), 7u) << "the visitor's built-in rows";
    EXPECT_EQ(screen->tableView_numberOfRowsInSection(*screen->tableView, 0), 7);
}

// A phone of one size class: its own window with the main frame, whose tab bar lies over
// the foot of the home tab.
struct Phone {
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<QVMainViewController> main;
    std::shared_ptr<QVHomeViewController> home;

    explicit Phone(int sizeClass) {
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        window = platform::ui::View::make<platform::ui::Window>(
            platform::ui::Screen::mainScreen().bounds());
        main = platform::ui::ViewController::make<QVMainViewController>();
        window->setRootViewController(main);
        window->makeKeyAndVisible();
        home = main->homeViewController();
        window->layoutIfNeeded();
    }
    ~Phone() { window->removeFromScreen(); }
    double tabBarTop() const {
        auto bar = main->bottomToolBarView();
        return bar->convertRectToView(bar->bounds(), nullptr).minY();
    }
    // What a finger at the middle of the view touches.
    std::shared_ptr<platform::ui::View> touchAt(const platform::ui::View& v) const {
        const auto r = v.convertRectToView(v.bounds(), nullptr);
        return window->hitTest({r.midX(), r.midY()});
    }
};

TEST_F(QVHomeViewControllerTest, AGuideRingIsOverItsTapAreaAboveTheTabBar) {
    enum class Tip { None, Register, Buy };
    struct Case {
        int sizeClass;
        std::int64_t showType;
        Tip tip;
    };
    const Case cases[] = {
        {1, 1, Tip::Register}, {2, 1, Tip::Register}, {5, 1, Tip::Register}, {1, 4, Tip::Buy},
        {2, 4, Tip::Buy},      {5, 4, Tip::Buy},      {1, 3, Tip::None},     {5, 3, Tip::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("class " + std::to_string(c.sizeClass) + " step " +
                     std::to_string(c.showType));
        Phone phone(c.sizeClass);
        auto& home = *phone.home;
        auto item = std::make_shared<QVNewUserTransformInfoItem>();
        item->showType = c.showType;
        item->statusDescriptionArray = {"<p>a</p>", "<p>b</p>", "<p>c</p>"};
        home.homePresenter()->showNewUserTransformStatusView(item, nullptr);
        settle(1);
        // The failed first requests' toast is not what this looks at.
        settleNetwork();
        QVToastView::sharedToastView()->hide();
        phone.window->layoutIfNeeded();
        const std::pair<Tip, std::shared_ptr<platform::ui::View>> areas[] = {
            {Tip::Register, home.registerTipButton}, {Tip::Buy, home.buyTipButton}};
        const std::pair<Tip, std::shared_ptr<platform::ui::View>> rings[] = {
            {Tip::Register, home.registerTipView}, {Tip::Buy, home.buyTipView}};
        for (int i = 0; i < 2; ++i) {
            const auto& [tip, area] = areas[i];
            const auto& ring = rings[i].second;
            if (tip != c.tip) {
                // No bare tap area is left where no ring shows.
                EXPECT_TRUE(area->isHidden()) << area->accessibilityIdentifier();
                continue;
            }
            EXPECT_FALSE(ring->isHidden());
            auto touched = phone.touchAt(*area);
            EXPECT_EQ(touched, area)
                << "a finger on the ring reaches its tap area, not "
                << (touched ? touched->className() + " #" + touched->accessibilityIdentifier()
                            : std::string("nothing"));
            EXPECT_LE(ring->convertRectToView(ring->bounds(), nullptr).maxY(), phone.tabBarTop())
                << "the whole ring shows above the tab bar";
        }
    }
}

TEST_F(QVHomeViewControllerTest, OnlyAVisitorHasTheSignInBar) {
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE("class " + std::to_string(sizeClass));
        QVUserAccount::sharedUserAccount().clearUserAccount();
        {
            Phone visitor(sizeClass);
            EXPECT_FALSE(visitor.home->homeSignInView->isHidden());
        }
        logIn();
        Phone user(sizeClass);
        auto& home = *user.home;
        EXPECT_TRUE(home.homeSignInView->isHidden()) << "a user opens the app signed in";
        QVUserAccount::sharedUserAccount().clearUserAccount();
        home.updateHomeViewWhenUserExit();
        EXPECT_FALSE(home.homeSignInView->isHidden()) << "signed out, the bar is back";
        logIn();
        home.handleLoginSuccessNotification(platform::Notification{});
        EXPECT_TRUE(home.homeSignInView->isHidden()) << "signing in takes it away";
    }
}

}  // namespace
