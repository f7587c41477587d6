// The home screen in the main frame: the visitor's snap between the two rests per screen
// class and the sign-in bar that rises and then follows the table, the background colours,
// the activity button's tuck on the manual clock, and what each code of the manager shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVRadarView/QVRadarView.h"
#include "QVBaseUI/QVToastView.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVHome/Controller/QVHomeTradeViewController.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVHome/Presenter/QVHomePresenter.h"
#include "QVHome/View/QVHomeFeedCells.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using platform::ui::ScrollView;

// The tests call the controller's scroll, tap and event handlers directly and let time pass
// through settle, so a delay such as the 3 s tuck is checked on either side of its limit without
// real waiting.
class QVHomeViewControllerTest : public QVEntriesTest {
  protected:
    void TearDown() override {
        // The main screen is shared by the whole process and several tests change its size class,
        // so it is put back here; otherwise the next test would measure with the last phone's
        // dimensions.
        platform::ui::Screen::mainScreen().reset();
        QVEntriesTest::TearDown();
    }
    // This hands out the main frame's own home screen, the same one on repeated calls, laid out
    // first so that frames and constraint constants have values when a test reads them.
    std::shared_ptr<QVHomeViewController> home() {
        auto screen = main_->homeViewController();
        screen->view()->layoutIfNeeded();
        return screen;
    }
    // A drag from one offset released at another, without deceleration; the table's offset
    // afterwards (the sentinel when nothing glided).
    static constexpr double kUntouched = 9999;
    // A separate scroll view plays the finger, so the drag's offsets reach the handlers as
    // arguments while the real table holds the sentinel. A glide writes its target into the
    // table's offset at once, which is why the result can be read without settling; 9999 coming
    // back means no glide was started.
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
    // Rows come in pairs around the limits. On class 3 a drag from 0 released at 149 returns to
    // the first rest and one at 150 goes on to the second. From the second rest, going back 150
    // still returns there, while 160 reaches the first. Releases at 0 or above the top start no
    // glide, nor does 60 on class 1.
    const Case cases[] = {
        {3, 0, 100, false, 0},  {3, 0, 200, false, 1}, {3, 0, 149, false, 0}, {3, 0, 150, false, 1},
        {3, 0, -10, false, {}}, {3, 0, 0, false, {}},  {3, 0, 160, true, 0},  {3, 0, 100, true, 1},
        {3, 0, 150, true, 1},   {1, 0, 60, false, {}}, {1, 0, 100, false, 0}, {1, 0, 200, false, 1},
        {5, 0, 200, false, 1},  {5, 0, 160, true, 0},
    };
    for (const auto& c : cases) {
        // The size class is set before the controller is made and before the page height and first
        // rest are read, so the layout and the expected offsets belong to the same phone.
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        auto screen = platform::ui::ViewController::make<QVHomeViewController>();
        screen->view()->layoutIfNeeded();
        const double p = QVHomeViewController::visitorPageHeight(screen->isIPhoneX());
        const double t = QVHomeViewController::visitorFirstRest();
        const double second = p + t;
        const double from = c.fromSecondRest ? second : c.from;
        // For rows measured from the second rest, the table's number is a distance back towards
        // the top: 160 means a release at second - 160, and the row's own start value is not used.
        const double at = c.fromSecondRest ? second - c.at : c.at;
        const double got = releaseAt(*screen, from, at);
        SCOPED_TRACE("class " + std::to_string(c.sizeClass) + " from " + std::to_string(from) +
                     " at " + std::to_string(at));
        if (!c.rest) {
            EXPECT_EQ(got, kUntouched);
        } else {
            // The stored 0 or 1 is a choice of rest and not an offset; it is turned into t or p +
            // t here, since both depend on the phone.
            EXPECT_EQ(got, *c.rest == 0 ? t : second);
        }
    }
}

// The same two releases, at 100 and 200, make a visitor's table glide on class 3. With a user
// logged in the sentinel must survive both, so the snapping depends on the account and not on the
// distance dragged.
TEST_F(QVHomeViewControllerTest, LoggedInTableNeverGlides) {
    logIn();
    auto screen = home();
    EXPECT_EQ(releaseAt(*screen, 0, 100), kUntouched);
    EXPECT_EQ(releaseAt(*screen, 0, 200), kUntouched);
    EXPECT_FALSE(screen->isUserDragging()) << "the drag handlers change nothing";
}

