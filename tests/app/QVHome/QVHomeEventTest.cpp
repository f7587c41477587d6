// The home tab's navigation: which screen each operation pushes (and with what), what opens
// nothing, the web pages it hands to the web container, the tab change, the withdrawal
// check's answers, and the restricted-purchase bar's close.

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>

#include "QVBaseUI/QVToastView.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVHome/Controller/QVHomeEvent.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

// A screen registered under a name the app opens but this test does not build, keeping
// what it was made with.
class QVHomeNamedStandIn : public QVBaseViewController {
  public:
    std::string name;
    // Kept as the untyped value the route was given. A test reads it with the pointer form of
    // any_cast, which yields null for a different parameter type instead of throwing.
    std::any params;
};

// Holds one QVHomeEvent with a payment manager and a logged-in user. A test calls a handler, lets
// the loop settle and then reads the navigation stack, so it checks the screen that was pushed and
// not the calls made on the way.
class QVHomeEventTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        // The lambda below copies the pointer, not the text. That holds after the loop ends
        // because the names are string literals, which live as long as the program.
        for (const char* name :
             {"QVAnnouncementsViewController", "QVSevenDaysPlanDetailViewController",
              "QVSalaryPlanAlreadySettingViewController", "QVSalaryPlanSettingViewController",
              "QVHomeTotalEarningsViewController", "QVAddRateInfoViewController"}) {
            QVAppRoutes::registerScreen(name, [name](const std::any& params) {
                auto screen = platform::ui::ViewController::make<QVHomeNamedStandIn>();
                screen->name = name;
                screen->params = params;
                return screen;
            });
        }
        event_ = std::make_shared<QVHomeEvent>();
        event_->setPaymentMgr(std::make_shared<QVPaymentMgr>());
        logIn();
    }
    void TearDown() override {
        // The event object is released before the base fixture takes down the environment it was
        // used in.
        event_.reset();
        QVEntriesTest::TearDown();
    }
    // What is on top of the root stack: a stand-in's name, the web page's address, or the
    // screen's class; "" when nothing was pushed.
    std::string opened() {
        settle();
        if (root_->viewControllers().size() < 2) return "";
        auto screen = top();
        if (auto standIn = std::dynamic_pointer_cast<QVHomeNamedStandIn>(screen))
            return standIn->name;
        if (auto web = std::dynamic_pointer_cast<QVRecordingWebScreen>(screen))
            return "web:" + web->url;
        return screen->className();
    }
    // Pops without animation and settles, so the next case starts from a stack of one. A screen
    // left behind would make a following case that expects "" report the previous case's page.
    void backToRoot() {
        root_->popToRootViewControllerAnimated(false);
        settle();
    }

    std::shared_ptr<QVHomeEvent> event_;
};

