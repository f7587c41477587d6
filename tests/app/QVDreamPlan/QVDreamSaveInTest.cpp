// The manual save-in of a dream plan: the amount rules (balance, remaining amount, whole
// hundreds) as exact money, the request's body and the reply's reading, and the whole road
// from the detail page through the payment password to qv-server's ledger, the success toast
// or the finished dialog, and the list page below asked to reload.

#include <gtest/gtest.h>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Model/QVDreamPlanSaveInRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanSaveInRules.h"
#include "QVDreamPlan/View/QVDreamPlanDetailCells.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "tests/app/QVDreamPlan/QVDreamSaveInTestFixture.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

// Tests the save-in from the bare amount rules up to a paid deposit. The rule test needs no page;
// the body and reply test drives the builder and parser directly, then puts the finished dialog on
// a blank host. The tests that pay keep one order: make the user, seed the plan and balance, open
// the detail page, ask for the save-in, wait for the password pop-up and only then type the
// digits. They check the outcome both on the page and in the server's ledger, which counts in fen
// (100 to the yuan).
QVMoney yuan(const char* text) { return QVMoney::parse(text).value(); }

// An amount above both limits is blamed on the smaller one: 600 with a balance of 550 and 500
// remaining names the remaining amount, while 600 with 400 and 500 names the balance. Both limits
// are inclusive, so 100 against 100.00 and 100 passes, and 99.99 on either side refuses it.
TEST(QVDreamSaveInRulesTest, AmountAgainstBalanceRemainingAndHundreds) {
    struct Case {
        const char* amount;
        const char* balance;
        const char* remaining;
        long tip;
        bool enabled;
    };
    // The button is enabled only in the rows without a tip. 350, 0 and 100.50 lie within both
    // limits, so the hundreds rule alone refuses them; zero is refused although it divides by 100.
    const Case cases[] = {
        {"300", "1000", "500", QVDreamPlanSaveInTipNone, true},
        {"350", "1000", "500", QVDreamPlanSaveInTipNotHundreds, false},
        {"600", "1000", "500", QVDreamPlanSaveInTipAboveRemaining, false},
        {"600", "500", "1000", QVDreamPlanSaveInTipAboveBalance, false},
        {"600", "550", "500", QVDreamPlanSaveInTipAboveRemaining, false},  // balance >= remaining
        {"600", "400", "500", QVDreamPlanSaveInTipAboveBalance, false},
        {"0", "1000", "500", QVDreamPlanSaveInTipNotHundreds, false},
        {"100.50", "1000", "500", QVDreamPlanSaveInTipNotHundreds, false},
        {"100", "100.00", "100", QVDreamPlanSaveInTipNone, true},
        {"100", "99.99", "1000", QVDreamPlanSaveInTipAboveBalance, false},
        {"100", "1000", "99.99", QVDreamPlanSaveInTipAboveRemaining, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " / " << c.balance << " / " << c.remaining);
        const auto check = QVDreamPlanSaveInRules::checkSavingMoney(yuan(c.amount), yuan(c.balance),
                                                                    yuan(c.remaining));
        EXPECT_EQ(check.tipShowType, c.tip);
        EXPECT_EQ(check.buttonEnabled, c.enabled);
    }
    // A balance of 99.999 counts as its two-decimal text, 100.00.
    EXPECT_EQ(QVDreamPlanSaveInRules::moneyFromYuan(99.999), QVMoney::fromFen(10000));
    // The first form is the bare text that savedMoney carries in the request body; the second is
    // grouped and has the unit, so 120000 fen reads 1,200.00元.
    EXPECT_EQ(QVDreamPlanSaveInRules::savingMoneyText(QVMoney::fromFen(30000)), "300.00");
    EXPECT_EQ(QVDreamPlanSaveInRules::paymentAmountText(QVMoney::fromFen(120000)), "1,200.00元");
}

class QVDreamSaveInTest : public QVDreamSaveInTestBase {};