// The bar's top constraint is followed through three places: parked near the screen's foot, risen
// once the glide has ended, and shifted by the table's later movement.
TEST_F(QVHomeViewControllerTest, SignInBarRisesOnceThenFollowsTheTable) {
    auto screen = home();
    const double p = QVHomeViewController::visitorPageHeight(screen->isIPhoneX());
    const double h = screen->homeSignInView->frame().size.height;
    const double u = QVHomeViewController::signInBarGap();
    EXPECT_EQ(screen->homeSignInViewTopConstraint->constant(), QVDeviceInfo::screenHeight() - 55)
        << "waiting below the visible area";
    releaseAt(*screen, 0, 200);
    // The offset already holds the glide's target here although the animation has not run, so the
    // next check can show that the bar has not yet risen. The target is written as p, which equals
    // the p + t of the glide test when the first rest is 0.
    EXPECT_EQ(screen->tableView->contentOffset().y, p);
    EXPECT_FALSE(screen->securityShowed());
    settle(1.0);  // the glide ends, then the bar's 0.3 s rise
    EXPECT_TRUE(screen->securityShowed());
    // The bar's height and gap are taken off the page height, so it ends just above the foot of
    // the page. With p = 600, h = 50 and u = 10 the constant would be 540.
    EXPECT_EQ(screen->homeSignInViewTopConstraint->constant(), p - (h + u));

    // Back on the first page the bar moves down with the table; it is never hidden.
    auto finger = platform::ui::View::make<ScrollView>();
    finger->setContentOffset({0, p});
    screen->scrollViewWillBeginDragging(*finger);
    // Moving the table itself, not the finger, is what the bar has to follow. Going from p back to
    // 0 shifts the content down by p, so the constant grows by p as well: 540 becomes 1140 in the
    // same example.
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
    // The limits are a sixth of the view's height and belong to the changed side. For a height of
    // 600 the top turns dark at 100 and is still white at 99; the bottom turns white at -100 and
    // is still dark at -99. The two backgrounds are decided separately, so both colours are
    // checked in every row.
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
    // A right constant of 0 means fully out, and minus half the width means tucked; a button 60
    // wide would rest at -30. The width is read from its constraint so the check holds for
    // whatever size the button has.
    const double half = -screen->homeRedEnvelopeButtonWidthConstraint->constant() / 2;
    auto right = [&] { return screen->homeRedEnvelopeButtonRightConstraint->constant(); };

    // A visitor's tab selection never tucks it.
    screen->setIsShow(true);
    // Waiting 3.5 s passes the 3 s delay that applies to a user, so a tuck wrongly scheduled for a
    // visitor would have shown by now.
    settle(3.5);
    EXPECT_EQ(right(), 0);

    // A user's does, 3 s later.
    logIn();
    screen->setIsShow(true);
    // 2.9 s and then 0.2 s bracket the delay: nothing may move before 3 s, and the tuck must be
    // done by 3.1 s.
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
    // The shared toast counts as shown only while it is in a view and not hidden; otherwise the
    // helper returns an empty string, which the cases use to mean that nothing appeared.
    auto toast = [] {
        auto t = QVToastView::sharedToastView();
        return t->superview() && !t->isHidden() ? t->text() : std::string();
    };
    struct Case {
        QVHomeMgrEventCode code;
        std::any context;
        std::string shown;
    };
    // Codes 1 and 4 show their text. The same code 1 with a number in place of a string shows
    // nothing, so the context's type is checked before use. Code 3 has its own view instead of a
    // toast, and the unknown code 9 is ignored.
    const Case cases[] = {
        {1, std::string("服务繁忙"), "服务繁忙"},
        {4, std::string("您请求的服务暂无响应"), "您请求的服务暂无响应"},
        {1, 42, ""},
        {3, std::string("网络不给力"), ""},
        {9, std::string("其他"), ""},
    };
    for (const auto& c : cases) {
        // Without this the previous case's text would still be up and a case that expects nothing
        // would fail.
        QVToastView::sharedToastView()->hide();
        screen->handleHomeEvent(c.code, c.context);
        EXPECT_EQ(toast(), c.shown) << c.code;
    }
    // A toast and a running refresh are both set up first, because code 2 has to clear the one and
    // end the other.
    screen->handleHomeEvent(1, std::string("x"));
    screen->tableView->refreshHeader()->beginRefreshing();
    screen->handleHomeEvent(2, {});
    EXPECT_EQ(toast(), "");
    EXPECT_FALSE(screen->tableView->refreshHeader()->isRefreshing());

    // Nothing to show: the home says so in itself; rows that come later take that away.
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    // Code 3 was already sent in the loop above and hides this button, so it is shown again;
    // otherwise the check below could pass without this call doing anything.
    screen->homeRedEnvelopeButton->setHidden(false);
    screen->handleHomeEvent(3, std::string("网络不给力"));
    EXPECT_EQ(bad->superview(), screen->view());
    EXPECT_TRUE(screen->homeRedEnvelopeButton->isHidden()) << "no activity under the view";
    ASSERT_FALSE(screen->homeMgr()->itemList()->empty());
    screen->handleHomeEvent(0, {});
    EXPECT_EQ(bad->superview(), nullptr);

    // The guide record is kept and checked.
    auto record = std::make_shared<QVNewUserTransformInfoItem>();
    screen->handleHomeEvent(5, record);
    EXPECT_EQ(screen->transformInfoItem(), record);
    // An empty pointer of the same type is still a valid context: it clears the stored record
    // instead of being ignored as a wrong type.
    screen->handleHomeEvent(5, std::shared_ptr<QVNewUserTransformInfoItem>());
    EXPECT_FALSE(screen->transformInfoItem());
}

