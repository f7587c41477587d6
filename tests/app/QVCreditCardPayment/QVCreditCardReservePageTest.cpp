// The reservation page against qv-server: its rows, the amount and day rules of the submit
// button, a booking confirmed by payment password that the server keeps, and the
// automatic-reservation switch (dialog before switching on, at once when off, put back when
// the server refuses).

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseUI/QVDatePickerViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardReserveRepayment/QVCreditCardReserveRepaymentViewController.h"
#include "QVCreditCardPayment/View/ReserveRepayment/QVCreditCardReserveRepaymentCells.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCells.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "server/routes/CreditCardRepayRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"
#include "tests/support/GoldenImage.h"

namespace {

using nlohmann::json;
using RKind = QVCreditCardReserveRowKind;
using platform::ui::ViewController;

class QVCreditCardReservePageTest : public QVPaymentTest {
  protected:
    void seedCard(json extra = json::object()) {
        json card = {{"creditCardId", "cc1"},
                     {"bankName", "招商银行"},
                     {"maxRepayAmount", "2000.00"},
                     {"bill", {{"billType", 1}}},
                     {"autoReserve", 2}};
        card.update(extra);
        std::string error;
        ASSERT_TRUE(server_->core().seedAccount(
            session_.userId, {{"creditCardRepay", {{"cards", json::array({card})}}}}, &error))
            << error;
    }
    std::shared_ptr<QVCreditCardReserveRepaymentViewController> openPage(
        const std::string& id = "cc1") {
        auto page = ViewController::make<QVCreditCardReserveRepaymentViewController>();
        page->setCreditCardId(id);
        push(page);
        EXPECT_TRUE(waitFor([&] { return !page->rowKinds().empty(); }));
        settle();
        page->view()->layoutIfNeeded();
        return page;
    }
    static void typeAmount(QVCreditCardReserveRepaymentViewController& page,
                           const std::string& text) {
        ASSERT_TRUE(page.amountCell());
        page.amountCell()->amountTextField()->setText(text);
        page.textFieldDidChange(nullptr);
    }
    json repayState() {
        return server_->store().userById(session_.userId)->state["creditCardRepay"];
    }
};

TEST_F(QVCreditCardReservePageTest, RowsAndTheSubmitRule) {
    makeUser();
    seedCard();
    auto page = openPage();
    EXPECT_EQ(page->rowKinds(),
              (std::vector<RKind>{RKind::CardInfo, RKind::Bill, RKind::Spacer, RKind::Assets,
                                  RKind::Spacer, RKind::Amount, RKind::Spacer, RKind::AutoSwitch,
                                  RKind::Warning, RKind::Submit, RKind::Tips}));
    struct Case {
        const char* amount;
        const char* warning;
    };
    const Case cases[] = {
        {"0.5", "最少还款金额1.00元"},
        {"2000.01", "单笔还款不能超过2,000.00元哦~"},
        {"", ""},
        {"2000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        typeAmount(*page, c.amount);
        EXPECT_EQ(page->warningText(), c.warning);
        EXPECT_FALSE(page->isSubmitEnabled()) << "no day chosen yet";
    }
    page->handleOKBlock("3月5日", "03-05");
    EXPECT_TRUE(page->isSubmitEnabled());
    EXPECT_EQ(page->dateLabelText(), "3月5日");
    tap("creditCardRepayAgreeBox");
    EXPECT_FALSE(page->isSubmitEnabled()) << "unticked";
    tap("creditCardRepayAgreeBox");
    EXPECT_TRUE(page->isSubmitEnabled());
    typeAmount(*page, "0.99");
    EXPECT_FALSE(page->isSubmitEnabled());
}

TEST_F(QVCreditCardReservePageTest, ABookingForAChosenDayIsKeptByTheServer) {
    makeUser();
    seedCard();
    auto page = openPage();
    typeAmount(*page, "1500.5");
    tap("creditCardReserveDateButton");
    settle(0.5);
    auto picker = page->datePickerViewController();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->parentViewController(), page);
    ASSERT_GE(picker->monthsArray().size(), 2u);
    picker->pickerView()->selectRowByUser(1, 0);  // the first day of the next month
    const std::string chosen = picker->dateString();
    picker->completionAction(nullptr);
    settle(0.5);
    EXPECT_EQ(page->dateString(), chosen);
    EXPECT_EQ(page->dateLabelText(),
              QVCreditCardReserveRepaymentViewController::formartDateString(chosen));
    ASSERT_TRUE(page->isSubmitEnabled());

    tap("creditCardRepayPayButton");
    ASSERT_TRUE(
        waitFor([&] { return page->paymentMgr()->payPasswordViewController() != nullptr; }));
    settle();
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return top() != page; }));
    settle();
    auto success = std::dynamic_pointer_cast<QVTradeResultSuccessViewController>(top());
    ASSERT_TRUE(success);
    EXPECT_EQ(success->tradeResultType(), QVTradeResultTypeRepaymentReserved);
    const auto sent = requestsTo("/app/v1/creditCard/reserve/submit");
    ASSERT_EQ(sent.size(), 1u);
    const auto bookings = qvserver::creditCardReservations(server_->store(), session_.userId);
    ASSERT_TRUE(bookings.contains("cc1"));
    EXPECT_EQ(bookings["cc1"]["date"], chosen);
    EXPECT_EQ(bookings["cc1"]["amount"], "1500.50");
}

