// The dream plan detail page: the cards and header per plan state, the percentage count-up on
// the manual clock, the navigation stack's clean-up and the back action, a saving plan loaded
// from qv-server, and goldens of a saving and a finished plan.

#include <gtest/gtest.h>

#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVDreamPlan/Controller/QVDreamPlanAssetsViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVDreamPlan/Controller/QVPhotosBrowserController/QVPhotosBrowserViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanDetailRequests.h"
#include "QVDreamPlan/View/QVDreamPlanDetailCells.h"
#include "QVDreamPlan/View/QVDreamPlanProgressViews.h"
#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "server/Ledger.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;
using Kind = QVDreamPlanDetailRowKind;

json planReply(int status, double progress = 0.5) {
    return {{"currentAssert", "3000.00"},
            {"goalMoney", "10000.00"},
            {"savedMoney", "5000.00"},
            {"dreamPlanProgress", progress},
            {"dreamStatus", status},
            {"dreamPlanTitle", "环游世界"},
            {"goalDate", "梦想实现日期：2027-06-30"},
            {"dreamPlanTips", "坚持攒钱，梦想越来越近"},
            {"dreamPlanPeriod", "历时200天"},
            {"dreamPlanCreateTime", "2026-05-01"},
            {"dreamPlanStopTime", "2026-11-17"},
            {"finishStartDescription", "梦想起航，开始攒钱"},
            {"finishEndDescription", "梦想达成##恭喜你，梦想成真！"},
            {"dreamPlanStopDescription", "计划终止后，已攒金额已转入您的余额。"},
            {"dreamPlanSavingCount", 1},
            {"autoTurnInInfo", {{"autoTurnInType", 0}, {"manualTurnInType", 0}}}};
}

class QVDreamDetailPageTest : public QVPaymentTest {
  protected:
    std::shared_ptr<QVDreamPlanDetailViewController> page(long listType = 1,
                                                          std::string id = "dp1") {
        auto p = ViewController::make<QVDreamPlanDetailViewController>();
        p->setDreamPlanId(std::move(id));
        p->setDreamPlanAssetsDetailListType(listType);
        return p;
    }
    // A reply handed to the page as if it had come (no user: the page sends nothing).
    static void apply(QVDreamPlanDetailViewController& p, const json& reply) {
        auto parser = std::make_shared<QVDreamPlanDetailParser>();
        parser->setDataDictionary(reply);
        p.handleDreamPlanDetailDataEvent(parser);
        p.tableView()->layoutIfNeeded();
    }
    template <class T>
    std::shared_ptr<T> cellAt(QVDreamPlanDetailViewController& p, long row) {
        return std::dynamic_pointer_cast<T>(
            p.tableView()->cellForRowAtIndexPath(platform::ui::IndexPath::indexPathForRow(row, 0)));
    }
    std::vector<std::shared_ptr<ViewController>> stack() const { return root_->viewControllers(); }
    // A saving plan "买相机" of 8,000.00, 2,000.00 saved, with 1,234.56 current.
    void seedCameraPlan() {
        seedPlans(json::array({{{"id", "dp1"},
                                {"title", "买相机"},
                                {"goal", "8000.00"},
                                {"saved", "2000.00"},
                                {"goalDate", "2027-03-01"}}}),
                  123456);
    }
    void seedPlans(const json& plans, std::int64_t demandFen) {
        std::string error;
        ASSERT_TRUE(server_->core().seedAccount(session_.userId, {{"dreamPlans", plans}}, &error))
            << error;
        ASSERT_TRUE(qvserver::applyAccountMoney(server_->store(), server_->ledger(),
                                                session_.userId, {{"demandFen", demandFen}},
                                                &error))
            << error;
    }
};

