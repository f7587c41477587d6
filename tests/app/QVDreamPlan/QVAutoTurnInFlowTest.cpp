// The automatic turn-in against qv-server: the manager's report codes for replies, errors
// and a manager that has gone; setting a turn-in up from the detail page through the form,
// the payment password and the result page, after which the detail shows it; changing and
// stopping it from the management page.

#include <gtest/gtest.h>

#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInSuccessViewController.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInViewController.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVDreamPlanTurnInWayViewController.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVManageAutoTurnInViewController.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInRequests.h"
#include "QVDreamPlan/View/QVAutoTurnInCells.h"
#include "server/routes/DreamTurnInRoutes.h"
#include "tests/app/QVDreamPlan/QVDreamSaveInTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"
#include "tests/support/GoldenImage.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

// A plan whose goal is far enough away for a monthly turn-in.
json turnInPlan(const std::string& id) {
    // The plan is still 15000.00 short (20000.00 less 5000.00), so there is an amount to spread
    // over the periods. The tests read period type 2, monthly, from this goal date, so it has to
    // stay years ahead of the server's clock.
    return {{"id", id},
            {"title", "去冰岛看极光"},
            {"goal", "20000.00"},
            {"saved", "5000.00"},
            {"goalDate", "2029-10-01"}};
}

// Drives the manager directly or the pages built on it, and then compares three things: the
// reports or pages the app shows, the requests that went out, and the record in the server's
// store.
class QVAutoTurnInFlowTest : public QVDreamSaveInTestBase {
  protected:
    // Every report of a manager, in order.
    struct Recorder {
        // Both lists grow together in the callback, so objects[i] is the payload of codes[i]. That
        // is why a test that waits for three codes may read objects[2].
        std::vector<std::uint64_t> codes;
        std::vector<std::any> objects;
    };
    // Sets a callback that fills a new, empty recorder. Calling it again on the same manager
    // starts the next step from zero, so the counts and exact code lists below cover that step
    // alone.
    std::shared_ptr<Recorder> record(QVAutoTurnInMgr& mgr) {
        auto rec = std::make_shared<Recorder>();
        // The recorder is captured by value as a shared pointer, so a late report still has
        // somewhere to go after the test has reassigned its own variable.
        mgr.setAutoTurnInMgrCallBackBlock([rec](QVAutoTurnInCallBackType type, const std::any& o) {
            rec->codes.push_back(type);
            rec->objects.push_back(o);
        });
        return rec;
    }
    // A pay token as the password check hands it out for the check type.
    void grantPayToken(const std::string& token, std::int64_t checkType) {
        // Written straight into the user's state, without typing a password. The issue time comes
        // from the server's own clock, so the token's age is measured against the same time it was
        // stamped with.
        server_->store().updateUserState(session_.userId,
                                         {{"payToken", token},
                                          {"payTokenCheckType", checkType},
                                          {"payTokenIssuedMs", server_->clock().nowMs()}});
    }
    // Reads the store directly and sends no request, so it leaves the request counts alone. The
    // result is empty when the plan has no turn-in.
    std::optional<qvserver::DreamTurnInRecord> serverTurnIn(const std::string& id) {
        return qvserver::dreamTurnInOf(server_->store(), session_.userId, id);
    }
    // The set-up form opened from the plan's page, its first amount computed.
    std::shared_ptr<QVAutoTurnInViewController> openForm(const std::string& id) {
        // Works only for a plan without a turn-in, since the same event opens the management page
        // once one is running. It returns null if another page came up, and a form without a cell
        // if the first amount never arrived, so callers check both.
        auto detail = openDetail(id);
        detail->handleAutoTurnInEvent();
        settle();
        auto form = std::dynamic_pointer_cast<QVAutoTurnInViewController>(top());
        EXPECT_TRUE(form);
        // EXPECT does not end the function, and ASSERT cannot be used where a value is returned,
        // so the null case needs its own guard.
        if (form) {
            EXPECT_TRUE(waitFor([&] { return form->autoTurnInCell() != nullptr; }));
        }
        settle();
        return form;
    }
    static std::string message(const std::any& o) {
        auto text = std::any_cast<std::string>(&o);
        return text ? *text : std::string("<none>");
    }
};