// The page stays open while the app is away (the phone suspends it): the days offered on the
// return start after the server's today then, not after the day the page was read on.
TEST_F(QVCreditCardReservePageTest, TheDaysOfferedAfterATimeAwayStartAfterTheServersToday) {
    makeUser();
    seedCard();
    auto page = openPage();
    auto& clock = dynamic_cast<platform::ManualClock&>(platform::RunLoop::main().clock());
    clock.set(clock.now() + 30 * 24 * 3600.0);
    tap("creditCardReserveDateButton");
    settle(0.5);
    auto picker = page->datePickerViewController();
    ASSERT_TRUE(picker);
    const auto tomorrow = QVDate::serverDay(platform::RunLoop::main().now(), 1);
    EXPECT_EQ(picker->startDate().year, std::to_string(tomorrow.year));
    EXPECT_EQ(picker->startDate().month, std::to_string(tomorrow.month));
    EXPECT_EQ(picker->startDate().day, std::to_string(tomorrow.day));
}

// A booking whose answer never reads, under each fault: the page says the outcome is unknown
// with no spinner left, its button goes back to the page below (which reloads the card from
// the server), and the booking is never sent again.
TEST_F(QVCreditCardReservePageTest, ABookingWithoutAReadableAnswerIsToldAndNeverRepeated) {
    makeUser();
    int n = 0;
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        nextTry();
        const std::string id = "ccf" + std::to_string(++n);
        seedCard({{"creditCardId", id}});
        auto page = openPage(id);
        typeAmount(*page, "100");
        tap("creditCardReserveDateButton");
        settle(0.5);
        auto picker = page->datePickerViewController();
        ASSERT_TRUE(picker);
        picker->pickerView()->selectRowByUser(1, 0);
        picker->completionAction(nullptr);
        settle(0.5);
        ASSERT_TRUE(page->isSubmitEnabled());
        tap("creditCardRepayPayButton");
        ASSERT_TRUE(
            waitFor([&] { return page->paymentMgr()->payPasswordViewController() != nullptr; }));
        settle();
        const auto sent = requestsTo("/app/v1/creditCard/reserve/submit").size();
        qvArmTradeFault(*server_, fault, "v1/creditCard/reserve/submit");
        typeDigits(kPassword);
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        EXPECT_EQ(qvserver::creditCardReservations(server_->store(), session_.userId).contains(id),
                  fault.serverActs);
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        settleNetwork();
        settle(1);
        // Back on the page below, which shows the booking the server holds: the form would
        // offer the same booking again.
        EXPECT_NE(top(), page);
        EXPECT_EQ(requestsTo("/app/v1/creditCard/reserve/submit").size(), sent + 1);
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVCreditCardReservePageTest, TheAutomaticReservationSwitch) {
    makeUser();
    seedCard();
    auto page = openPage();
    auto cell = page->switchCell();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->autoSwitch()->isOn());

    // On: the explanation first, nothing sent until "我知道了".
    tap("creditCardAutoReserveSwitch");
    ASSERT_TRUE(page->hasDialogViewController());
    EXPECT_EQ(page->dialogViewController()->messageLabel()->text(),
              "自动预约将在账单日后为您预约全额还款\n请保证还款日前余额充足");
    EXPECT_TRUE(requestsTo("/app/v1/creditCard/reserveRepay/autoSwitch").empty());
    page->dialogViewController()->handleOKEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return repayState()["cards"][0]["autoReserve"] == 1; }));
    settleNetwork();
    EXPECT_TRUE(cell->autoSwitch()->isOn());

    // Off: at once.
    tap("creditCardAutoReserveSwitch");
    EXPECT_FALSE(page->hasDialogViewController());
    ASSERT_TRUE(waitFor([&] { return repayState()["cards"][0]["autoReserve"] == 2; }));
    settleNetwork();

    // A refusal puts the switch back and says why.
    page->setCreditCardId("unknown");
    tap("creditCardAutoReserveSwitch");
    page->dialogViewController()->handleOKEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return !toastText().empty(); }));
    settleNetwork();
    EXPECT_FALSE(cell->autoSwitch()->isOn());
    EXPECT_EQ(toastText(), "未找到该信用卡，请返回重试");
}

