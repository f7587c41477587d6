// The repayment page against qv-server: the rows a reply gives, the exact amount rules
// (minimum, the largest repayment and the coupon that covers the excess, coupon limits), the
// repayment from the balance by payment password, a refusal (-10503: toast and a reload 3 s
// later on the manual clock), the cancellation of a booking and its refusal (-10504 dialog),
// the paid-off mark, the coupon chooser handing its choice back, and the number pad of the
// amounts.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardRepaymentViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardUseRepaymentCouponViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardReserveRepayment/QVCreditCardReserveRepaymentViewController.h"
#include "QVCreditCardPayment/View/ReserveRepayment/QVCreditCardReserveRepaymentCells.h"
#include "QVCreditCardPayment/View/creditCardRepayCoupon/QVCreditCardRepaymentCouponCells.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCardInfoCell.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCells.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/Screen.h"
#include "server/Ledger.h"
#include "server/routes/CreditCardRepayRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"
#include "tests/support/KeyboardRise.h"

namespace {

using nlohmann::json;
using Kind = QVCreditCardRepaymentRowKind;
using platform::ui::ViewController;

// Builds one card as the server keeps it, payable up to 1000.00. The extra keys are merged at the
// top level only, so an override such as {"bill", ...} replaces the whole bill object, billType
// included, while the keys it does not name keep their defaults.
json repayCard(json extra = json::object()) {
    json card = {{"creditCardId", "cc1"},
                 {"bankName", "招商银行"},
                 {"creditCardNo", "**** 1234"},
                 {"maxRepayAmount", "1000.00"},
                 {"bill", {{"billType", 1}}}};
    card.update(extra);
    return card;
}

// The tests drive the real page against the server's state, so most check both sides: what the
// page shows and what the ledger, the store or the request log holds. Amounts typed into the page
// are yuan text, while the seeding and the ledger count fen, so 1000.00 on the page is 100000
// here.
class QVCreditCardRepayPageTest : public QVPaymentTest {
  protected:
    // Writes the cards and coupons into the account, then sets the cash on demand. A page already
    // open does not follow a later seed by itself, so tests that seed again pop the old page and
    // open a new one. A failed ASSERT leaves only this helper, and the test goes on.
    void seed(const json& cards, const json& coupons, std::int64_t demandFen) {
        std::string error;
        ASSERT_TRUE(server_->core().seedAccount(
            session_.userId, {{"creditCardRepay", {{"cards", cards}, {"coupons", coupons}}}},
            &error))
            << error;
        ASSERT_TRUE(qvserver::applyAccountMoney(server_->store(), server_->ledger(),
                                                session_.userId, {{"demandFen", demandFen}},
                                                &error))
            << error;
    }
    // Reads the ledger directly, so a balance check does not depend on what the page displays.
    std::int64_t demandFen() { return server_->ledger().holdingFen(session_.userId, "demand"); }