TEST_F(QVHomeEventTest, EachOperationOpensItsScreen) {
    auto earnings = std::make_shared<QVHomeEarningsItem>();
    earnings->yesterdayEarningsLinkUrl = "https://h5/yesterday";
    earnings->totalAssetsLinkUrl = "https://h5/assets";
    earnings->earningsStatus = 1;
    // A copy that differs in the status alone, so when it opens nothing the cause is status 2 and
    // not a missing link.
    auto earningsNotReady = std::make_shared<QVHomeEarningsItem>(*earnings);
    earningsNotReady->earningsStatus = 2;
    // The first argument picks the destination and the second is the link. The table shows that
    // jump 1 opens the link, or nothing when it is empty, while 2, 3 and 4 open app screens with
    // an empty link.
    auto addRate = [](std::uint64_t jump, std::string link) {
        auto item = std::make_shared<QVHomeAddRateItem>();
        item->jumpStatus = jump;
        item->operationLinkUrl = std::move(link);
        return item;
    };
    // The table passes main as 0 and varies the second value, which is the one the second-button
    // handler goes by: 1 opens the already-set plan page and 2 the setting page.
    auto plan = [](std::int64_t main, std::int64_t second) {
        auto item = std::make_shared<QVHomePlanLayerItem>();
        item->mainButtonJumpType = main;
        item->secondButtonJumpType = second;
        item->planId = "p1";
        item->detailId = "d1";
        return item;
    };
    struct Case {
        const char* name;
        std::function<void(QVHomeEvent&)> act;
        std::string expected;
    };
    // The first argument of handleHomeEarningsEvent selects the part tapped, and the record must
    // be of the type that part expects. For example, 3 with addRate(4, "") opens the seven-days
    // page, but 3 with the earnings record opens nothing. Part 2 opens its page even with a null
    // record. The lambdas that capture by reference use the locals above, so they must run inside
    // this test.
    const Case cases[] = {
        {"view detail", [](QVHomeEvent& e) { e.handleViewDetailEvent(); },
         "QVCurrentBabyViewController"},
        {"banner link", [](QVHomeEvent& e) { e.handleBannerEvent("https://h5/b", 0); },
         "web:https://h5/b"},
        {"banner type 2", [](QVHomeEvent& e) { e.handleBannerEvent("https://h5/b", 2); }, ""},
        {"web page", [](QVHomeEvent& e) { e.handleOpenWebViewEvent("https://h5/w"); },
         "web:https://h5/w"},
        {"security tile", [](QVHomeEvent& e) { e.handleHomeSecurityEvent("https://h5/s"); },
         "web:https://h5/s"},
        {"yesterday's earnings", [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(0, earnings); },
         "web:https://h5/yesterday"},
        {"yesterday's earnings not ready",
         [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(0, earningsNotReady); }, ""},
        {"yesterday's earnings, wrong record",
         [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(0, addRate(1, "x")); }, ""},
        {"total assets", [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(1, earnings); },
         "web:https://h5/assets"},
        {"total earnings", [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(2, nullptr); },
         "QVHomeTotalEarningsViewController"},
        {"operation link",
         [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(3, addRate(1, "https://h5/op")); },
         "web:https://h5/op"},
        {"operation without link",
         [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(3, addRate(1, "")); }, ""},
        {"operation add-rate",
         [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(3, addRate(2, "")); },
         "QVAddRateInfoViewController"},
        {"operation current product",
         [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(3, addRate(3, "")); },
         "QVCurrentBabyViewController"},
        {"operation seven days",
         [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(3, addRate(4, "")); },
         "QVSevenDaysPlanDetailViewController"},
        {"operation, wrong record", [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(3, earnings); },
         ""},
        {"eye toggle", [&](QVHomeEvent& e) { e.handleHomeEarningsEvent(4, earnings); }, ""},
        {"announcements", [](QVHomeEvent& e) { e.handleOpenAnnouncementListEvent(); },
         "QVAnnouncementsViewController"},
        {"plan layer second 1",
         [&](QVHomeEvent& e) { e.handleHomePlanLayerSecondButtonEvent(plan(0, 1)); },
         "QVSalaryPlanAlreadySettingViewController"},
        {"plan layer second 2",
         [&](QVHomeEvent& e) { e.handleHomePlanLayerSecondButtonEvent(plan(0, 2)); },
         "QVSalaryPlanSettingViewController"},
        {"plan layer, wrong record",
         [&](QVHomeEvent& e) { e.handleHomePlanLayerSecondButtonEvent(earnings); }, ""},
        {"add-rate page", [](QVHomeEvent& e) { e.handleHomeAnnouncementJumpAddRateEvent(); },
         "QVAddRateInfoViewController"},
        {"withdrawal status 2",
         [](QVHomeEvent& e) { e.handleHomeWithdrawalUserStatusEvent(2, {}); },
         "QVWithdrawalsViewController"},
        {"withdrawal status 4",
         [](QVHomeEvent& e) { e.handleHomeWithdrawalUserStatusEvent(4, {}); },
         "QVMyBankCardsViewController"},
        {"withdrawal status 1",
         [](QVHomeEvent& e) { e.handleHomeWithdrawalUserStatusEvent(1, {}); },
         "QVBindCardStatusViewController"},
        {"withdrawal status 8",
         [](QVHomeEvent& e) { e.handleHomeWithdrawalUserStatusEvent(8, {}); }, ""},
    };
    // The cases share one event object and one stack, so the order is act, read, return to root.
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case name
    // tells which one failed.
    for (const auto& c : cases) {
        c.act(*event_);
        EXPECT_EQ(opened(), c.expected) << c.name;
        backToRoot();
    }
}

