// Stopping a dream plan: the stop request's two forms (pay token, or the signed time), the
// reply's texts, the road the status check decides (password, set a password first, or the
// signed stop), the confirmation dialog, and the result page that returns to the
// total-assets page or the root. qv-server gives the plan's money back to the balance.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVDreamPlan/Controller/QVDreamPlanStopViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanSaveInRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanSaveInRules.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/QVDreamPlan/QVDreamSaveInTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

// Tests the stop from the choice of road to the page shown afterwards. The first two tests need no
// page: they check the road table, the request's parameters and the reply's texts. The page tests
// seed a plan, open its detail page and enter the stop either through the action sheet and its
// dialog or by handing the page a status result directly. They then compare the server's plan
// status, ledger and request count with what the page shows. The last test builds a page stack by
// hand to see where finishing leads.
TEST(QVDreamStopRulesTest, TheStatusCheckDecidesTheRoad) {
    struct Case {
        std::int64_t cardBound;
        std::uint64_t cardReview;
        std::uint64_t password;
        QVDreamPlanStopRoad road;
    };
    // With a password set, the road is Password whatever the card. Without one, a bound card or a
    // non-zero review value asks for a password first, so only 0, 0, 0 goes on without it.
    const Case cases[] = {
        {1, 0, 1, QVDreamPlanStopRoad::Password},
        {1, 0, 0, QVDreamPlanStopRoad::SetPassword},
        {0, 0, 1, QVDreamPlanStopRoad::Password},
        {0, 0, 0, QVDreamPlanStopRoad::WithoutPassword},
        {0, 1, 1, QVDreamPlanStopRoad::Password},
        {0, 1, 0, QVDreamPlanStopRoad::SetPassword},
        {0, 4, 0, QVDreamPlanStopRoad::SetPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cardBound << c.cardReview << c.password);
        EXPECT_EQ(QVDreamPlanSaveInRules::stopRoad(c.cardBound, c.cardReview, c.password), c.road);
    }
}

TEST(QVDreamStopRequestTest, TokenOrSignedTimeAndTheReplysTexts) {
    auto withToken = QVDreamPlanStopRequest::initWithCheckPowerId("123", "tok");
    EXPECT_EQ(withToken->requestUrl(), "v1/plan/dreamPlan/stop");
    EXPECT_EQ(withToken->requestMethod(), QVRequestMethodPost);
    // With a token the type is 2 and the time and sign stay empty; without one, as checked below,
    // the type is 1 and the token is empty. The fields are present in both forms.
    EXPECT_EQ(
        *withToken->requestParameters(),
        (json{
            {"dreamPlanId", "123"}, {"payToken", "tok"}, {"time", ""}, {"sign", ""}, {"type", 2}}));

    // The signed time is the run loop's clock (manual here), so the test sets it.
    platform::RunLoop::main().useManualClock(1767225600.0 + 3723.6);
    // The clock was set to a fraction of .6, and the expected second is 3723 rather than 3724: the
    // time is cut down to whole seconds, not rounded.
    const std::uint64_t now = 1767225600 + 3723;
    auto signedStop = QVDreamPlanStopRequest::initWithCheckPowerId("123", "");
    // This copies the parameters, so they can be compared after the clock has moved. The request
    // reads the clock each time it is asked, as the later call on the same object shows.
    const auto params = *signedStop->requestParameters();
    EXPECT_EQ(params["type"], 1);
    EXPECT_EQ(params["payToken"], "");
    EXPECT_EQ(params["time"], QVDate::timeStringFromIntegerTime(now));
    const std::string sign = params["sign"];
    // The hash covers the plan id followed directly by the time in its signing format, which comes
    // from a different function than the time field. An MD5 is 16 bytes, hence the 32 hex digits.
    EXPECT_EQ(sign, platform::toHex(
                        platform::md5("123" + QVDate::signTimeStringFromIntegerTime(now)), true));
    EXPECT_EQ(sign.size(), 32u);
    EXPECT_EQ(*signedStop->requestParameters(), params) << "the same second signs the same";
    platform::RunLoop::main().advance(1);
    const auto later = *signedStop->requestParameters();
    EXPECT_EQ(later["time"], QVDate::timeStringFromIntegerTime(now + 1));
    EXPECT_NE(later["sign"], params["sign"]) << "the next second signs anew";

    auto parser = QVDreamPlanStopParser::jsonParserWithSelfClass();
    parser->setDataDictionary(json{{"stopResultTitle", "已终止"},
                                   {"dreamPlanStopTime", "2026-12-01"},
                                   {"dreamPlanCreateTime", "2026-01-01"},
                                   {"savedMoney", "1200.5"}});
    // The item is fetched once and read again after each new reply, so the parser must update this
    // same record and not replace it.
    auto item = parser->stopResultItem();
    EXPECT_EQ(item->title, "已终止");
    // A missing subtitle reads as empty text, while the amount and the two dates get their labels
    // from the parser; "1200.5" is also padded to two decimals and grouped.
    EXPECT_EQ(item->subTitle, "");
    EXPECT_EQ(item->savedMoney, "已攒入金额: 1,200.50元");
    EXPECT_EQ(item->dreamPlanStopTime, "梦想终止时间: 2026-12-01");
    EXPECT_EQ(item->dreamPlanCreateTime, "梦想添加时间: 2026-01-01");
    parser->setDataDictionary(json{{"stopResultTitle", "又"}});
    // The second reply has no savedMoney, and the line falls back to 0.00 instead of keeping
    // 1,200.50.
    EXPECT_EQ(item->savedMoney, "已攒入金额: 0.00元");
    parser->setDataDictionary(std::nullopt);
    EXPECT_EQ(item->title, "又") << "no data keeps the record";
}