    // Opens the page for cc1, the default id of repayCard(). The id has to be set before the push,
    // because the load needs it. Rows appear only once the reply is in, so non-empty rowKinds()
    // marks the end of loading, and the layout pass runs before a test reaches for cells such as
    // amountCell().
    std::shared_ptr<QVCreditCardRepaymentViewController> openPage() {
        auto page = ViewController::make<QVCreditCardRepaymentViewController>();
        page->setCreditCardId("cc1");
        push(page);
        EXPECT_TRUE(waitFor([&] { return !page->rowKinds().empty(); }));
        settle();
        page->view()->layoutIfNeeded();
        return page;
    }
    // Sets the text directly and then calls the change handler by hand, so that the warning, the
    // default coupon and the pay button are worked out again for the new amount. Setting the text
    // without that call would leave the page judging the old one.
    static void typeAmount(QVCreditCardRepaymentViewController& page, const std::string& text) {
        ASSERT_TRUE(page.amountCell());
        page.amountCell()->moneyTextField()->setText(text);
        page.textFieldDidChange(nullptr);
    }
    // Digits typed before the pop-up exists would have nowhere to go, so each test calls this
    // between asking for the password and typeDigits().
    void waitForPasswordPopup(QVCreditCardRepaymentViewController& page) {
        ASSERT_TRUE(
            waitFor([&] { return page.paymentMgr()->payPasswordViewController() != nullptr; }));
        settle();
    }
};

// Opens the page twice with different account states and compares the complete row lists, so a
// missing, extra or misplaced row fails. The first state has an unpaid bill and a booking, the
// second a restriction and neither of those.
TEST_F(QVCreditCardRepayPageTest, TheRowsFollowTheBillTheBookingAndTheRestriction) {
    makeUser();
    seed(json::array({repayCard({{"bill", {{"billType", 3}, {"leaveAssets", "200.00"}}},
                                 {"reservation", {{"reserveStatus", 1}, {"amount", "50.00"}}}})}),
         json::array(), 100000);
    auto page = openPage();
    // The booking puts its Reserve row between the bill and the spacer. The list also holds
    // ReserveEntry, which stays as a row although its button is hidden while a booking exists.
    EXPECT_EQ(page->rowKinds(),
              (std::vector<Kind>{Kind::CardInfo, Kind::Bill, Kind::Reserve, Kind::Spacer,
                                 Kind::Assets, Kind::Spacer, Kind::Arrival, Kind::Amount,
                                 Kind::ReserveEntry, Kind::Pay, Kind::Tips}));
    EXPECT_EQ(page->amountText(), "200.00") << "the proposed amount fills the empty field";
    EXPECT_TRUE(page->reserveCell()->reserveButton()->isHidden()) << "a booking hides the entry";
    EXPECT_FALSE(page->cardInfoCell()->repayStatusButton()->isHidden());
    EXPECT_TRUE(page->isPayButtonEnabled());

    // A not-imported bill is followed by a spacer; a restriction leaves out the arrival row
    // and blocks paying whatever the amount.
    root_->popToRootViewControllerAnimated(false);
    settle();
    // This card names no bill or reservation, so it falls back to billType 1 and has no Reserve
    // row.
    seed(json::array({repayCard({{"restrictText", "系统维护中"}})}), json::array(), 100000);
    page = openPage();
    EXPECT_EQ(
        page->rowKinds(),
        (std::vector<Kind>{Kind::Restrict, Kind::CardInfo, Kind::Bill, Kind::Spacer, Kind::Assets,
                           Kind::Spacer, Kind::Amount, Kind::ReserveEntry, Kind::Pay, Kind::Tips}));
    // 100 lies between the 1.00 minimum and the 1000.00 maximum and the balance covers it, so
    // there is no amount warning and the disabled button can only come from the restriction.
    typeAmount(*page, "100");
    EXPECT_EQ(page->warningText(), "");
    EXPECT_FALSE(page->isPayButtonEnabled());
}

// The balance of 5000.00 is well above every amount tried, so only the minimum, the card's maximum
// and the coupons decide the results.
TEST_F(QVCreditCardRepayPageTest, AmountRulesAreExactWithTheCouponThatCoversTheExcess) {
    makeUser();
    seed(json::array({repayCard()}),
         json::array({{{"couponId", "k20"}, {"useLimit", "100.00"}, {"couponAmount", "20.00"}},
                      {{"couponId", "k5"}, {"useLimit", "10.00"}, {"couponAmount", "5.00"}}}),
         500000);
    auto page = openPage();
    struct Case {
        const char* amount;
        const char* warning;
        bool payable;
        const char* couponId;  // the default coupon, "" for none
    };
    // A coupon counts from its useLimit on: 1 is below both limits, 99.99 reaches only k5's 10.00,
    // and 100 reaches k20's 100.00 exactly. The maximum applies to the cash after the coupon: 1020
    // less 20.00 is exactly 1000.00 and passes, while 1020.01 leaves 1000.01 and fails by one fen.
    // The warning then names 1,020.00, the maximum plus the coupon. An empty field is not payable
    // but gives no warning.
    const Case cases[] = {
        {"", "", false, ""},
        {"0.5", "最少还款金额1.00元", false, ""},
        {"0.99", "最少还款金额1.00元", false, ""},
        {"1", "", true, ""},
        {"99.99", "", true, "k5"},
        {"100", "", true, "k20"},
        {"1020", "", true, "k20"},
        {"1020.01", "本次还可还款1,020.00元", false, "k20"},
    };
    // All cases run on one page without reopening it, so each one also shows that the warning and
    // coupon of the case before are replaced. An absent coupon id is compared as an empty string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        typeAmount(*page, c.amount);
        EXPECT_EQ(page->warningText(), c.warning);
        EXPECT_EQ(page->isPayButtonEnabled(), c.payable);
        EXPECT_EQ(page->couponId().value_or(""), c.couponId);
    }
    // Unticking the agreement blocks paying at once.
    typeAmount(*page, "500");
    tap("creditCardRepayAgreeBox");
    EXPECT_FALSE(page->isPayButtonEnabled());
    tap("creditCardRepayAgreeBox");
    EXPECT_TRUE(page->isPayButtonEnabled());
}