TEST_F(QVHomeViewControllerTest, EverySelectionAsksAgainAndLogoutShowsTheVisitorRows) {
    logIn();
    auto screen = home();
    const int before = screen->dataRequestCount();
    // The tab is selected twice without being left in between, and both calls must count as
    // requests; a repeated selection is not skipped.
    screen->setIsShow(true);
    screen->setIsShow(true);
    EXPECT_EQ(screen->dataRequestCount(), before + 2);

    // The account is cleared before the screen is told, so that the update finds a visitor and
    // puts in the built-in rows. The row count is then read both from the manager and through the
    // table's data source, which must agree.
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

    // The order matters: the size class comes first because the window takes its bounds from the
    // screen, and the final layout pass gives the views the frames that the tests measure and
    // touch.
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
    // The window is taken off the screen when the phone goes out of scope, so phones built in a
    // loop do not stay stacked on one another.
    ~Phone() { window->removeFromScreen(); }
    double tabBarTop() const {
        auto bar = main->bottomToolBarView();
        // Converting to a null view gives window coordinates, the same space the other
        // measurements use, so the values can be compared directly.
        return bar->convertRectToView(bar->bounds(), nullptr).minY();
    }
    // What a finger at the middle of the view touches.
    std::shared_ptr<platform::ui::View> touchAt(const platform::ui::View& v) const {
        const auto r = v.convertRectToView(v.bounds(), nullptr);
        // The hit test returns the view that would really receive the touch, which may be
        // something lying over the given one, or null when nothing takes it.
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
    // Step 1 puts the ring on the register button and step 4 on the buy button; step 3 shows
    // neither, so both tap areas must then be hidden.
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
        // The presenter is handed the record directly, so the step shown is the one in the table
        // whatever the failed requests brought.
        home.homePresenter()->showNewUserTransformStatusView(item, nullptr);
        settle(1);
        // The failed first requests' toast is not what this looks at.
        settleNetwork();
        QVToastView::sharedToastView()->hide();
        phone.window->layoutIfNeeded();
        // The two arrays are matched by index, so a tap area and its ring must keep the same
        // position in both.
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
            // Comparing the touched view with the area itself catches anything lying over it, such
            // as the tab bar, which a check of the hidden flag alone would miss.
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
        // The previous round ends logged in, so the account is cleared before the visitor's phone
        // is built.
        QVUserAccount::sharedUserAccount().clearUserAccount();
        {
            // The inner scope removes the visitor's window before the user's phone is made.
            Phone visitor(sizeClass);
            EXPECT_FALSE(visitor.home->homeSignInView->isHidden());
        }
        logIn();
        Phone user(sizeClass);
        auto& home = *user.home;
        EXPECT_TRUE(home.homeSignInView->isHidden()) << "a user opens the app signed in";
        // The account changes first and the screen is told afterwards, here and at the login
        // below, since the bar's visibility is worked out from the account at that moment.
        QVUserAccount::sharedUserAccount().clearUserAccount();
        home.updateHomeViewWhenUserExit();
        EXPECT_FALSE(home.homeSignInView->isHidden()) << "signed out, the bar is back";
        logIn();
        home.handleLoginSuccessNotification(platform::Notification{});
        EXPECT_TRUE(home.homeSignInView->isHidden()) << "signing in takes it away";
    }
}