// The codes as they are used here: 1 and 4 bracket the loading, 7 carries the setting info, 2 a
// text for a toast and 3 a text for a dialog. One manager runs through all the steps, with a fresh
// recorder for each.
TEST_F(QVAutoTurnInFlowTest, ManagerReportsLoadingFirstThenTheReplyOrTheError) {
    makeUser();
    seedPlans(json::array({turnInPlan("dp1")}), 100000);
    auto mgr = std::make_shared<QVAutoTurnInMgr>();
    auto rec = record(*mgr);

    mgr->handleLoadSettingInfoRequest("dp1");
    ASSERT_TRUE(waitFor([&] { return rec->codes.size() == 3; }));
    EXPECT_EQ(rec->codes, (std::vector<std::uint64_t>{1, 4, 7}));
    auto setting = std::any_cast<std::shared_ptr<QVAutoTurnInSettingInfoParser>>(rec->objects[2]);
    EXPECT_EQ(setting->periodsType(), 2u) << "the goal is years away: monthly";
    EXPECT_EQ(setting->turnInTitle(), "设置定时转入");

    // A silent management load reports neither loading code; no turn-in: the server's text.
    rec = record(*mgr);
    // The false asks for the silent load. With it the reply is the first report, so the wait is
    // for any code at all rather than for three.
    mgr->handleManageRequest("dp1", false);
    ASSERT_TRUE(waitFor([&] { return !rec->codes.empty(); }));
    // Lets the remaining traffic finish before comparing. A loading code that arrived after the
    // text would otherwise go unnoticed.
    settleNetwork();
    EXPECT_EQ(rec->codes, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(message(rec->objects[0]), "该梦想计划未开启定时转入");

    // A stop without a valid token: a toast; one the server refuses as in process: a dialog.
    rec = record(*mgr);
    // No token has been granted to this user yet, so the stop already fails at the token and ends
    // in code 2.
    mgr->handleDeleteRequest("dp1", "stale");
    ASSERT_TRUE(waitFor([&] { return rec->codes.size() == 3; }));
    EXPECT_EQ(rec->codes, (std::vector<std::uint64_t>{1, 4, 2}));

    std::string error;
    // Puts a monthly turn-in on the 5th straight into the account, so that there is something to
    // stop without going through the form.
    ASSERT_TRUE(server_->core().seedAccount(
        session_.userId, {{"dreamTurnIn", {{"dp1", {{"periodsType", 2}, {"date", 5}}}}}}, &error))
        << error;
    // Marks the plan as having a transaction in process, which is the state the refusal text below
    // speaks of.
    qvserver::DreamPlanStore::update(server_->store(), session_.userId, "dp1",
                                     [](qvserver::DreamPlanRecord& p) { p.dealingType = 1; });
    // With a token of check type 24 the stop gets past the token check, so the refusal that
    // follows is about the plan and comes as code 3 instead of 2.
    grantPayToken("tok24", 24);
    rec = record(*mgr);
    mgr->handleDeleteRequest("dp1", "tok24");
    ASSERT_TRUE(waitFor([&] { return rec->codes.size() == 3; }));
    EXPECT_EQ(rec->codes, (std::vector<std::uint64_t>{1, 4, 3}));
    EXPECT_EQ(message(rec->objects[2]), "您有正在转入处理中的交易，暂时不能终止定时转入");
    EXPECT_TRUE(serverTurnIn("dp1")) << "a refused stop changes nothing";

    // A manager that has gone drops its reply.
    rec = record(*mgr);
    // Code 1 is reported before the call returns, which is why the next line can check it without
    // waiting.
    mgr->handleLoadSettingInfoRequest("dp1");
    EXPECT_EQ(rec->codes, (std::vector<std::uint64_t>{1}));
    // This drops the test's only reference while the reply is still outstanding. It has to happen
    // before the network is given time to run, or the reply would reach a living manager.
    mgr.reset();
    // Gives the reply time to arrive. Only after that does an unchanged list prove it was dropped;
    // not even the end of loading, code 4, is reported.
    settleNetwork();
    settle(1);
    EXPECT_EQ(rec->codes, (std::vector<std::uint64_t>{1}));
}

TEST_F(QVAutoTurnInFlowTest, TheAmountPerPeriodIsWholeYuanAndNeverLeavesTheGoalShort) {
    makeUser();
    // What is missing: one fen, nothing, and a sum that does not divide.
    seedPlans(
        json::array(
            {{{"id", "a"}, {"goal", "5000.01"}, {"saved", "5000.00"}, {"goalDate", "2029-10-01"}},
             {{"id", "c"}, {"goal", "100.00"}, {"saved", "100.00"}, {"goalDate", "2029-10-01"}},
             {{"id", "d"}, {"goal", "10000.00"}, {"saved", "0.03"}, {"goalDate", "2029-10-01"}}}),
        0);
    auto mgr = std::make_shared<QVAutoTurnInMgr>();
    auto rec = record(*mgr);
    // After the plan's id come the day of the month, the period type (2, monthly) and the pay way.
    mgr->handleLoadComputeRequest("a", 15, 2, 1);
    ASSERT_TRUE(waitFor([&] { return rec->codes.size() == 3; }));
    // 5000.01 less 5000.00 leaves 0.01 to save. Rounding that down to whole yuan would give
    // nothing, so the expected amount is the next yuan up, 1.00.
    EXPECT_EQ(std::any_cast<std::shared_ptr<QVAutoTurnInComputeParser>>(rec->objects[2])
                  ->autoTurnInAmount(),
              "1.00");
    // A plan that holds its goal offers no amount at all: the form is told why.
    rec = record(*mgr);
    mgr->handleLoadComputeRequest("c", 15, 2, 1);
    ASSERT_TRUE(waitFor([&] { return rec->codes.size() == 3; }));
    // The failure takes the place of the result as the third report, after the two loading codes,
    // so the wait for three holds for both outcomes.
    EXPECT_EQ(rec->codes[2], QVAutoTurnInCallBackTypeComputeFailed);
    rec = record(*mgr);
    mgr->handleLoadComputeRequest("d", 15, 2, 1);
    ASSERT_TRUE(waitFor([&] { return rec->codes.size() == 3; }));
    auto compute = std::any_cast<std::shared_ptr<QVAutoTurnInComputeParser>>(rec->objects[2]);
    // Counting in fen keeps the check in whole numbers: 9999.97 is missing, and an amount of whole
    // yuan leaves no remainder when its fen are divided by 100.
    const auto fen = qvserver::fenFromText(compute->autoTurnInAmount());
    ASSERT_TRUE(fen);
    EXPECT_EQ(*fen % 100, 0) << "whole yuan: " << compute->autoTurnInAmount();
    EXPECT_GT(*fen, 0);

    // Days outside the period's list are refused, not computed.
    for (std::int64_t day : {0, 29, 31}) {
        rec = record(*mgr);
        // The list's 0 is sent as -1, so the days that go out are -1, 29 and 31. The month's
        // labels run from 1 to 28, which puts 29 just past the end.
        mgr->handleLoadComputeRequest("d", day == 0 ? -1 : day, 2, 1);
        ASSERT_TRUE(waitFor([&] { return rec->codes.size() == 3; }));
        EXPECT_EQ(rec->codes[2], QVAutoTurnInCallBackTypeComputeFailed) << day;
    }
}

// Being signed in elsewhere is the one error here that brings no text: loading must still end, or
// the spinner would stay, but no third code may follow.
TEST_F(QVAutoTurnInFlowTest, KickedOfflineEndsLoadingAndSaysNothingElse) {
    makeUser();
    seedPlans(json::array({turnInPlan("dp1")}), 100000);
    auto mgr = std::make_shared<QVAutoTurnInMgr>();
    auto rec = record(*mgr);
    qvserver::Fault fault;
    fault.kind = qvserver::Fault::Kind::Error;
    fault.errorCode = KQVErrorCodeKickedOffline;
    fault.message = "elsewhere";
    // The fault is matched on the path without the "/app/" prefix, while requestsTo() is given the
    // path with it.
    fault.path = "v1/plan/dream/autoTurnIn/autofill";
    server_->core().injectFault(fault);
    mgr->handleLoadComputeRequest("dp1", 5, 2, 1);
    // Two codes are enough to go on, and the network is then allowed to settle, so that an
    // unwanted third report would show in the exact comparison.
    ASSERT_TRUE(waitFor([&] { return rec->codes.size() >= 2; }));
    settleNetwork();
    EXPECT_EQ(rec->codes, (std::vector<std::uint64_t>{1, 4}));
}

// A buyer the server refuses sets nothing up: its reason, as at a purchase, and no password.
TEST_F(QVAutoTurnInFlowTest, ARefusedBuyerGetsTheServersReasonAndNoPassword) {
    makeUser();
    seedPlans(json::array({turnInPlan("dp1")}), 100000);
    // The refusal is set on the user, not on the plan, and its text must reach the report
    // unchanged.
    patchUser({{"buyStatus", 1}, {"buyMessage", "您的账户暂不能购买"}});
    auto mgr = std::make_shared<QVAutoTurnInMgr>();
    auto rec = record(*mgr);
    // The form runs this check before it asks for the password. Code 2 with the server's text ends
    // the attempt there.
    mgr->handleCheckPayPasswordRequest();
    ASSERT_TRUE(waitFor([&] { return rec->codes.size() == 3; }));
    EXPECT_EQ(rec->codes, (std::vector<std::uint64_t>{1, 4, 2}));
    EXPECT_EQ(message(rec->objects[2]), "您的账户暂不能购买");
}

TEST_F(QVAutoTurnInFlowTest, SetUpFromTheDetailPageThenTheDetailShowsIt) {
    makeUser();
    seedPlans(json::array({turnInPlan("dp1")}), 100000);
    auto detail = openDetail("dp1");
    ASSERT_TRUE(detail->autoTurnInItem());
    // Type 0 means no turn-in and 1 a running one. The same event opens the set-up form for 0 and
    // the management page for 1.
    EXPECT_EQ(detail->autoTurnInItem()->autoTurnInType, 0u);

    detail->handleAutoTurnInEvent();
    settle();
    auto form = std::dynamic_pointer_cast<QVAutoTurnInViewController>(top());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->autoTurnInViewControllerType(), QVAutoTurnInViewControllerTypeAdd);
    ASSERT_TRUE(waitFor([&] { return form->autoTurnInCell() != nullptr; }));
    settle();
    auto cell = form->autoTurnInCell();
    // Nothing has been chosen yet, so the form stands on the first entry of the monthly list.
    EXPECT_EQ(cell->autoTurnInWayLabel()->text(), "每月1日");
    EXPECT_EQ(cell->autoTurnInTipsLabel()->text(), "每月自动转入金额(元)");
    EXPECT_FALSE(cell->autoTurnInAmountLabel()->text().empty());

    // A chosen day asks for the amount again.
    const auto computes = requestsTo("/app/v1/plan/dream/autoTurnIn/autofill").size();
    // The picker hands over the label, not a number. The form has to get 15 out of it, as
    // turnInDate() shows below.
    form->handlePickerViewSelectedEvent("每月15日");
    ASSERT_TRUE(waitFor([&] {
        return requestsTo("/app/v1/plan/dream/autoTurnIn/autofill").size() == computes + 1;
    }));
    settle();
    EXPECT_EQ(form->turnInDate(), 15);
    EXPECT_EQ(form->autoTurnInCell()->autoTurnInWayLabel()->text(), "每月15日");

    // The agreement box declined disables the confirm button.
    cell = form->autoTurnInCell();
    ASSERT_TRUE(cell->confirmButton()->isEnabled());
    // The box starts ticked, so the first tap clears it and the second ticks it again. The
    // confirmation below needs it ticked.
    cell->handleCheckBoxBtnEvent(nullptr);
    EXPECT_FALSE(cell->confirmButton()->isEnabled());
    cell->handleCheckBoxBtnEvent(nullptr);
    EXPECT_TRUE(cell->confirmButton()->isEnabled());

    // Confirming only leads to the password page. The turn-in is set up once the digits have been
    // entered, so the server's record is not read before the result page is on top.
    cell->handleConfirmEvent(nullptr);
    ASSERT_TRUE(
        waitFor([&] { return form->paymentMgr()->payPasswordViewController() != nullptr; }));
    settle();
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVAutoTurnInSuccessViewController>(top()) != nullptr;
    }));
    settle();
    auto turnIn = serverTurnIn("dp1");
    ASSERT_TRUE(turnIn);
    // 15 is the chosen day; a form that sent its opening value would leave 1 here.
    EXPECT_EQ(turnIn->date, 15);
    EXPECT_EQ(turnIn->periodsType, 2);
    EXPECT_EQ(turnIn->payType, 1);

    auto result = std::dynamic_pointer_cast<QVAutoTurnInSuccessViewController>(top());
    EXPECT_EQ(result->titleLabel()->text(), "定时转入设置成功");
    EXPECT_FALSE(result->followLabel()->isHidden());
    // The back swipe is switched by a static setting, not one of this page alone. It is off while
    // the result shows and has to be on again after the page is finished, or later pages would
    // lose the gesture.
    EXPECT_FALSE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
    result->handleFinishEvent(nullptr);
    settle();
    EXPECT_EQ(top(), detail);
    EXPECT_TRUE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
    // The detail learns of the turn-in by loading again after it is back on top, so its type
    // changes some time after the page does.
    ASSERT_TRUE(waitFor([&] { return detail->autoTurnInItem()->autoTurnInType == 1; }));
}