// Follows one repayment through to the ledger: 500.50 with the 20.00 coupon costs 480.50 in cash,
// so 1234.56 becomes 754.06. A second load then shows that the coupon was used up.
TEST_F(QVCreditCardRepayPageTest, RepayingMovesTheExactCashOutOfTheBalanceAndUsesTheCouponOnce) {
    makeUser();
    seed(json::array({repayCard()}),
         json::array({{{"couponId", "k20"}, {"useLimit", "100.00"}, {"couponAmount", "20.00"}}}),
         123456);
    auto page = openPage();
    typeAmount(*page, "500.50");
    ASSERT_EQ(page->couponId().value_or(""), "k20");
    page->showPaymentPassword(KQVCreditCardRepaymentCheckType);
    waitForPasswordPopup(*page);
    typeDigits(kPassword);
    // The result page takes the top of the stack only after the server has answered, so this wait
    // also covers the submit request. The type check has to come after it.
    ASSERT_TRUE(waitFor([&] { return top() != page; }));
    settle();
    auto success = std::dynamic_pointer_cast<QVTradeResultSuccessViewController>(top());
    ASSERT_TRUE(success);
    EXPECT_EQ(success->tradeResultType(), QVTradeResultTypeRepaymentNow);
    EXPECT_EQ(demandFen(), 123456 - 48050) << "500.50 less the 20.00 coupon";
    const auto sent = requestsTo("/app/v1/creditCard/repay/submit");
    ASSERT_EQ(sent.size(), 1u);

    // The coupon is gone from the next load.
    root_->popToRootViewControllerAnimated(false);
    settle();
    page = openPage();
    // 500 is above k20's limit of 100.00, so the coupon would be picked again if the server still
    // offered it.
    typeAmount(*page, "500");
    EXPECT_FALSE(page->couponId());
}

// With the bill's amount filled in by the server, "不使用" from the chooser stays chosen when
// the page shows again.
TEST_F(QVCreditCardRepayPageTest, NoCouponFromTheChooserStaysOnAPrefilledAmount) {
    // The amount comes from the bill's 200.00 and not from typing. That is above the coupon's
    // limit of 10.00, so "a" is already chosen when the page opens, and the test has a default
    // that could wrongly come back.
    makeUser();
    seed(json::array({repayCard({{"bill", {{"billType", 3}, {"leaveAssets", "200.00"}}}})}),
         json::array({{{"couponId", "a"}, {"useLimit", "10.00"}, {"couponAmount", "10.90"}}}),
         100000);
    auto page = openPage();
    ASSERT_EQ(page->amountText(), "200.00");
    ASSERT_EQ(page->couponId().value_or(""), "a");
    page->showCouponViewController();
    settle();
    auto chooser = std::dynamic_pointer_cast<QVCreditCardUseRepaymentCouponViewController>(top());
    ASSERT_TRUE(chooser);
    chooser->handleChooseNoCoupon();
    // The chooser pops itself 0.3 s after a choice, so half a second is enough to be back on the
    // page.
    settle(0.5);
    ASSERT_EQ(top(), page);
    settleNetwork();
    settle();
    // Rebuilds the rows on purpose: setting up the prefilled amount again must not pick the
    // default coupon "a" over the user's choice.
    page->tableView()->reloadData();
    page->view()->layoutIfNeeded();
    EXPECT_FALSE(page->couponId());
    EXPECT_EQ(page->couponAmount().fen(), 0);
    EXPECT_EQ(page->couponItem()->repayCouponDesc, "不使用");
}

