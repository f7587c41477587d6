// The home screen's new-user guide: the rule table over the saved step per user, the
// 12-hour timing and the 15 s close on the manual clock, the hold on the pop-up layers, and
// where the buttons lead.

#include <gtest/gtest.h>

#include <any>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVRadarView/QVRadarView.h"
#include "QVBaseUI/QVWebView/QVWebViewModel.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/Presenter/QVHomePresenter.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/Services.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

using platform::RunLoop;

// The shell as the guide sees it: the layer queue's holds and checks, the login screen,
// and the screens opened by name.
struct GuideShellRoutes : QVAppRoutes {
    std::vector<bool> holds;
    int layerChecks = 0;
    bool screenHold = false;
    std::vector<std::string> opened;
    void setIsPreventedNewUserTransformShow(bool value) override { holds.push_back(value); }
    void checkShowLayerInfo() override { ++layerChecks; }
    bool isPreventedBirthdayLayerShow() override { return screenHold; }
    void handlePresentUserLoginViewControllerWithLoginTypeEvent(long type) override {
        opened.push_back("login " + std::to_string(type));
    }
};

class QVHomeNewUserGuideTest : public QVCoreTest {
  protected:
    std::shared_ptr<GuideShellRoutes> routes_ = std::make_shared<GuideShellRoutes>();
    std::shared_ptr<QVHomeViewController> home_;
    // The steps the presenter was asked to draw.
    std::vector<std::int64_t> drawn_;

    void SetUp() override {
        QVCoreTest::SetUp();
        platform::HttpClient::setOffline(true);
        QVAppRoutes::install(routes_);
        auto routes = routes_;
        QVAppRoutes::registerScreen("QVBindCardViewController", [routes](const std::any& p) {
            const auto* type = std::any_cast<QVBindBankcardType>(&p);
            routes->opened.push_back("bindCard " +
                                     (type ? std::to_string(*type) : std::string("?")));
            return platform::ui::ViewController::make<platform::ui::ViewController>();
        });
        QVAppRoutes::registerScreen("QVWKWebViewController", [routes](const std::any& p) {
            const auto* model = std::any_cast<std::shared_ptr<QVWebViewModel>>(&p);
            routes->opened.push_back("web " + (model ? (*model)->requestUrl : std::string()));
            return platform::ui::ViewController::make<platform::ui::ViewController>();
        });
        platform::services::Services::shared().appAnalytics().sessionStarted("app", "channel");
        home_ = platform::ui::ViewController::make<QVHomeViewController>();
        home_->view();
        handOverGuideViews();
    }
    void TearDown() override {
        home_.reset();
        QVAppRoutes::reset();
        platform::HttpClient::setOffline(false);
        QVCoreTest::TearDown();
    }

    // The presenter draws on the screen's overlay views (the screen hands them over when
    // its view loads; done here too so the guide's steps can be followed on their own).
    void handOverGuideViews() {
        auto& p = *home_->homePresenter();
        auto& h = *home_;
        p.setTransformBgView(h.transformBgView);
        p.setTransformTipLabel(h.transformTipLabel);
        p.setTransformBubbleButton(h.transformBubbleButton);
        p.setTransformBubbleImageView(h.transformBubbleImageView);
        p.setTransFormFigureImageView(h.transFormFigureImageView);
        p.setRegisterTipView(h.registerTipView);
        p.setRegisterTipButton(h.registerTipButton);
        p.setBuyTipView(h.buyTipView);
        p.setBuyTipButton(h.buyTipButton);
        p.setExperienceGoldTipView(h.experienceGoldTipView);
        p.setExperienceGoldAnimationView(h.experienceGoldAnimationView);
        p.setTransformMoneyLeftImageView(h.transformMoneyLeftImageView);
        p.setTransformMoneyMiddleImageView(h.transformMoneyMiddleImageView);
        p.setTransformMoneyRightImageView(h.transformMoneyRightImageView);
    }