// The header's picture meets the bar, and the dream's title and goal on it scroll with the
// form: scrolled up, they go out of sight at the bar's edge as the form does, never drawn on
// under the bar.
TEST_F(QVAutoTurnInFlowTest, TheHeaderMeetsTheBarAndItsTitleScrollsOutAtItsEdge) {
    makeUser();
    seedPlans(json::array({turnInPlan("dp1")}), 100000);
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << "class " << sizeClass);
        // The screen size is set before the form opens, so the whole page is laid out for that
        // class from the start.
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        auto form = openForm("dp1");
        ASSERT_TRUE(form && form->autoTurnInCell());
        window_->layoutIfNeeded();
        const auto bar = form->navigationBar();
        // The bar, the picture and the texts sit in different views. Converting them all to the
        // window's coordinates makes their edges comparable.
        const double barBottom = bar->convertRectToView(bar->bounds(), window_.get()).maxY();
        const std::vector<std::shared_ptr<platform::ui::Label>> texts = {form->dreamTitleLabel(),
                                                                         form->dreamTipsLabel()};
        // On opening, and back at the top after a scroll (where the table's inset shows), the
        // picture leaves no strip of the page between it and the bar.
        const auto picture = form->backgroundImageView();
        auto expectHeaderAtTheBar = [&] {
            qvtest::expectTextsShownWholeBelow(*window_, texts, barBottom);
            // The picture may reach up under the bar, but must not begin below it; half a point is
            // allowed for rounding.
            EXPECT_LE(picture->convertRectToView(picture->bounds(), window_.get()).minY(),
                      barBottom + 0.5)
                << "a strip of the page between the bar and the picture";
        };
        expectHeaderAtTheBar();
        auto table = form->tableView();
        qvtest::expectTextsScrollOutBelow(*window_, *table, texts, barBottom);
        // The top is the table's smallest offset, which takes its inset into account and so need
        // not be zero.
        table->setContentOffset(table->minContentOffset());
        window_->layoutIfNeeded();
        expectHeaderAtTheBar();
        // Leaves the form and the detail, so that the next class opens new pages instead of
        // stacking them on these.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// A chosen pay way asks for the amount again, for that pay way, as a chosen day does.