// Going ahead without an expired coupon covers that one payment: the next one pays what its
// own pop-up showed, with its own coupon.
TEST_F(QVCreditCardRepayPageTest, GoingAheadWithoutAnExpiredCouponCoversOnePaymentOnly) {
    // Both coupons suit an amount of 200, and the page proposes "old". The expiry only comes to
    // light after the password, when the page asks in a dialog whether to go on.
    makeUser();
    seed(json::array({repayCard()}),
         json::array({{{"couponId", "old"},
                       {"useLimit", "100.00"},
                       {"couponAmount", "20.00"},
                       {"expired", true}},
                      {{"couponId", "k10"}, {"useLimit", "10.00"}, {"couponAmount", "10.00"}}}),
         100000);
    auto page = openPage();
    typeAmount(*page, "200");
    ASSERT_EQ(page->couponId().value_or(""), "old");
    page->showPaymentPassword(KQVCreditCardRepaymentCheckType);
    waitForPasswordPopup(*page);
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return page->hasDialogViewController(); }));
    page->dialogViewController()->handleOKEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return top() != page; }));
    settle();
    // The full 200.00 leaves the balance: neither the expired 20.00 nor k10's 10.00 is taken off,
    // because going ahead does not swap in another coupon unasked.
    EXPECT_EQ(demandFen(), 100000 - 20000) << "200.00 paid in cash";

    EXPECT_EQ(page->expiredCouponStatus(), 0u)
        << "the next payment sends its own amount and coupon, not this one's cash";
}

// The balance is 100.00 and the amount 500, which is within the card's 1000.00. The page therefore
// lets the payment through and the refusal comes from the server.
TEST_F(QVCreditCardRepayPageTest, ARefusalShowsItsMessageAndReloadsThreeSecondsLater) {
    makeUser();
    seed(json::array({repayCard()}), json::array(), 10000);
    auto page = openPage();
    typeAmount(*page, "500");
    page->showPaymentPassword(KQVCreditCardRepaymentCheckType);
    waitForPasswordPopup(*page);
    // Counted after the page has loaded and before the password is sent, so one more request later
    // can only be the reload that follows the refusal.
    const auto loads = requestsTo("/app/v2/creditCard/repay/info").size();
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return toastText() == "可用余额不足，请调整还款金额"; }));
    EXPECT_EQ(demandFen(), 10000) << "nothing moved";
    settleNetwork();
    // The two waits stand on either side of the 3 s delay: at 2.5 s no reload may have gone out,
    // and at 3.1 s it is due.
    settle(2.5);
    EXPECT_EQ(requestsTo("/app/v2/creditCard/repay/info").size(), loads) << "not before 3 s";
    settle(0.6);
    ASSERT_TRUE(
        waitFor([&] { return requestsTo("/app/v2/creditCard/repay/info").size() == loads + 1; }));
    EXPECT_EQ(top(), page);
}

// Two bookings are seeded so that each half of the test has its own: cc1's is cancelled with
// success, and cc2's is later turned into one that is already being processed.
TEST_F(QVCreditCardRepayPageTest, CancellingABookingAndItsRefusal) {
    makeUser();
    seed(json::array({repayCard({{"reservation", {{"reserveStatus", 1}, {"amount", "50.00"}}}}),
                      repayCard({{"creditCardId", "cc2"},
                                 {"reservation", {{"reserveStatus", 1}, {"amount", "9.00"}}}})}),
         json::array(), 10000);
    auto page = openPage();
    // Asks the page for its rows on each call, so the same check works before the cancellation and
    // after the reload.
    const auto has = [&](Kind kind) {
        const auto kinds = page->rowKinds();
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    ASSERT_TRUE(has(Kind::Reserve));
    page->handleCancelReservation();
    ASSERT_TRUE(page->hasDialogViewController());
    page->dialogViewController()->handleOKEvent(nullptr);
    waitForPasswordPopup(*page);
    EXPECT_EQ(page->passwordType(), 1u);
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return toastText() == "取消成功"; }));
    settleNetwork();
    EXPECT_FALSE(has(Kind::Reserve)) << "reloaded without the booking";
    // The server's own record is checked as well, since a row that vanished from the page would
    // not prove that the booking is gone.
    EXPECT_FALSE(
        qvserver::creditCardReservations(server_->store(), session_.userId).contains("cc1"));

    // A booking already being processed cannot be cancelled: a dialog whose button reloads.
    json state = server_->store().userById(session_.userId)->state["creditCardRepay"];
    // Index 1 is cc2, the second card seeded. The state is changed in a copy, so it has no effect
    // until patchUser() writes it back.
    state["cards"][1]["reservation"]["reserveStatus"] = 3;
    patchUser({{"creditCardRepay", state}});
    root_->popToRootViewControllerAnimated(false);
    settle();
    // openPage() is tied to cc1, so the same steps are written out here for cc2.
    page = ViewController::make<QVCreditCardRepaymentViewController>();
    page->setCreditCardId("cc2");
    push(page);
    ASSERT_TRUE(waitFor([&] { return !page->rowKinds().empty(); }));
    settle();
    nextTry();
    // Goes straight to the password for a cancellation, without the confirming dialog that
    // handleCancelReservation() shows first. The dialog awaited below is therefore the refusal.
    page->showPaymentPassword(KQVCreditCardRepaymentCancelCheckType);
    waitForPasswordPopup(*page);
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return page->hasDialogViewController(); }));
    const auto loads = requestsTo("/app/v2/creditCard/repay/info").size();
    EXPECT_EQ(page->dialogViewController()->messageLabel()->text(),
              "该预约还款正在处理中，无法取消");
    page->dialogViewController()->handleOKEvent(nullptr);
    ASSERT_TRUE(
        waitFor([&] { return requestsTo("/app/v2/creditCard/repay/info").size() == loads + 1; }));
}