TEST_F(QVDreamSaveInTest, BodyAndReplyReading) {
    makeUser();
    auto builder = QVDreamPlanSavingMoneyBuilder::jsonBuilderWithSelfClass();
    // The token's +, / and = must stand in the body exactly as passed in, and the amount arrives
    // as finished text, not as a number.
    builder->buildPostDataWithDreamPlanId("dp1", "tok+en/=", "300.00");
    const auto& body = builder->postData();
    EXPECT_NE(builder->requestURL().find("plan/addDreamPlan"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // userId is the first field. The loop below asks for the other fields in no particular order.
    EXPECT_EQ(body.rfind("userId=", 0), 0u) << body;
    for (const char* part : {"&statistics=", "&packageName=", "&dreamPlanId=dp1",
                             "&payToken=tok+en/=", "&savedMoney=300.00"})
        EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;

    // One parser reads three replies in a row, so the later checks show what a new reply clears
    // and what it leaves standing.
    auto parser = QVDreamPlanSavingMoneyParser::jsonParserWithSelfClass();
    parser->setSourceData({{"control", {{"type", 418}, {"error", 0}}},
                           {"data",
                            {{"dreamStatus", 2},
                             {"savingSuccessDescription", "好"},
                             {"completionInfo",
                              {{"title", "达成"},
                               {"subTitle", "副"},
                               {"operationContent", "行"},
                               {"showOperationStatus", 0}}}}}});
    EXPECT_EQ(parser->dreamStatus(), 2u);
    EXPECT_EQ(parser->successDescription(), "好");
    EXPECT_EQ(parser->dialogFinishedItem()->title, "达成");
    EXPECT_EQ(parser->dialogFinishedItem()->showOperationStatus, 0);
    // Without "completionInfo" the dialog has no texts (never the last reply's); without
    // "data" nothing changes.
    parser->setSourceData({{"control", {{"type", 418}}}, {"data", {{"dreamStatus", 1}}}});
    EXPECT_EQ(parser->dreamStatus(), 1u);
    EXPECT_EQ(parser->successDescription(), "");
    EXPECT_EQ(parser->dialogFinishedItem()->title, "");
    EXPECT_EQ(parser->dialogFinishedItem()->operationContent, "");
    parser->setSourceData({{"control", {{"type", 418}}}});
    EXPECT_EQ(parser->dreamStatus(), 1u);

    // The finished dialog shows the operation line only for status 1 with a text.
    for (int show : {0, 1}) {
        // Each value gets its own host page, popped at the end of the pass, so the second dialog
        // never meets the first one's host.
        auto host = push(ViewController::make<QVBaseViewController>());
        auto item = std::make_shared<QVDreamPlanDetailDialogFinishedItem>(
            QVDreamPlanDetailDialogFinishedItem{"达成", "副", "行", show});
        bool okCalled = false;
        auto dialog = QVDreamPlanDetailDialogMgr::showFinishedDialogInViewController(
            host, item, [&] { okCalled = true; });
        EXPECT_EQ(dialog->operationLabel->text(), show == 1 ? "行" : "");
        EXPECT_EQ(dialog->view()->superview(), host->view());
        // The block runs before handleOKEvent returns, which is why both results can be checked
        // without settling. It captures okCalled by reference, and that variable lives only for
        // this pass of the loop.
        dialog->handleOKEvent(dialog->okButton);
        EXPECT_TRUE(okCalled);
        EXPECT_FALSE(dialog->parentViewController()) << "closed before the caller's block ran";
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVDreamSaveInTest, TheAmountRulesDriveTheTipAndTheButton) {
    makeUser();
    // 500.00 is still missing from the goal and the balance is 1000.00 (100000 fen), so the
    // remaining amount is the tighter limit here.
    seedPlans(json::array({{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "500.00"}}}), 100000);
    auto page = openDetail("dp1");
    auto tips = page->savingMoneyTipCell();
    auto card = page->detailAccelerateCell();
    ASSERT_TRUE(tips && card);
    // No amount has been set yet: the page starts at 100.00, which passes the rules, so the button
    // is already enabled.
    EXPECT_EQ(page->savingMoney(), "100.00");
    EXPECT_EQ(tips->dreamPlanDetailTipShowType(), QVDreamPlanDetailTipShowTypeNone);
    EXPECT_TRUE(card->manualButton()->isEnabled());
    // The handler takes whole yuan, not fen: 600 becomes "600.00". It exceeds the 500.00 remaining
    // but not the balance, hence the description tip.
    page->handleAccelerateDreamPlanEvent(600);
    EXPECT_EQ(page->savingMoney(), "600.00");
    EXPECT_EQ(tips->dreamPlanDetailTipShowType(), QVDreamPlanDetailTipShowTypeDescription);
    EXPECT_FALSE(card->manualButton()->isEnabled());
    // 250 fits both limits and fails only as a broken hundred, so the tip must change while the
    // button stays disabled.
    page->handleAccelerateDreamPlanEvent(250);
    EXPECT_EQ(tips->dreamPlanDetailTipShowType(), QVDreamPlanDetailTipShowTypeHundred);
    EXPECT_FALSE(card->manualButton()->isEnabled());
}

TEST_F(QVDreamSaveInTest, SaveInByPasswordMovesTheExactAmountAndFlagsTheList) {
    makeUser();
    seedPlans(json::array({{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "300.00"}}}), 123456);
    // The list goes on the stack before the detail page, as it would when a person opens a plan
    // from it; the flag checked further down is set on this page.
    auto list = push(ViewController::make<QVDreamPlanListViewController>());
    settleNetwork();
    auto page = openDetail("dp1");
    page->handleAccelerateDreamPlanEvent(200);
    page->handleAddDreamPlanEvent();
    // The digits need the pop-up to be there, so typing must not start before this wait ends.
    waitForPasswordPopup(*page);
    EXPECT_EQ(page->dreamPlanActionType(), QVDreamPlanActionTypeSaveIn);
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return childOf<QVMarkToastViewController>(page) != nullptr; }));
    auto toast = childOf<QVMarkToastViewController>(page);
    EXPECT_TRUE(toast->isSuccess());
    EXPECT_NE(toast->message().find("200.00"), std::string::npos) << toast->message();
    // 1234.56 less 200.00 leaves 103456 fen, and the plan grows from 300.00 to 500.00. The odd fen
    // in the balance would expose an amount that had been rounded on the way.
    EXPECT_EQ(demandFen(), 123456 - 20000);
    EXPECT_EQ(savedFen("dp1"), 50000);
    EXPECT_TRUE(list->isAnimationRepeat()) << "the list reloads when it shows again";
    const auto sent = requestsTo("/app/plan/addDreamPlan");
    ASSERT_EQ(sent.size(), 1u);

    // The toast closes after 2 s and the page reloads with the new figures.
    const auto loads = requestsTo("/app/v1/plan/dreamPlan/detail").size();
    // Three seconds outlast the toast. The count of detail requests was taken before this, so the
    // wait below can be met only by a new load.
    settle(3);
    ASSERT_TRUE(
        waitFor([&] { return requestsTo("/app/v1/plan/dreamPlan/detail").size() > loads; }));
    settleNetwork();
    EXPECT_EQ(page->surplusMoneyLabel()->text(), "还需: 500.00元");
}