// The signed-in feed as the phone shows it under the tab bar: the product's rows are not
// covered by the trade panel that sticks to the table's foot, and the panel's award tag
// leans on the buy button, not on the product's line.
TEST_F(QVHomeViewControllerTest, SignedInFeedKeepsEachPartInItsOwnRow) {
    using platform::ui::Rect;
    using platform::ui::View;
    const auto reply = nlohmann::json::parse(R"({
        "control": {"type": 113, "error": 0, "serverTime": 0},
        "data": {
            "announcementInfo": {"announcementDescription": "钱包理财全新升级",
                                 "announcementStatus": 1, "jumpType": 1},
            "operationInfo": {"operationDescription": "加息计划 年化最高再加1%",
                              "linkDescription": "去看看", "jumpType": 2},
            "earningsInfo": {"yesterdayEarnings": "0.00", "totalEarnings": "0.00",
                             "totalAssets": "1234.56", "earningsStatus": 1},
            "demandInfo": {"sevenDayYield": "4.24%",
                           "arriveTimeTitle": "活期产品,今日买入 明日计息",
                           "demandBottomDescription": "1元起投 · 随存随取"},
            "awardImageUrl": "http://127.0.0.1:1/award.png"}})");
    const auto onScreen = [](const View& v) { return v.convertRectToView(v.bounds(), nullptr); };
    const auto inside = [](const Rect& inner, const Rect& outer) {
        // Half a point is allowed for rounding in the layout: in a row ending at 144 a part may
        // reach 144.5 but not 145.
        constexpr double kSlack = 0.5;
        return inner.minY() >= outer.minY() - kSlack && inner.maxY() <= outer.maxY() + kSlack &&
               inner.minX() >= outer.minX() - kSlack && inner.maxX() <= outer.maxX() + kSlack;
    };
    const auto describe = [](const Rect& r) {
        return "(" + std::to_string(r.minX()) + ", " + std::to_string(r.minY()) + ", " +
               std::to_string(r.width()) + " x " + std::to_string(r.height()) + ")";
    };
    logIn();
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE("class " + std::to_string(sizeClass));
        Phone phone(sizeClass);
        auto& home = *phone.home;
        // The reply goes straight into the manager's parser, as a tree and as the same document's
        // text, so the feed is filled without a server.
        home.homeMgr()->handleHomeParser(reply, reply.dump(), false);
        settle(1);
        phone.window->layoutIfNeeded();
        auto& table = *home.tableView;
        auto panel = home.homePresenter()->homeTradeViewController();
        // The trade panel is measured as the section's footer, so the footer has to exist before
        // its rectangle means anything.
        ASSERT_TRUE(table.footerViewForSection(0));
        const Rect panelRect = onScreen(*panel->view());

        std::shared_ptr<QVHomeDetailCell> detail;
        double rowsEnd = 0;
        for (const auto& cell : table.visibleCells()) {
            const Rect row = onScreen(*cell);
            // Rows with no height take no space on the screen and would make every part in them
            // look as if it spilled out.
            if (row.height() <= 0) continue;
            // The lowest bottom edge is kept because the visible cells need not come in order; the
            // panel's buttons are compared with it below.
            rowsEnd = std::max(rowsEnd, row.maxY());
            if (auto d = std::dynamic_pointer_cast<QVHomeDetailCell>(cell)) detail = d;
            for (const auto& part : cell->contentView()->subviews()) {
                if (part->isHidden() || part->bounds().width() <= 0) continue;
                // The yield's box is its font's whole line, taller than the row; the figures
                // stand on a baseline the row places, and the row clips the box.
                if (part->accessibilityIdentifier() == "homeSevenDayYieldLabel") continue;
                EXPECT_TRUE(inside(onScreen(*part), row))
                    << cell->reuseIdentifier() << " #" << part->accessibilityIdentifier() << " "
                    << part->className() << " " << describe(onScreen(*part))
                    << " spills out of its row " << describe(row);
            }
        }
        // The detail row is looked for among the visible cells, and its labels are used further
        // down, so the test stops here if it was not found.
        ASSERT_TRUE(detail);
        // A row running on under the buttons draws its separator through them.
        for (const auto& button : {panel->buyButton, panel->withdrawButton})
            EXPECT_GE(onScreen(*button).minY(), rowsEnd)
                << button->accessibilityIdentifier() << " " << describe(onScreen(*button))
                << " under rows ending at " << rowsEnd;
        for (const std::shared_ptr<View>& part :
             {std::static_pointer_cast<View>(panel->buyButton),
              std::static_pointer_cast<View>(panel->withdrawButton),
              std::static_pointer_cast<View>(panel->bottomDescriptionLabel)}) {
            const Rect r = onScreen(*part);
            EXPECT_TRUE(inside(r, panelRect)) << part->accessibilityIdentifier() << describe(r);
            // Fitting inside the panel is not enough, as the panel itself may reach under the tab
            // bar; the buttons and the description must also end above it.
            EXPECT_LE(r.maxY(), phone.tabBarTop())
                << part->accessibilityIdentifier() << describe(r) << describe(panelRect);
        }
        // A hidden tag would pass the overlap checks without proving anything, so it must be
        // showing first.
        ASSERT_FALSE(panel->experienceGlodImageView->isHidden());
        const Rect tag = onScreen(*panel->experienceGlodImageView);
        for (const auto& words : {detail->detailLeftLabel, detail->detailRightLabel})
            EXPECT_FALSE(tag.intersects(onScreen(*words)))
                << "the award tag " << describe(tag) << " lies on \"" << words->text() << "\" "
                << describe(onScreen(*words));
    }
}

}  // namespace