TEST_F(QVHomeEventTest, BindingPagesGetTheirCodes) {
    struct Case {
        const char* name;
        std::function<void(QVHomeEvent&)> act;
        QVBindBankcardType type;
    };
    // The code tells the binding page which flow it was opened from. The guide passes 1000 for
    // argument 1 and 0 for argument 2, while withdrawal statuses 0 and 3 both lead to 1001.
    const Case cases[] = {
        {"guide, buy", [](QVHomeEvent& e) { e.handleBindCardEvent(1); }, 1000},
        {"guide, other", [](QVHomeEvent& e) { e.handleBindCardEvent(2); }, 0},
        {"withdrawal 0", [](QVHomeEvent& e) { e.handleHomeWithdrawalUserStatusEvent(0, {}); },
         1001},
        {"withdrawal 3", [](QVHomeEvent& e) { e.handleHomeWithdrawalUserStatusEvent(3, {}); },
         1001},
    };
    for (const auto& c : cases) {
        c.act(*event_);
        settle();
        // The cast fails if another screen is on top. ASSERT stops the test there, because the
        // next line dereferences the result.
        auto bind = topAs<QVBindCardViewController>();
        ASSERT_TRUE(bind) << c.name;
        EXPECT_EQ(bind->bindBankcardType(), c.type) << c.name;
        backToRoot();
    }
}

TEST_F(QVHomeEventTest, SalaryPlanPagesGetThePlan) {
    auto item = std::make_shared<QVHomePlanLayerItem>();
    // The two ids differ so that swapping them on the way to the page would show up in the checks
    // below.
    item->planId = "p7";
    item->detailId = "d7";
    item->secondButtonJumpType = 1;
    event_->handleHomePlanLayerSecondButtonEvent(item);
    settle();
    auto page = topAs<QVHomeNamedStandIn>();
    ASSERT_TRUE(page);
    // Null here means that the page was opened with some other parameter type, which the route
    // itself would not reveal.
    auto params = std::any_cast<QVSalaryPlanAlreadySettingParams>(&page->params);
    ASSERT_TRUE(params);
    EXPECT_EQ(params->salaryPlanId, "p7");
    EXPECT_EQ(params->detailPlanId, "d7");
    backToRoot();

    item->secondButtonJumpType = 2;
    event_->handleHomePlanLayerSecondButtonEvent(item);
    settle();
    page = topAs<QVHomeNamedStandIn>();
    ASSERT_TRUE(page);
    // The same record now leads to a page with a different parameter type, which gets the plan id
    // and a setting type of 1.
    auto setting = std::any_cast<QVSalaryPlanSettingParams>(&page->params);
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->planId, "p7");
    EXPECT_EQ(setting->salaryPlanSettingType, 1);
}

TEST_F(QVHomeEventTest, DiscoveryTabToastsAndTheClosedBar) {
    // This operation switches the tab instead of pushing a screen, so the result is read from the
    // main controller.
    event_->handleHomeAnnouncementJumpDiscoveryEvent();
    EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeDiscovery);

    // Status 6 shows the message it is given, and status 7 without a message falls back to a fixed
    // text. The toast view is shared, so the second check also proves that the earlier text was
    // replaced.
    event_->handleHomeWithdrawalUserStatusEvent(6, std::string("请先完成实名认证"));
    EXPECT_EQ(QVToastView::sharedToastView()->text(), "请先完成实名认证");
    event_->handleHomeWithdrawalUserStatusEvent(7, std::nullopt);
    EXPECT_EQ(QVToastView::sharedToastView()->text(), "您请求的服务暂无响应");
    EXPECT_EQ(opened(), "") << "6 and 7 open no page";

    // The bar is attached in two ways, as a child controller and as a subview. Closing has to undo
    // both: a leftover view would stay on the screen, and a leftover child would keep the
    // controller alive.
    auto bar = platform::ui::ViewController::make<QVBaseViewController>();
    main_->addChildViewController(bar);
    main_->view()->addSubview(bar->view());
    event_->handleCloseHomeRestrictionBuyViewControllerEvent(bar);
    EXPECT_FALSE(bar->view()->superview());
    EXPECT_FALSE(bar->parentViewController());
}

}  // namespace