// The answer to a save-in is lost: the money may have moved. The page says so, then its
// figures come from the server before the user could save in again.
TEST_F(QVDreamSaveInTest, ASaveInWithoutAReadableAnswerSaysSoAndReloadsThePlan) {
    makeUser();
    // The plan is seeded once, ahead of the loop. A second row in the table would start from
    // 400.00 saved, and the 600.00元 label and the single request expected below would no longer
    // fit.
    seedPlans(json::array({{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "300.00"}}}), 100000);
    auto page = openDetail("dp1");
    struct Case {
        const char* name;
        qvserver::Fault fault;
        std::int64_t saved;  // fen in the plan afterwards
    };
    // The server books the deposit before its answer is spoilt, so 300.00 plus 100.00 gives 40000
    // fen although the page never learns of it.
    const Case cases[] = {
        {"acted, then bytes that decode to nothing",
         {.kind = qvserver::Fault::Kind::Garbage, .path = "plan/addDreamPlan"},
         40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault names the save-in path, so the status check before the password pop-up still
        // gets its normal answer.
        server_->core().injectFault(c.fault);
        page->handleAccelerateDreamPlanEvent(100);
        page->handleAddDreamPlanEvent();
        waitForPasswordPopup(*page);
        typeDigits(kPassword);
        ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
        EXPECT_EQ(alert()->title(), QVTradeOutcomeUnknown::kTitle);
        EXPECT_FALSE(QVToastView::sharedToastView()->superview()) << "no spinner left";
        EXPECT_EQ(savedFen("dp1"), c.saved);
        // Counted while the alert is still up, so the load waited for below is the one that its
        // button starts.
        const auto loads = requestsTo("/app/v1/plan/dreamPlan/detail").size();
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(
            waitFor([&] { return requestsTo("/app/v1/plan/dreamPlan/detail").size() > loads; }));
        settleNetwork();
        settle(3);
        EXPECT_EQ(page->surplusMoneyLabel()->text(), "还需: 600.00元");
        nextTry();
    }
    EXPECT_EQ(requestsTo("/app/plan/addDreamPlan").size(), 1u) << "never sent again by itself";
}

TEST_F(QVDreamSaveInTest, TheDepositThatReachesTheGoalShowsTheFinishedDialog) {
    makeUser();
    // 900.00 is saved and the page's starting amount of 100.00 is left untouched, so this deposit
    // lands exactly on the goal of 1000.00.
    seedPlans(json::array({{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "900.00"}}}), 50000);
    auto page = openDetail("dp1");
    page->handleAddDreamPlanEvent();
    waitForPasswordPopup(*page);
    typeDigits(kPassword);
    ASSERT_TRUE(
        waitFor([&] { return childOf<QVDreamPlanFinishedDialogViewController>(page) != nullptr; }));
    EXPECT_EQ(planStatus("dp1"), 2);
    // The goal reached, the plan's 1,000.00 went back to the balance at once.
    EXPECT_EQ(savedFen("dp1"), 0);
    // In fen: 50000 less the deposit of 10000, plus the whole plan of 100000, makes 140000.
    EXPECT_EQ(demandFen(), 50000 - 10000 + 100000);
    auto dialog = childOf<QVDreamPlanFinishedDialogViewController>(page);
    EXPECT_FALSE(dialog->titleLabel->text().empty());
    // Confirming the dialog leads the page to its finished state, where the usual rows give way to
    // a single one.
    dialog->handleOKEvent(dialog->okButton);
    settleNetwork();
    settle(3);
    EXPECT_FALSE(childOf<QVDreamPlanFinishedDialogViewController>(page));
    EXPECT_EQ(page->rowKinds(),
              std::vector<QVDreamPlanDetailRowKind>{QVDreamPlanDetailRowKind::Finished});
}

}  // namespace