    static void logIn(const std::string& userId) {
        QVUserAccount::sharedUserAccount().saveUserAccount(userId, "token-" + userId,
                                                           "13800000000");
    }
    static void saveStep(const std::string& userId, int step, double secondsAgo) {
        QVBaseLibCommon::saveStateValue(userId + std::to_string(step),
                                        userId + "KQVNewUserTransformStatusKey");
        QVBaseLibCommon::saveStateValue(RunLoop::main().now() - secondsAgo,
                                        userId + "KQVNewUserTransformTimeRecordKey");
    }
    static std::string savedStep(const std::string& userId) {
        auto value = QVBaseLibCommon::stateObjectForKey(userId + "KQVNewUserTransformStatusKey");
        return value && value->is_string() ? value->get<std::string>() : std::string("-");
    }
    static std::shared_ptr<QVNewUserTransformInfoItem> record(std::int64_t stage) {
        auto item = std::make_shared<QVNewUserTransformInfoItem>();
        item->status = stage;
        item->demandStatus = 1;
        item->linkedUrl = "https://m.qvwealth.test/guide";
        item->statusDescriptionArray = {"<p>体验金</p>", "<p>收益</p>", "<p>绑卡</p>",
                                        "<p>绑卡</p>",   "<p>活动</p>", "<p>买入</p>",
                                        "<p>回顾</p>"};
        return item;
    }
    // A reply from the network: the record is kept, then the pre-check.
    void arrive(std::shared_ptr<QVNewUserTransformInfoItem> item) {
        home_->setTransformInfoItem(item);
        home_->handleCheckAppOtherLPopLayerEvent(item);
    }
    bool overlayUp() const { return !home_->transformBgView->isHidden(); }
    // The step on screen, or 0; its text fades in within 0.5 s.
    std::int64_t shown() const { return overlayUp() ? home_->showType() : 0; }
    static void advance(double seconds) { RunLoop::main().advance(seconds); }
    static std::vector<std::string> analytics() {
        return platform::services::Services::shared().appAnalytics().acceptedEventIds();
    }
};

TEST_F(QVHomeNewUserGuideTest, RuleTableOverStageSavedStepAndTwelveHours) {
    constexpr double kHour = 3600;
    struct Case {
        std::int64_t stage;
        int saved;  // 0: nothing saved
        double age;
        std::int64_t expected;
    };
    const Case cases[] = {
        {1, 0, 0, 2},          {1, 2, 12 * kHour, 3}, {1, 2, 12 * kHour + 1, 0},
        {1, 3, 20 * kHour, 4}, {2, 0, 0, 4},          {1, 4, 12 * kHour + 1, 5},
        {1, 4, 11 * kHour, 0}, {1, 5, 30 * kHour, 0}, {3, 4, 1, 6},
        {3, 5, 12 * kHour, 6}, {3, 4, 13 * kHour, 7}, {3, 5, 13 * kHour, 7},
        {3, 6, 13 * kHour, 7}, {3, 6, 1, 0},          {3, 0, 0, 0},
        {4, 0, 0, 7},          {4, 7, 1, 0},          {5, 6, 1, 8},
        {5, 7, 30 * kHour, 8}, {5, 8, 1, 0},          {6, 0, 0, 0},
    };
    int user = 100;
    for (const auto& c : cases) {
        const std::string id = std::to_string(user++);
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " step " + std::to_string(c.saved) +
                     " age " + std::to_string(c.age));
        logIn(id);
        if (c.saved) saveStep(id, c.saved, c.age);
        const int checksBefore = routes_->layerChecks;
        arrive(record(c.stage));
        EXPECT_EQ(shown(), c.expected);
        // Due: the layers are held; nothing due: they may go on.
        EXPECT_EQ(routes_->layerChecks - checksBefore, c.expected ? 0 : 1);
        if (c.expected) {
            EXPECT_EQ(routes_->holds.back(), true);
            home_->updateHomeViewWhenUserExit();
        }
    }
}