TEST_F(QVAutoTurnInFlowTest, AChosenPayWayAsksForTheAmountAgain) {
    makeUser();
    seedPlans(json::array({turnInPlan("dp1")}), 100000);
    auto form = openForm("dp1");
    ASSERT_TRUE(form && form->autoTurnInCell());
    ASSERT_TRUE(form->turnInComputeParser());
    const auto ways = form->turnInComputeParser()->paymentInfoArray();
    ASSERT_FALSE(ways.empty());
    const auto computes = requestsTo("/app/v1/plan/dream/autoTurnIn/autofill").size();
    // The choice counts from one: with two ways on offer, 2 picks the second. Passing the size
    // therefore picks the last way, whose type the request must carry.
    form->handleTurnInWayChosen(static_cast<long>(ways.size()), "pay way");
    ASSERT_TRUE(waitFor([&] {
        return requestsTo("/app/v1/plan/dream/autoTurnIn/autofill").size() == computes + 1;
    }));
    const auto sent = requestsTo("/app/v1/plan/dream/autoTurnIn/autofill").back();
    // A GET: the query carries the pay way as text.
    EXPECT_EQ(sent.params.value("paymentType", std::string()),
              std::to_string(ways.back()->paymentType));
}

TEST_F(QVAutoTurnInFlowTest, ManagementPageChangesNothingUnchangedAndStops) {
    makeUser();
    seedPlans(json::array({turnInPlan("dp1")}), 100000);
    std::string error;
    ASSERT_TRUE(server_->core().seedAccount(
        session_.userId, {{"dreamTurnIn", {{"dp1", {{"periodsType", 2}, {"date", 8}}}}}}, &error))
        << error;
    auto detail = openDetail("dp1");
    EXPECT_EQ(detail->autoTurnInItem()->autoTurnInType, 1u);
    detail->handleAutoTurnInEvent();
    settle();
    auto manage = std::dynamic_pointer_cast<QVManageAutoTurnInViewController>(top());
    ASSERT_TRUE(manage);
    ASSERT_TRUE(waitFor([&] { return manage->turnInInfo() != nullptr; }));
    settle();
    EXPECT_FALSE(manage->topView()->isHidden());
    EXPECT_EQ(manage->dateDescriptionLabel()->text(), "每月8日自动转入");

    // Change without changing anything: after the status check it only goes back.
    manage->handleMenuClickEvent(0);
    settle();
    auto form = std::dynamic_pointer_cast<QVAutoTurnInViewController>(top());
    ASSERT_TRUE(form);
    ASSERT_TRUE(waitFor([&] { return form->autoTurnInCell() != nullptr; }));
    settle();
    // The form keeps the day it was opened with. Confirming compares against it to tell a change
    // from none.
    EXPECT_EQ(form->initialTurnInDate(), "每月8日");
    form->autoTurnInCell()->handleConfirmEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return top() == manage; }));
    EXPECT_FALSE(form->paymentMgr()->payPasswordViewController());

    // Stop: confirmation, password, result page, back on the detail without the turn-in.
    manage->handleMenuClickEvent(1);
    settle();
    std::shared_ptr<QVDialogViewController> dialog;
    // The confirmation is attached to the page as a child controller rather than pushed, so it is
    // looked for among the children and top() is still the management page.
    for (const auto& child : manage->childViewControllers())
        if (auto d = std::dynamic_pointer_cast<QVDialogViewController>(child)) dialog = d;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->messageLabel()->text(), KQVManageAutoTurnInStopConfirm);
    dialog->okButton()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    ASSERT_TRUE(
        waitFor([&] { return manage->paymentMgr()->payPasswordViewController() != nullptr; }));
    settle();
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVAutoTurnInSuccessViewController>(top()) != nullptr;
    }));
    settle();
    EXPECT_FALSE(serverTurnIn("dp1"));
    auto result = std::dynamic_pointer_cast<QVAutoTurnInSuccessViewController>(top());
    EXPECT_EQ(result->viewControllerType(), QVAutoTurnInSuccessTypeStop);
    EXPECT_TRUE(result->followLabel()->isHidden());
    result->handleFinishEvent(nullptr);
    settle();
    // Finishing a stop skips the management page, which would have no turn-in left to show, and
    // lands on the detail below it.
    EXPECT_EQ(top(), detail);
    ASSERT_TRUE(waitFor([&] { return detail->autoTurnInItem()->autoTurnInType == 0; }));
}