// An answer the app never read may hide a switch the server made: the row shows what the
// server holds, whether it refused or acted and the reply was lost.
TEST_F(QVCreditCardReservePageTest, TheSwitchShowsTheServersStateWhenTheReplyIsLost) {
    makeUser();
    seedCard();
    auto page = openPage();
    auto cell = page->switchCell();
    ASSERT_TRUE(cell);
    for (const auto& fault : kQVTradeFaults) {
        // A switch the server makes only after the app has asked is for the operation's key
        // to settle; here the server has decided by the time the app asks.
        if (fault.kind == qvserver::Fault::Kind::Delay) continue;
        SCOPED_TRACE(fault.name);
        ASSERT_FALSE(cell->autoSwitch()->isOn());
        const auto asked = requestsTo("/app/v3/creditCard/reserveRepay/info").size();
        qvArmTradeFault(*server_, fault, "v1/creditCard/reserveRepay/autoSwitch");
        tap("creditCardAutoReserveSwitch");
        page->dialogViewController()->handleOKEvent(nullptr);
        ASSERT_TRUE(waitFor([&] {
            return requestsTo("/app/v3/creditCard/reserveRepay/info").size() > asked &&
                   !qvLoadingToastShown();
        }));
        ASSERT_TRUE(qvSettleTradeFault(*server_));
        settleNetwork();
        const bool serverOn = repayState()["cards"][0]["autoReserve"] == 1;
        EXPECT_EQ(serverOn, fault.serverActs);
        EXPECT_EQ(cell->autoSwitch()->isOn(), serverOn);
        EXPECT_FALSE(qvLoadingToastShown());
        if (cell->autoSwitch()->isOn()) {
            tap("creditCardAutoReserveSwitch");
            ASSERT_TRUE(waitFor([&] { return repayState()["cards"][0]["autoReserve"] == 2; }));
            settleNetwork();
        }
    }
}

// While the amount is typed, the keys' top edge runs through no row on any phone (the
// automatic booking's line cut in half on a 414-point phone): a row it would cut comes up
// whole while the amount stays in sight, and the page goes back as the keys go.
TEST_F(QVCreditCardReservePageTest, TheKeysTopEdgeRunsThroughNoRowWhileTheAmountIsTyped) {
    makeUser();
    seedCard();
    for (int sizeClass : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(sizeClass);
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        auto page = openPage();
        auto table = page->tableView();
        const double before = table->contentOffset().y;
        auto field = page->amountCell()->amountTextField();
        ASSERT_TRUE(field->becomeFirstResponder());
        settle();
        window_->layoutIfNeeded();
        const double keysTop =
            platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window_).minY();
        ASSERT_LT(keysTop, window_->bounds().maxY());
        for (const auto& cell : table->visibleCells()) {
            const auto r = cell->convertRectToView(cell->bounds(), nullptr);
            EXPECT_FALSE(r.minY() < keysTop - 0.5 && r.maxY() > keysTop + 0.5)
                << cell->className() << " from " << r.minY() << " to " << r.maxY()
                << " is cut by the keys' top at " << keysTop;
        }
        ASSERT_TRUE(field->resignFirstResponder());
        settle();
        EXPECT_DOUBLE_EQ(table->contentOffset().y, before) << "back as the keys go";
    }
}

}  // namespace