class QVDreamStopTest : public QVDreamSaveInTestBase {};

TEST_F(QVDreamStopTest, StopByPasswordReturnsTheMoneyAndEndsOnTheResultPage) {
    makeUser();
    // The saved sum is uneven, so the later total of 10000 + 34567 = 44567 fen shows that the
    // money comes back to the last fen.
    seedPlans(json::array({{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "345.67"}}}), 10000);
    auto page = openDetail("dp1");

    // Cancel closes the dialog and nothing is asked.
    page->handleActionSheetClickEvent(0);
    auto dialog = childOf<QVDreamPlanStopDialogViewController>(page);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->titleLabel->text().empty()) << "the server's stop texts";
    dialog->handleCancelEvent(dialog->cancelButton);
    EXPECT_FALSE(childOf<QVDreamPlanStopDialogViewController>(page));
    settleNetwork();
    // The action type is still None after a cancel; it is expected to be Stop only once the dialog
    // is confirmed and the password pop-up is up.
    EXPECT_EQ(page->dreamPlanActionType(), QVDreamPlanActionTypeNone);

    page->handleActionSheetClickEvent(0);
    // The cancelled dialog has left the page, so the new one must be looked up again before its
    // button is used.
    dialog = childOf<QVDreamPlanStopDialogViewController>(page);
    ASSERT_TRUE(dialog);
    dialog->handleOKEvent(dialog->okButton);
    waitForPasswordPopup(*page);
    EXPECT_EQ(page->dreamPlanActionType(), QVDreamPlanActionTypeStop);
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVDreamPlanStopViewController>(top()) != nullptr;
    }));
    settle();
    EXPECT_EQ(demandFen(), 10000 + 34567);
    EXPECT_EQ(savedFen("dp1"), 0);
    // Status 3 is the stopped plan, as opposed to 2 for one that reached its goal.
    EXPECT_EQ(planStatus("dp1"), 3);
    const auto sent = requestsTo("/app/v1/plan/dreamPlan/stop");
    ASSERT_EQ(sent.size(), 1u);

    auto result = std::dynamic_pointer_cast<QVDreamPlanStopViewController>(top());
    EXPECT_EQ(result->savedMoneyLabel->text(), "已攒入金额: 345.67元");
    EXPECT_FALSE(result->navigationBar()->hasLeftBarItemAction()) << "no way back to the plan";
    // The swipe-back switch is static and so shared by every navigation controller. The result
    // page turns it off, and finishing must turn it on again, or later pages would lose the
    // gesture.
    EXPECT_FALSE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
    result->finishedAction(nullptr);
    settle();
    EXPECT_EQ(root_->viewControllers().size(), 1u) << "no total-assets page: to the root";
    EXPECT_TRUE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
}