// Each turn-in change without a readable answer, under each fault: the page says the outcome
// is unknown with no spinner left, its button shows what the server holds (the detail or the
// management page reloaded), and the change is never sent again.
TEST_F(QVAutoTurnInFlowTest, ChangesWithoutAReadableAnswerAreToldAndNeverRepeated) {
    // Every fault gets a plan of its own and goes through set up, change and stop on it in turn.
    // Each part needs the state the one before it left, on the server as well as on the page
    // stack.
    makeUser();
    // An ASSERT inside a lambda returns from the lambda only, so a missing notice is recorded as a
    // failure and the rest of the part still runs.
    const auto told = [&] { ASSERT_TRUE(qvToldOutcomeUnknown(*server_)); };
    const auto confirmWithPassword = [&](const std::shared_ptr<QVAutoTurnInViewController>& form,
                                         const QVTradeFault& fault, const char* path) {
        form->autoTurnInCell()->handleConfirmEvent(nullptr);
        ASSERT_TRUE(
            waitFor([&] { return form->paymentMgr()->payPasswordViewController() != nullptr; }));
        settle();
        // Armed after the password page is up and before the digits go in. The checks ahead of the
        // password thus run undisturbed, and the fault meets the change itself, which entering the
        // password sends.
        qvArmTradeFault(*server_, fault, path);
        typeDigits(kPassword);
    };
    // Hides the fixture's method of the same name. This one takes the form already on top, whether
    // it was opened from the detail or from the management page, and returns null if there is
    // none.
    const auto openForm = [&]() -> std::shared_ptr<QVAutoTurnInViewController> {
        auto form = std::dynamic_pointer_cast<QVAutoTurnInViewController>(top());
        if (!form) return nullptr;
        if (!waitFor([&] { return form->autoTurnInCell() != nullptr; })) return nullptr;
        settle();
        return form;
    };
    const std::string manage = std::string("/app/") + KQVAutoTurnInManagePath;
    int n = 0;
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        const std::string id = "dpf" + std::to_string(++n);
        seedPlans(json::array({turnInPlan(id)}), 100000);
        {
            SCOPED_TRACE("set up");
            nextTry();
            auto detail = openDetail(id);
            detail->handleAutoTurnInEvent();
            settle();
            auto form = openForm();
            ASSERT_TRUE(form);
            // Counted before confirming, so that exactly one more request is right at the end,
            // whatever the earlier faults sent.
            const auto sent = requestsTo(std::string("/app/") + KQVAutoTurnInAddPath).size();
            confirmWithPassword(form, fault, KQVAutoTurnInAddPath);
            told();
            // Some faults lose the answer after the server has done the work, others keep it from
            // acting. The page looks the same in both cases, so only the store tells them apart.
            EXPECT_EQ(serverTurnIn(id).has_value(), fault.serverActs);
            tapAlertButton(QVTradeOutcomeUnknown::kButton);
            // Once the server has told what became of the operation.
            EXPECT_TRUE(waitFor([&] { return top() == detail; }))
                << "the detail below reloads as it shows";
            // Leaves time for a repeated request to go out; counting at once could miss it.
            settle(1);
            EXPECT_EQ(requestsTo(std::string("/app/") + KQVAutoTurnInAddPath).size(), sent + 1);
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
        // The change and the stop need a running turn-in. If the fault kept the set-up from
        // happening, one is put on the server directly; otherwise the one just set up is used.
        if (!fault.serverActs) {
            std::string error;
            ASSERT_TRUE(server_->core().seedAccount(
                session_.userId, {{"dreamTurnIn", {{id, {{"periodsType", 2}, {"date", 8}}}}}},
                &error))
                << error;
        }
        auto detail = openDetail(id);
        detail->handleAutoTurnInEvent();
        settle();
        auto page = std::dynamic_pointer_cast<QVManageAutoTurnInViewController>(top());
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitFor([&] { return page->turnInInfo() != nullptr; }));
        settle();
        {
            SCOPED_TRACE("change");
            nextTry();
            page->handleMenuClickEvent(0);
            settle();
            auto form = openForm();
            ASSERT_TRUE(form);
            // The day must differ from the present one, as an unchanged form only goes back and
            // sends nothing: the seeded 8 becomes 15, and a 15 would become 16.
            const int day = form->turnInDate() == 15 ? 16 : 15;
            form->handlePickerViewSelectedEvent("每月" + std::to_string(day) + "日");
            // The new day makes the form load its amount again. That has to be over before the
            // form is confirmed.
            settleNetwork();
            settle();
            const auto sent = requestsTo(std::string("/app/") + KQVAutoTurnInModifyPath).size();
            confirmWithPassword(form, fault, KQVAutoTurnInModifyPath);
            told();
            EXPECT_EQ(serverTurnIn(id)->date == day, fault.serverActs);
            // Counted while the notice is still up, so the load awaited below is one that follows
            // its button.
            const auto loads = requestsTo(manage).size();
            tapAlertButton(QVTradeOutcomeUnknown::kButton);
            ASSERT_TRUE(waitFor([&] { return requestsTo(manage).size() > loads; }));
            settleNetwork();
            settle(1);
            EXPECT_EQ(top(), page);
            EXPECT_EQ(requestsTo(std::string("/app/") + KQVAutoTurnInModifyPath).size(), sent + 1);
        }
        {
            SCOPED_TRACE("stop");
            nextTry();
            page->handleMenuClickEvent(1);
            settle();
            std::shared_ptr<QVDialogViewController> dialog;
            for (const auto& child : page->childViewControllers())
                if (auto d = std::dynamic_pointer_cast<QVDialogViewController>(child)) dialog = d;
            ASSERT_TRUE(dialog);
            dialog->okButton()->sendActionsForControlEvents(
                platform::ui::ControlEventTouchUpInside);
            ASSERT_TRUE(waitFor(
                [&] { return page->paymentMgr()->payPasswordViewController() != nullptr; }));
            settle();
            // The dialog and the password page are already through, so the count and the fault
            // concern the stop request alone.
            const auto sent = requestsTo(std::string("/app/") + KQVAutoTurnInStopPath).size();
            qvArmTradeFault(*server_, fault, KQVAutoTurnInStopPath);
            typeDigits(kPassword);
            told();
            EXPECT_EQ(!serverTurnIn(id).has_value(), fault.serverActs);
            tapAlertButton(QVTradeOutcomeUnknown::kButton);
            // Back on the plan, once the server has told what became of the stop, which shows
            // whether the turn-in still runs: a stopped one has no management page to show.
            EXPECT_TRUE(waitFor([&] { return top() == detail; }));
            settle(1);
            // If the server carried out the stop, the detail must show no turn-in (0). If it did
            // not, the turn-in still runs and must show as 1.
            const std::uint64_t shown = fault.serverActs ? 0 : 1;
            EXPECT_TRUE(waitFor([&] { return detail->autoTurnInItem()->autoTurnInType == shown; }));
            EXPECT_EQ(requestsTo(std::string("/app/") + KQVAutoTurnInStopPath).size(), sent + 1);
        }
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