TEST_F(QVHomeNewUserGuideTest, VisitorSeesTheFirstStepOncePerInstallation) {
    arrive(nullptr);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(routes_->holds, (std::vector<bool>{true}));
    EXPECT_TRUE(QVBaseLibCommon::stateBoolForKey("KQVNewUserTransformFirstStepKey"));
    EXPECT_EQ(analytics(), (std::vector<std::string>{"homepage02018"}));

    // The bubble of step 1 is the register tip: registration, the layers let go unchecked.
    advance(0.5);
    home_->handleTransformBubbleButtonClickEvent(nullptr);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(routes_->holds, (std::vector<bool>{true, false}));
    EXPECT_EQ(routes_->opened, (std::vector<std::string>{"login 3"}));
    advance(20);
    EXPECT_EQ(routes_->layerChecks, 0);

    // No second time for a visitor, nor for a user without a guide record.
    arrive(nullptr);
    logIn("7");
    arrive(nullptr);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(routes_->layerChecks, 2);
}

// A visitor who logs in elsewhere (the account tab, a web page) while step 1 is up: the step
// closes at the login, so the user's own step comes with the user's reply.
TEST_F(QVHomeNewUserGuideTest, ALoginClosesTheVisitorsFirstStep) {
    arrive(nullptr);
    ASSERT_EQ(shown(), 1);
    advance(0.5);
    logIn("42");
    platform::NotificationCenter::defaultCenter().postNotificationName(KQVLoginSuccessNotification);
    EXPECT_EQ(shown(), 0);
    EXPECT_FALSE(home_->isShowNewUserView());
    EXPECT_EQ(routes_->holds, (std::vector<bool>{true, false}));
    arrive(record(1));
    EXPECT_EQ(shown(), 2);
    // The visitor's timed close is gone with it: step 2 keeps its own 15 s.
    advance(10);
    EXPECT_EQ(shown(), 2);
}

TEST_F(QVHomeNewUserGuideTest, StageOneGoesFromTwoToFourOnTheClock) {
    logIn("42");
    arrive(record(1));
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(savedStep("42"), "-");  // step 2 counts when it closes
    EXPECT_TRUE(home_->experienceGoldTipView->animationLayer());

    // The 15 s count from the end of the 0.5 s fade-in.
    advance(15.4);
    EXPECT_EQ(savedStep("42"), "-");
    advance(0.1);
    EXPECT_EQ(savedStep("42"), "422");
    EXPECT_TRUE(home_->experienceGoldTipView->isHidden());
    EXPECT_FALSE(home_->experienceGoldAnimationView->isHidden());
    EXPECT_FALSE(home_->transformMoneyMiddleImageView->layer().animationKeys().empty());
    EXPECT_FALSE(home_->transformBubbleButton->isEnabled());
    EXPECT_EQ(routes_->holds, (std::vector<bool>{true}));

    // Two seconds of coins, then step 3 at once (step 2 saved a moment ago).
    advance(1.9);
    EXPECT_EQ(home_->showType(), 2);
    advance(0.1);
    EXPECT_TRUE(home_->transformMoneyMiddleImageView->layer().animationKeys().empty());
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(savedStep("42"), "423");

    // A tap on the overlay closes step 3 and step 4 follows at once, with no layer check.
    advance(0.5);
    home_->handleNewUserTransformStatusChangeEvent();
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(savedStep("42"), "424");
    EXPECT_TRUE(home_->buyTipButton->isEnabled());

    // Step 4 times out: the layers go free and are asked for their next one 0.2 s later.
    advance(15.5);
    EXPECT_EQ(shown(), 0);
    EXPECT_FALSE(home_->isShowNewUserView());
    EXPECT_EQ(routes_->holds.back(), false);
    EXPECT_EQ(routes_->layerChecks, 0);
    advance(0.2);
    EXPECT_EQ(routes_->layerChecks, 1);
    EXPECT_EQ(analytics(),
              (std::vector<std::string>{"homepage01026", "homepage01028", "homepage01030"}));

    // Within 12 h nothing more for stage 1; after them step 5, once.
    arrive(record(1));
    EXPECT_EQ(shown(), 0);
    advance(12 * 3600);
    arrive(record(1));
    EXPECT_EQ(shown(), 5);
    home_->updateHomeViewWhenUserExit();
    logIn("42");
    advance(13 * 3600);
    arrive(record(1));
    EXPECT_EQ(shown(), 0);
}