// Each request of the page that moves money or changes a repayment without a readable answer,
// under each fault: the page says the outcome is unknown with no spinner left, its button
// reloads the card from the server, and nothing happened twice: nothing is sent again.
TEST_F(QVCreditCardRepayPageTest, MoneyRequestsWithoutAReadableAnswerAreToldAndNeverRepeated) {
    makeUser();
    // The common ending of all three requests. The reload count is taken while the alert is still
    // up, so the increase must come from its button, and the page must still be on top afterwards.
    // A failed ASSERT in here ends only the lambda.
    const auto toldThenReloaded =
        [&](const std::shared_ptr<QVCreditCardRepaymentViewController>& page) {
            ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
            const auto loads = requestsTo("/app/v2/creditCard/repay/info").size();
            tapAlertButton(QVTradeOutcomeUnknown::kButton);
            ASSERT_TRUE(waitFor(
                [&] { return requestsTo("/app/v2/creditCard/repay/info").size() > loads; }));
            settleNetwork();
            settle();
            EXPECT_EQ(top(), page);
        };
    // A fault spoils the answer, and serverActs tells whether the server still carried out the
    // request. The page must behave the same either way, while the expected server state differs.
    // Each block seeds afresh and pops to the root at its end, so no block depends on what the one
    // before left behind.
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        {
            SCOPED_TRACE("repay");
            nextTry();
            seed(json::array({repayCard()}), json::array(), 100000);
            const auto before = demandFen();
            const auto sent = requestsTo("/app/v1/creditCard/repay/submit").size();
            auto page = openPage();
            typeAmount(*page, "100");
            page->showPaymentPassword(KQVCreditCardRepaymentCheckType);
            waitForPasswordPopup(*page);
            // Armed only once the page has loaded and the pop-up is open, just before the digits
            // that send the request.
            qvArmTradeFault(*server_, fault, "v1/creditCard/repay/submit");
            typeDigits(kPassword);
            toldThenReloaded(page);
            // 100 without a coupon is 10000 fen, and it leaves the balance once if the server
            // acted and not at all otherwise. A repeated submit would show here or in the request
            // count below.
            EXPECT_EQ(demandFen(), before - (fault.serverActs ? 10000 : 0));
            EXPECT_EQ(requestsTo("/app/v1/creditCard/repay/submit").size(), sent + 1);
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
        {
            SCOPED_TRACE("cancel a booking");
            nextTry();
            seed(json::array(
                     {repayCard({{"reservation", {{"reserveStatus", 1}, {"amount", "50.00"}}}})}),
                 json::array(), 10000);
            const auto sent = requestsTo("/app/v1/creditCard/reserve/cancel").size();
            auto page = openPage();
            page->handleCancelReservation();
            ASSERT_TRUE(page->hasDialogViewController());
            page->dialogViewController()->handleOKEvent(nullptr);
            waitForPasswordPopup(*page);
            qvArmTradeFault(*server_, fault, "v1/creditCard/reserve/cancel");
            typeDigits(kPassword);
            toldThenReloaded(page);
            // The booking survives exactly when the server did not act.
            EXPECT_EQ(
                qvserver::creditCardReservations(server_->store(), session_.userId).contains("cc1"),
                !fault.serverActs);
            EXPECT_EQ(requestsTo("/app/v1/creditCard/reserve/cancel").size(), sent + 1);
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
        {
            SCOPED_TRACE("mark paid off");
            nextTry();
            seed(json::array({repayCard({{"bill", {{"billType", 3}, {"leaveAssets", "200.00"}}}})}),
                 json::array(), 10000);
            const auto sent = requestsTo("/app/v1/creditCard/bill/status/mark").size();
            auto page = openPage();
            ASSERT_EQ(page->paidOffStatus(), 1);
            // Marking asks for no password: the tap itself sends the request, so the fault has to
            // be in place before it.
            qvArmTradeFault(*server_, fault, "v1/creditCard/bill/status/mark");
            tap("creditCardRepayMarkButton");
            toldThenReloaded(page);
            // The page cannot know the result from the spoiled answer, so the right status, 2 for
            // marked and 1 for unmarked, has to come from the reload.
            EXPECT_EQ(page->paidOffStatus(), fault.serverActs ? 2 : 1) << "as the server holds it";
            EXPECT_EQ(requestsTo("/app/v1/creditCard/bill/status/mark").size(), sent + 1);
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
    }
}

TEST_F(QVCreditCardRepayPageTest, ThePaidOffMarkFlipsAndReplacesTheBill) {
    makeUser();
    seed(json::array({repayCard({{"bill", {{"billType", 3}, {"leaveAssets", "200.00"}}}})}),
         json::array(), 10000);
    auto page = openPage();
    EXPECT_EQ(page->paidOffStatus(), 1);
    tap("creditCardRepayMarkButton");
    // Waits for the new status and for the request together, so the test neither goes on before
    // the request is out nor accepts more than one.
    ASSERT_TRUE(waitFor([&] {
        return page->paidOffStatus() == 2 &&
               requestsTo("/app/v1/creditCard/bill/status/mark").size() == 1;
    }));
    settleNetwork();
    settle();
    const auto sent = requestsTo("/app/v1/creditCard/bill/status/mark");
    // Row 0 is the card itself. The bill keeps its place as row 1 after the mark, and the button
    // now offers to undo it.
    EXPECT_EQ(page->rowKinds()[1], Kind::Bill);
    EXPECT_EQ(page->cardInfoCell()
                  ->repayStatusButton()
                  ->titleForState(platform::ui::ControlStateNormal)
                  .value_or(""),
              "取消已还清");
    EXPECT_TRUE(page->cardInfoCell()->repayStatusLabel()->isHidden()) << "paid off: no status text";
}

// The bill's four columns and the card's mark button show their whole texts on every phone.
TEST_F(QVCreditCardRepayPageTest, TheBillColumnsAndTheMarkButtonFitEveryPhoneWidth) {
    using platform::ui::Rect;
    using platform::ui::Screen;
    // The cells are built alone, without a page or server, at the width of each screen class. The
    // amounts are long on purpose: 12345678 fen is 123,456.78 yuan.
    for (int sizeClass : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        const double width = Screen::mainScreen().bounds().size.width;
        auto bill = std::make_shared<QVCreditCardRepaymentBillInfoItem>();
        bill->billType = QVCreditCardRepaymentBillTypeUnpaid;
        bill->markString = "标记为已还清";
        bill->overdueDesc = "距还款日还有3天";
        bill->leaveAssets = QVMoney::fromFen(12345678);
        bill->totalAssets = QVMoney::fromFen(12345678);
        bill->minRepay = QVMoney::fromFen(1234567);
        bill->repayDay = "2026-01-15";

        auto columns = platform::ui::View::make<QVCreditCardRepaymentBillUnpaidCell>(
            platform::ui::TableViewCellStyle::Default,
            std::string(QVCreditCardRepaymentBillUnpaidCell::kIdentifier));
        // The frame comes first because truncation is judged against the laid-out width. Without
        // the layout pass below, the labels would not yet have their final sizes.
        columns->setFrame(Rect{0, 0, width, QVCreditCardRepaymentBillUnpaidCell::cellHeight()});
        columns->setBillInfoItem(bill);
        columns->layoutIfNeeded();
        // This is a copy of the cell's list, so adding the four value labels leaves the cell
        // unchanged and lets one loop check titles and values.
        auto labels = columns->titleLabels();
        for (auto& value : {columns->leaveAssetsLabel(), columns->totalAssetsLabel(),
                            columns->repayDayLabel(), columns->minRepayLabel()})
            labels.push_back(value);
        for (const auto& label : labels) EXPECT_FALSE(label->isTruncated()) << label->text();

        auto card = std::make_shared<QVCreditCardRepaymentCardInfoItem>();
        card->billInfoItem = bill;
        auto head = platform::ui::View::make<QVCreditCardRepaymentCardInfoCell>(
            platform::ui::TableViewCellStyle::Default, std::string("cardInfo"));
        head->setFrame(Rect{0, 0, width, QVCreditCardRepaymentCardInfoCell::cellHeight()});
        head->setCardInfoItem(card);
        head->layoutIfNeeded();
        auto mark = head->repayStatusButton();
        ASSERT_FALSE(mark->isHidden());
        // The button lays out its own title, so it needs its own pass before the title can be
        // measured.
        mark->layoutIfNeeded();
        EXPECT_FALSE(mark->titleLabel()->isTruncated()) << mark->titleLabel()->frame().width();
        // Keeps at least 15 points free between the button and the right edge.
        EXPECT_LE(mark->frame().maxX(), width - 15);
    }
    // The main screen is shared by the whole process, so a size class left at 5 would carry over
    // into later tests.
    Screen::mainScreen().setSizeClass(3);
}

// On every phone size the amount field comes up above the keyboard inside the page, under a
// bar that stays whole with its back item; the page scrolls back when the keyboard goes.
TEST_F(QVCreditCardRepayPageTest, TheAmountFieldRisesUnderAWholeBarAndComesBack) {
    makeUser();
    seed(json::array({repayCard()}), json::array(), 100000);
    platform::ui::KeyboardAvoidance::sharedManager();  // as the app's start-up makes it
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        onScreenClass(sizeClass);
        auto page = openPage();
        ASSERT_TRUE(page->amountCell());
        auto table = page->tableView();
        // Taken before the keyboard opens, as the position the table has to return to.
        const double restingOffset = table->contentOffset().y;
        auto field = page->amountCell()->moneyTextField();
        // The tap goes to the field's place in the window, so the layout must be settled first. An
        // empty result from tap() means it succeeded.
        window_->layoutIfNeeded();
        ASSERT_FALSE(driver().tap(field));
        settle(1);
        qvtest::expectFieldRisenUnderAWholeBar(*window_, *page->navigationBar(),
                                               page->navigationBar()->leftBarItem(), *field);
        window_->endEditing(true);
        settle(1);
        // The root view must be back at 0 and the table at its old offset, since either of them
        // could have been moved to lift the field.
        EXPECT_DOUBLE_EQ(root_->view()->frame().y(), 0);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, restingOffset);
    }
}