// Which cards, bar item and header texts each plan state shows.
TEST_F(QVDreamDetailPageTest, CardsAndHeaderFollowThePlanState) {
    struct Case {
        int status;
        int showOperation;
        std::vector<Kind> rows;
        bool menu;
        const char* endTitle;  // nullptr: hidden
    };
    const std::vector<Case> cases{
        {1,
         1,
         {Kind::Operation, Kind::SavingMoney, Kind::SavingMoneyTips, Kind::Accelerate},
         true,
         nullptr},
        {1, 0, {Kind::SavingMoney, Kind::SavingMoneyTips, Kind::Accelerate}, true, nullptr},
        {2, 0, {Kind::Finished}, false, KQVDreamPlanFinishedTitle},
        {3, 0, {Kind::Stop}, false, KQVDreamPlanStoppedTitle},
        {4, 1, {Kind::Operation, Kind::Stop}, false, KQVDreamPlanStoppedTitle},
        {0, 0, {}, true, nullptr},
        {7, 0, {}, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << " banner " << c.showOperation);
        auto p = push(page());
        json reply = planReply(c.status);
        reply["showOperationStatus"] = c.showOperation;
        apply(*p, reply);
        EXPECT_EQ(p->rowKinds(), c.rows);
        EXPECT_EQ(p->tableView()->numberOfRowsInSection(0), static_cast<long>(c.rows.size()));
        EXPECT_EQ(p->navigationBar()->isRightBarItemShow(), c.menu);
        ASSERT_TRUE(p->changeBGButton());
        EXPECT_EQ(p->changeBGButton()->isHidden(), c.status != 1);
        EXPECT_EQ(p->subTitleLabel()->text(), "环游世界");
        if (c.endTitle) {
            EXPECT_FALSE(p->finishedStopTitleLabel()->isHidden());
            EXPECT_EQ(p->finishedStopTitleLabel()->text(), c.endTitle);
            EXPECT_EQ(p->keepingDaysLabel()->text(), "历时200天");
            EXPECT_TRUE(p->surplusMoneyLabel()->isHidden());
        } else if (c.status == 1) {
            EXPECT_TRUE(p->finishedStopTitleLabel()->isHidden());
            EXPECT_EQ(p->surplusMoneyLabel()->text(), "还需: 5,000.00元");
            EXPECT_EQ(p->progressView()->dotImageName(), KQVDreamPlanLightGoldImageName);
            EXPECT_TRUE(p->progressView()->isDotScaling());
        }
        if (c.status == 3 || c.status == 4) {
            EXPECT_EQ(p->progressView()->dotImageName(), KQVDreamPlanGrayGoldImageName);
            EXPECT_FALSE(p->progressView()->isDotScaling());
            auto stop = cellAt<QVDreamPlanDetailStopCell>(*p, static_cast<long>(c.rows.size()) - 1);
            ASSERT_TRUE(stop);
            EXPECT_EQ(stop->savedLabel()->text(), "已攒金额: 5,000.00元");
        }
        if (c.status == 2) {
            auto finished = cellAt<QVDreamPlanDetailFinishedCell>(*p, 0);
            ASSERT_TRUE(finished);
            EXPECT_EQ(finished->stopTitleLabel()->text(), "梦想达成");
            EXPECT_EQ(finished->stopSubTitleLabel()->text(), "恭喜你，梦想成真！");
        }
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The saving cards: the save-in card's buttons follow the turn-in record; the chosen amount
// starts at 100, or 0 when less than 100 is missing.
TEST_F(QVDreamDetailPageTest, SavingCardsStartFromTheReply) {
    auto p = push(page());
    json reply = planReply(1);
    reply["autoTurnInInfo"] = {{"autoTurnInType", 1}, {"manualTurnInType", 1}};
    apply(*p, reply);
    auto accelerate = cellAt<QVDreamPlanDetailAccelerateCell>(*p, 2);
    ASSERT_TRUE(accelerate);
    EXPECT_EQ(accelerate->savedMoneyLabel()->text(), "累计已攒入5,000.00元");
    EXPECT_EQ(accelerate->autoButton()->titleForState(0).value_or(""),
              KQVDreamPlanAutoTurnInViewTitle);
    EXPECT_EQ(accelerate->manualButton()->titleForState(0).value_or(""),
              KQVDreamPlanManualAccelerateTitle);
    EXPECT_EQ(p->savingMoney(), "100.00");
    EXPECT_TRUE(accelerate->manualButton()->isEnabled());

    // The slider starts at 100, or at 0 when less than 100 is missing (its settled report
    // then lifts the amount to the minimum of 100).
    for (const auto& [saved, start] : {std::pair{"9900.01", 0.0}, std::pair{"9900.00", 100.0}}) {
        SCOPED_TRACE(saved);
        reply["savedMoney"] = saved;
        apply(*p, reply);
        auto slider = cellAt<QVDreamPlanDetailSavingMoneyCell>(*p, 0);
        ASSERT_TRUE(slider);
        EXPECT_DOUBLE_EQ(std::atof(slider->savingMoneyAmount().c_str()), start);
        EXPECT_DOUBLE_EQ(slider->sliderValue(), 100);
        EXPECT_EQ(p->savingMoney(), "100.00");
    }
    // A deposit still processing: the tip line shows the server's notice.
    reply["autoTurnInInfo"] = {{"lastDealingType", 1}, {"lastDealingTips", "上一笔转入处理中"}};
    apply(*p, reply);
    auto tips = cellAt<QVDreamPlanDetailSavingMoneyTipsCell>(*p, 1);
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->dreamPlanDetailTipShowType(), QVDreamPlanDetailTipShowTypeDescription);
    EXPECT_EQ(tips->tipsLabel()->text(), "上一笔转入处理中");
}

// The percentage counts up by 2 every 0.1 s from the previous reply's value.
TEST_F(QVDreamDetailPageTest, PercentageCountsUpFromThePreviousReply) {
    auto p = push(page());
    auto& clock = platform::RunLoop::main();
    apply(*p, planReply(1, 0.5));
    clock.advance(0.1);
    EXPECT_EQ(p->progressLabel()->text(), "0%");
    clock.advance(0.1);
    EXPECT_EQ(p->progressLabel()->text(), "2%");
    clock.advance(2.2);
    EXPECT_TRUE(p->isCountingUp());
    EXPECT_EQ(p->progressLabel()->text(), "46%");
    clock.advance(0.1);
    EXPECT_FALSE(p->isCountingUp());
    EXPECT_EQ(p->progressLabel()->text(), "50%");

    // The next reply starts where this one ended and ends on the rounded value.
    apply(*p, planReply(1, 0.567));
    clock.advance(0.1);
    EXPECT_EQ(p->progressLabel()->text(), "50%");
    clock.advance(0.4);
    EXPECT_EQ(p->progressLabel()->text(), "57%");
    EXPECT_FALSE(p->isCountingUp());

    // A lower value shows at the first tick.
    apply(*p, planReply(1, 0.3));
    clock.advance(0.1);
    EXPECT_EQ(p->progressLabel()->text(), "30%");
    EXPECT_FALSE(p->isCountingUp());
}

// Every appearance takes the wizard and web pages off the stack; a reply with no plan left
// saving takes the list page (and the history with it) too.
TEST_F(QVDreamDetailPageTest, StackCleanUpOnAppearanceAndWhenNoPlanIsSaving) {
    auto wizard = ViewController::make<QVDreamPlanSettingViewController>();
    auto web = QVWKWebViewController::initWithNibName();
    root_->pushViewController(wizard, false);
    root_->pushViewController(web, false);
    settle();
    auto p = push(page());
    EXPECT_EQ(stack(), (std::vector<std::shared_ptr<ViewController>>{main_, p}));

    struct Case {
        const char* name;
        bool list, history;
        long listType;
        std::int64_t savingCount;
        bool listKept, historyKept;
    };
    const Case cases[] = {
        {"list and history", true, true, 1, 0, false, false},
        {"history from a saving plan", false, true, 1, 0, false, false},
        {"history from a finished plan", false, true, 2, 0, false, true},
        {"plans still saving", true, true, 1, 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root_->popToRootViewControllerAnimated(false);
        settle();
        auto list = ViewController::make<QVDreamPlanListViewController>();
        auto history = ViewController::make<QVDreamPlanAssetsViewController>();
        if (c.history) root_->pushViewController(history, false);
        if (c.list) root_->pushViewController(list, false);
        settle();
        auto detail = push(page(c.listType));
        json reply = planReply(1);
        reply["dreamPlanSavingCount"] = c.savingCount;
        apply(*detail, reply);
        const auto s = stack();
        auto has = [&s](const std::shared_ptr<ViewController>& vc) {
            return std::find(s.begin(), s.end(), vc) != s.end();
        };
        EXPECT_EQ(has(list), c.list && c.listKept);
        EXPECT_EQ(has(history), c.history && c.historyKept);
        EXPECT_EQ(s.back(), detail);
    }
}

// Back (and the swipe) pops to the list page nearest the top, else to the root.
TEST_F(QVDreamDetailPageTest, BackReturnsToTheListOrTheRoot) {
    auto list = ViewController::make<QVDreamPlanListViewController>();
    root_->pushViewController(list, false);
    root_->pushViewController(ViewController::make<QVBaseViewController>(), false);
    settle();
    auto p = push(page());
    p->handleBackEvent(nullptr);
    settle();
    EXPECT_EQ(top(), list);

    root_->popToRootViewControllerAnimated(false);
    settle();
    auto q = push(page());
    // The swipe runs the same back action and is refused itself.
    auto pop = root_->interactivePopGestureRecognizer();
    ASSERT_TRUE(pop);
    EXPECT_FALSE(pop->delegateAllowsBegin());
    settle();
    EXPECT_EQ(top(), main_);
}

// A list type other than 1 has no change-background button.
TEST_F(QVDreamDetailPageTest, OnlyASavingListTypeOffersAPictureChange) {
    for (long type : {2L, 3L}) {
        auto p = push(page(type));
        EXPECT_FALSE(p->changeBGButton());
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
    auto p = push(page(1));
    ASSERT_TRUE(p->changeBGButton());
    p->handleShowPhotosBrowserVCEvent(nullptr);
    settle();
    auto browser = std::dynamic_pointer_cast<QVPhotosBrowserViewController>(top());
    ASSERT_TRUE(browser) << "the picture browser of the plan";
    EXPECT_EQ(browser->dreamPlanId(), "dp1");
}

// A logged-in user's saving plan from qv-server: its figures on the page.
TEST_F(QVDreamDetailPageTest, LoadsASavingPlanFromTheServer) {
    makeUser();
    seedCameraPlan();
    auto p = push(page(1, "dp1"));
    ASSERT_TRUE(waitFor([&] { return !p->rowKinds().empty(); }));
    settle(3);
    EXPECT_EQ(p->subTitleLabel()->text(), "买相机");
    EXPECT_EQ(p->titleLabel()->text(), "梦想实现日期：2027-03-01");
    EXPECT_EQ(p->progressLabel()->text(), "25%");
    EXPECT_EQ(p->surplusMoneyLabel()->text(), "还需: 6,000.00元");
    EXPECT_EQ(p->detailItem()->currentAssert, QVMoney::fromFen(123456));
    auto accelerate = cellAt<QVDreamPlanDetailAccelerateCell>(*p, 2);
    ASSERT_TRUE(accelerate);
    EXPECT_EQ(accelerate->savedMoneyLabel()->text(), "累计已攒入2,000.00元");
    const auto sent = requestsTo("/app/v1/plan/dreamPlan/detail");
    ASSERT_EQ(sent.size(), 1u);

    // Another user's plan id is unknown to this user: the server's words over a page that
    // shows nothing of a plan.
    auto other = push(page(1, "dp9"));
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    ASSERT_TRUE(waitFor([&] { return bad->superview() == other->view(); }));
    EXPECT_EQ(bad->textLabel()->text(), "梦想计划不存在");
    EXPECT_TRUE(other->rowKinds().empty());
    EXPECT_FALSE(other->navigationBar()->isRightBarItemShow());
}

// A detail that did not come claims no state: no "已完成" over an empty ring, no menu that
// would stop a plan the page never read, and the network view, whose reload brings the
// plan. A reload that fails over a plan on show keeps it, its menu too, under a toast.
TEST_F(QVDreamDetailPageTest, AFailedLoadClaimsNoStateAndItsReloadBringsThePlan) {
    using qvserver::Fault;
    makeUser();
    seedCameraPlan();
    const char path[] = "v1/plan/dreamPlan/detail";
    server_->injectFault({.kind = Fault::Kind::HttpStatus, .path = path});
    auto p = push(page(1, "dp1"));
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    ASSERT_TRUE(waitFor([&] { return bad->superview() == p->view(); }));
    settle();
    EXPECT_TRUE(p->progresssTitleLabel()->isHidden());
    EXPECT_FALSE(p->navigationBar()->isRightBarItemShow());
    EXPECT_TRUE(p->rowKinds().empty());
    EXPECT_EQ(p->view()->subviews().back(), p->navigationBar());

    bad->handleReloadButtonEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return !p->rowKinds().empty(); }));
    settle(3);
    EXPECT_EQ(bad->superview(), nullptr);
    EXPECT_FALSE(p->progresssTitleLabel()->isHidden());
    EXPECT_TRUE(p->navigationBar()->isRightBarItemShow());
    EXPECT_EQ(p->progressLabel()->text(), "25%");

    server_->injectFault({.kind = Fault::Kind::Garbage, .path = path});
    p->loadDreamPlanDetailDataNetRequest();
    ASSERT_TRUE(waitFor([&] { return !toastText().empty(); }));
    EXPECT_EQ(bad->superview(), nullptr);
    EXPECT_EQ(p->rowKinds().size(), 3u);
    EXPECT_TRUE(p->navigationBar()->isRightBarItemShow());
    EXPECT_EQ(p->subTitleLabel()->text(), "买相机");
}