TEST_F(QVHomeNewUserGuideTest, AScreenInFrontDefersTheStepButKeepsTheLayersHeld) {
    logIn("46");
    routes_->screenHold = true;
    arrive(record(2));
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(routes_->holds, (std::vector<bool>{true}));
    EXPECT_EQ(routes_->layerChecks, 0);
    EXPECT_EQ(savedStep("46"), "-");

    // The lock screen goes and posts the check notification.
    routes_->screenHold = false;
    platform::NotificationCenter::defaultCenter().postNotificationName(
        "KQVNewUserTransformStatusCheckNotification");
    EXPECT_EQ(shown(), 4);
    // A reply with a step due while one is up holds again and draws nothing new.
    arrive(record(3));
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(routes_->holds, (std::vector<bool>{true, true}));
    EXPECT_EQ(analytics().size(), 1u);
}

TEST_F(QVHomeNewUserGuideTest, AHoldWithoutAStepToComeIsLetGo) {
    // A visitor's first step is due while a screen is in front, then the user logs in: the
    // user's reply has no step, so the layers are let go again and asked for their next one.
    routes_->screenHold = true;
    arrive(nullptr);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(routes_->holds, (std::vector<bool>{true}));
    routes_->screenHold = false;
    logIn("48");
    arrive(nullptr);
    EXPECT_EQ(routes_->holds, (std::vector<bool>{true, false}));
    EXPECT_EQ(routes_->layerChecks, 1);
}

TEST_F(QVHomeNewUserGuideTest, ButtonsLeadWhereTheStepSays) {
    struct Case {
        std::int64_t stage;
        int saved;
        bool bubble;
        std::int64_t step;
        std::vector<std::string> opened;
        const char* event;
    };
    const Case cases[] = {
        {2, 0, false, 4, {"bindCard 1000"}, "homepage01029"},
        {2, 0, true, 4, {"bindCard 1000"}, "homepage01029"},
        {3, 4, true, 6, {"web https://m.qvwealth.test/guide"}, "homepage01033"},
        {3, 4, false, 6, {}, nullptr},
        {5, 7, true, 8, {"web https://m.qvwealth.test/guide"}, "homepage01037"},
    };
    int user = 200;
    for (const auto& c : cases) {
        const std::string id = std::to_string(user++);
        SCOPED_TRACE("stage " + std::to_string(c.stage) + (c.bubble ? " bubble" : " buy tip"));
        logIn(id);
        if (c.saved) saveStep(id, c.saved, 0);
        routes_->opened.clear();
        arrive(record(c.stage));
        ASSERT_EQ(shown(), c.step);
        advance(0.5);
        const auto before = analytics().size();
        if (c.bubble) {
            home_->handleTransformBubbleButtonClickEvent(nullptr);
        } else {
            home_->handleTransformBuyTipButtonClickEvent(nullptr);
        }
        EXPECT_EQ(shown(), 0);
        EXPECT_EQ(routes_->opened, c.opened);
        const auto events = analytics();
        ASSERT_EQ(events.size(), before + (c.event ? 1 : 0));
        if (c.event) {
            EXPECT_EQ(events.back(), c.event);
        }
        // The timed close was cancelled with the tap.
        const int checks = routes_->layerChecks;
        advance(20);
        EXPECT_EQ(routes_->layerChecks, checks + 1);
    }
}

}  // namespace