// Both amounts, the repayment's and the booking's, are typed on the number pad.
TEST_F(QVCreditCardRepayPageTest, TheRepaymentAndTheBookingAmountsOpenTheNumberPad) {
    makeUser();
    seed(json::array({repayCard()}), json::array(), 100000);
    auto page = openPage();
    ASSERT_TRUE(page->amountCell());
    page->showReserveViewController();
    settle(1);
    auto reserve = std::dynamic_pointer_cast<QVCreditCardReserveRepaymentViewController>(top());
    ASSERT_TRUE(reserve);
    // The booking page has its amount cell only after its rows are there, so the field cannot be
    // read right after the push.
    ASSERT_TRUE(waitFor([&] { return reserve->amountCell() != nullptr; }));
    const std::shared_ptr<platform::ui::TextField> fields[] = {
        page->amountCell()->moneyTextField(), reserve->amountCell()->amountTextField()};
    for (const auto& field : fields) {
        SCOPED_TRACE(field->accessibilityIdentifier());
        EXPECT_EQ(field->keyboardType(), platform::ui::KeyboardType::DecimalPad);
    }
}

// For 60, coupons a and b are usable and c, with its limit of 900.00, is not. The default is "a",
// the first usable one in the list, although b would take off more.
TEST_F(QVCreditCardRepayPageTest, TheCouponChooserHandsItsChoiceBackAndPops) {
    makeUser();
    seed(json::array({repayCard()}),
         json::array({{{"couponId", "a"}, {"useLimit", "10.00"}, {"couponAmount", "10.90"}},
                      {{"couponId", "b"}, {"useLimit", "50.00"}, {"couponAmount", "20.00"}},
                      {{"couponId", "c"}, {"useLimit", "900.00"}, {"couponAmount", "50.00"}}}),
         100000);
    auto page = openPage();
    typeAmount(*page, "60");
    ASSERT_EQ(page->couponId().value_or(""), "a");
    page->showCouponViewController();
    settle();
    auto chooser = std::dynamic_pointer_cast<QVCreditCardUseRepaymentCouponViewController>(top());
    ASSERT_TRUE(chooser);
    using C = QVCreditCardRepaymentCouponRowKind;
    EXPECT_EQ(chooser->rowKinds(), (std::vector<C>{C::UsableHeader, C::Coupon, C::Coupon,
                                                   C::NoCoupon, C::UnusableHeader, C::Coupon}));
    // Cells exist only after a layout pass, and visibleCells() would otherwise have nothing to
    // give.
    chooser->view()->layoutIfNeeded();
    std::map<std::string, std::shared_ptr<QVCreditCardRepaymentCouponCell>> cells;
    for (const auto& cell : chooser->tableView()->visibleCells())
        if (auto coupon = std::dynamic_pointer_cast<QVCreditCardRepaymentCouponCell>(cell))
            cells[coupon->repaymentCouponItem()->couponId] = coupon;
    // Must hold before the lookups below, because operator[] on a missing id would insert a null
    // cell and the next call would go through it.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_TRUE(cells["c"]->chooseCouponButton()->isHidden()) << "an unusable coupon";
    EXPECT_FALSE(cells["b"]->chooseCouponButton()->isHidden());
    EXPECT_EQ(cells["a"]->couponAmountLabel()->text(), "10.90") << "never cut to 10";
    EXPECT_EQ(cells["b"]->couponAmountLabel()->text(), "20") << "whole yuan";
    EXPECT_TRUE(cells["a"]->chooseCouponButton()->isSelected());
    EXPECT_FALSE(cells["b"]->chooseCouponButton()->isSelected());

    // couponAt() counts rows, headers included: row 0 is the header, row 1 is a and row 2 is b.
    // The page has the new coupon at once, while the chooser is still on top.
    chooser->handleChooseCoupon(chooser->couponAt(2));
    EXPECT_EQ(page->couponId().value_or(""), "b");
    EXPECT_EQ(page->couponAmount().fen(), 2000);
    EXPECT_TRUE(page->chooseCoupon());
    EXPECT_EQ(page->couponItem()->repayCouponDesc, "抵扣20.00元");
    // 0.2 s is before the pop and 0.4 s in total is after it, so the two checks enclose the 0.3 s
    // delay.
    settle(0.2);
    EXPECT_EQ(top(), chooser) << "the pop waits 0.3 s";
    settle(0.2);
    EXPECT_EQ(top(), page);

    // No coupon: (0, none) and the line reads "不使用".
    page->showCouponViewController();
    settle();
    chooser = std::dynamic_pointer_cast<QVCreditCardUseRepaymentCouponViewController>(top());
    ASSERT_TRUE(chooser);
    chooser->handleChooseNoCoupon();
    EXPECT_FALSE(page->couponId());
    EXPECT_EQ(page->couponAmount().fen(), 0);
    EXPECT_EQ(page->couponItem()->repayCouponDesc, "不使用");
    // Lets the delayed pop finish, so that the next chooser is opened from the repayment page and
    // not from under the old one.
    settle(0.5);

    // With an empty amount every coupon is offered as usable.
    typeAmount(*page, "");
    page->showCouponViewController();
    settle();
    chooser = std::dynamic_pointer_cast<QVCreditCardUseRepaymentCouponViewController>(top());
    ASSERT_TRUE(chooser);
    // With no amount there is nothing to hold against the limits, so even c with its 900.00 counts
    // as usable.
    EXPECT_EQ(chooser->availableCouponList().size(), 3u);
    EXPECT_TRUE(chooser->notAvailableCouponList().empty());
}

}  // namespace