TEST_F(QVDreamStopTest, WithoutPasswordAndCardTheSignedStopGoesOut) {
    makeUser({{"paymentPasswordStatus", 0}, {"isBindCard", 0}});
    seedPlans(json::array({{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "100.00"}}}), 0);
    auto page = openDetail("dp1");
    // Hands the page the status result directly, with no card, no review and no password, so
    // neither the dialog nor a password pop-up comes into play. The stop moves the plan's 100.00
    // to a balance that began at zero.
    page->handleUserStopPlanStatusCallBack(0, 0, 0);
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVDreamPlanStopViewController>(top()) != nullptr;
    }));
    EXPECT_EQ(demandFen(), 10000);
    EXPECT_EQ(planStatus("dp1"), 3);

    // A card under review without password: set a password first; nothing is sent.
    root_->popToRootViewControllerAnimated(false);
    settle();
    seedPlans(json::array({{{"id", "dp2"}, {"goal", "1000.00"}}}), 0);
    page = openDetail("dp2");
    // One stop has already gone out for dp1, so the check is that this count does not grow, not
    // that it is zero.
    const auto before = requestsTo("/app/v1/plan/dreamPlan/stop").size();
    page->handleUserStopPlanStatusCallBack(0, 1, 0);
    settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "为保障您的交易安全，请先设置支付密码");
    tapAlertButton("取消");
    settleNetwork();
    EXPECT_EQ(requestsTo("/app/v1/plan/dreamPlan/stop").size(), before);
}

// A stop whose answer never reads, under each fault: the page says the outcome is unknown with
// no spinner left, its button reloads the plan, and the plan's money came back at most once.
TEST_F(QVDreamStopTest, AStopWithoutAReadableAnswerIsToldAndNeverRepeated) {
    makeUser();
    int n = 0;
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        nextTry();
        // Each fault gets a plan of its own, because a plan that was really stopped in one pass
        // cannot serve the next.
        const std::string id = "dpf" + std::to_string(++n);
        seedPlans(json::array({{{"id", id}, {"goal", "1000.00"}, {"saved", "100.00"}}}), 0);
        // Read after seeding, so the sums below are measured against the balance of this pass.
        const auto demand = demandFen();
        auto page = openDetail(id);
        page->handleActionSheetClickEvent(0);
        auto dialog = childOf<QVDreamPlanStopDialogViewController>(page);
        ASSERT_TRUE(dialog);
        dialog->handleOKEvent(dialog->okButton);
        waitForPasswordPopup(*page);
        const auto stops = requestsTo("/app/v1/plan/dreamPlan/stop").size();
        // Armed only once the pop-up is up, just before the digits send the stop, so opening the
        // page and the status check run undisturbed.
        qvArmTradeFault(*server_, fault, "v1/plan/dreamPlan/stop");
        typeDigits(kPassword);
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        // The two sides must agree: status 3 exactly when the fault lets the server act. The
        // balance then rises by 10000 fen, and otherwise stays as it was.
        EXPECT_EQ(planStatus(id) == 3, fault.serverActs);
        EXPECT_EQ(demandFen(), demand + (fault.serverActs ? 10000 : 0));
        const auto loads = requestsTo("/app/v1/plan/dreamPlan/detail").size();
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(
            waitFor([&] { return requestsTo("/app/v1/plan/dreamPlan/detail").size() > loads; }));
        settleNetwork();
        settle(1);
        // Checked again after the reload, since a repeated stop could pay the 100.00 back a second
        // time; the request count below rules out a resend as well.
        EXPECT_EQ(demandFen(), demand + (fault.serverActs ? 10000 : 0));
        EXPECT_EQ(requestsTo("/app/v1/plan/dreamPlan/stop").size(), stops + 1);
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVDreamStopTest, FinishReturnsToTheUpperTotalAssetsPage) {
    auto lower = QVAppRoutes::makeScreen("QVHomeTotalAssetsViewController");
    auto upper = QVAppRoutes::makeScreen("QVHomeTotalAssetsViewController");
    ASSERT_TRUE(lower && upper);
    push(lower);
    push(upper);
    // A plain page lies between the result and the total-assets pages, so going back a single step
    // would end here and fail the test.
    push(ViewController::make<QVBaseViewController>());
    auto result = push(ViewController::make<QVDreamPlanStopViewController>());
    EXPECT_EQ(result->titleLabel->text(), "") << "empty texts stay empty";
    result->finishedAction(nullptr);
    settle();
    // Of two matching pages the one nearer the top wins; a search from the bottom of the stack
    // would return to the lower one.
    EXPECT_EQ(top(), upper);
}

}  // namespace