// The header's texts scroll with the rows: on opening the dream's title and date show whole
// below the bar, and scrolled up they go out of sight at the bar's edge as the rows do, never
// drawn on under the bar.
TEST_F(QVDreamDetailPageTest, HeaderTextsShowBelowTheBarAndScrollOutAtItsEdge) {
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << "class " << sizeClass);
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        auto p = push(page());
        apply(*p, planReply(1));
        settle(6);
        window_->layoutIfNeeded();
        const auto bar = p->navigationBar();
        const double barBottom = bar->convertRectToView(bar->bounds(), window_.get()).maxY();
        const std::vector<std::shared_ptr<platform::ui::Label>> texts = {
            p->titleLabel(), p->subTitleLabel(), p->progresssTitleLabel(), p->progressLabel(),
            p->surplusMoneyLabel()};
        qvtest::expectTextsShownWholeBelow(*window_, {p->titleLabel(), p->subTitleLabel()},
                                           barBottom);
        qvtest::expectTextsScrollOutBelow(*window_, *p->tableView(), texts, barBottom);
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVDreamDetailPageTest, GoldenSavingAndFinishedPlans) {
    for (int sizeClass : {1, 2, 5}) {
        for (int status : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "class " << sizeClass << " status " << status);
            platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
            window_->setFrame(platform::ui::Screen::mainScreen().bounds());
            root_->view()->setFrame(window_->bounds());
            settle();
            auto p = push(page());
            apply(*p, planReply(status, status == 1 ? 0.5 : 1.0));
            settle(6);
            window_->layoutIfNeeded();
            const std::string name =
                std::string(status == 1 ? "detail_saving" : "detail_finished") + "_class" +
                std::to_string(sizeClass);
            const std::string path =
                std::string(KQVSourceDir) + "/tests/app/QVDreamPlan/golden/" + name + ".png";
            qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path,
                                           name);
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
    }
}

}  // namespace
