// The buy page against qv-server: a purchase confirmed by the payment password moves the
// holding by exactly the amount and ends on the success page; a refused one, a wrong
// password and a routing restart change nothing; the compliance overlay's timing on the
// manual clock; goldens of the page.

#include <QVSourcePaths.h>
#include <gtest/gtest.h>

#include <functional>

#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBuy/Controller/QVBuyViewController.h"
#include "QVBuy/Controller/QVComplianceLayerViewController.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "platform/foundation/HttpClient.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ViewController;

constexpr const char* kInfoPath = "/app/v2/recharge/payment/info";
constexpr const char* kSubmitPath = "/app/v2/recharge/agent/submit";

class QVBuyPageTest : public QVPaymentTest {
  protected:
    // A user with a payment password and a bound card in the ledger.
    void makeBuyer(nlohmann::json state = nlohmann::json::object()) {
        makeUser(std::move(state));
        qvserver::CardRecord card;
        card.userId = session_.userId;
        card.bankCode = "CMB";
        card.bankName = "招商银行";
        card.cardNo = "6225880112345678";
        card.phone = kPhone;
        server_->ledger().addCard(card);
    }
    std::shared_ptr<QVBuyViewController> openPage() {
        auto page = push(ViewController::make<QVBuyViewController>());
        EXPECT_TRUE(waitFor([&] { return !page->buyMgr()->itemList()->empty(); }));
        settle();
        window_->layoutIfNeeded();
        return page;
    }
    std::int64_t holding() { return server_->ledger().holdingFen(session_.userId, "demand"); }
    std::shared_ptr<QVPayPasswordViewController> popupOver(
        const std::shared_ptr<ViewController>& screen) {
        for (const auto& child : screen->childViewControllers())
            if (auto popup = std::dynamic_pointer_cast<QVPayPasswordViewController>(child))
                return popup;
        return nullptr;
    }
    // Clears the amount, types a new one, taps buy.
    void typeAndBuy(const std::shared_ptr<QVBuyViewController>& page, const std::string& amount) {
        page->buyPresenter()->handleClearBuyInputTextFieldEvent();
        tap("buyAmountField");
        typeDigits(amount);
        tap("buyButton");
    }
    std::shared_ptr<QVPayPasswordViewController> waitForPopup(
        const std::shared_ptr<QVBuyViewController>& page) {
        std::shared_ptr<QVPayPasswordViewController> popup;
        EXPECT_TRUE(waitFor([&] { return (popup = popupOver(page)) != nullptr; }));
        settle();
        return popup;
    }
    // Types the six digits and waits until the submit has been answered and its outcome
    // shown (a page pushed, or an alert).
    void confirmWithPassword(const std::shared_ptr<QVBuyViewController>& page,
                             const std::string& password) {
        const auto before = requestsTo(kSubmitPath).size();
        typeDigits(password);
        EXPECT_TRUE(waitFor([&] { return requestsTo(kSubmitPath).size() > before; }));
        EXPECT_TRUE(waitFor([&] { return top() != page || alert() != nullptr; }));
        settle();
    }
};

// A purchase confirmed by the password moves the holding by exactly the amount the page read,
// sent in the server's form: "100." passes the page's checks as 100 and is bought as 100,
// not refused after the password for a text the server cannot read.
struct QVBuyAmountCase {
    const char* typed;
    const char* shown;  // in the password pop-up
    const char* sent;
    std::int64_t fen;
};

class QVBuyPagePurchaseTest : public QVBuyPageTest,
                              public ::testing::WithParamInterface<QVBuyAmountCase> {};

TEST_P(QVBuyPagePurchaseTest, PasswordPurchaseMovesTheHoldingByExactlyTheAmount) {
    const auto& c = GetParam();
    makeBuyer();
    auto page = openPage();
    typeAndBuy(page, c.typed);
    auto popup = waitForPopup(page);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->amountText(), c.shown);
    confirmWithPassword(page, kPassword);
    EXPECT_EQ(holding(), c.fen);
    EXPECT_EQ(top()->className(), "QVTradeResultSuccessViewController");
    EXPECT_FALSE(popupOver(page)) << "closed when the reply came";
    EXPECT_EQ(requestsTo(kSubmitPath).back().params.value("rechargeAmount", ""), c.sent);
}

INSTANTIATE_TEST_SUITE_P(Amounts, QVBuyPagePurchaseTest,
                         ::testing::Values(QVBuyAmountCase{"1234.56", "1,234.56元", "1234.56",
                                                           123456},
                                           QVBuyAmountCase{"100.", "100.00元", "100.00", 10000}));

// A reload of the page that answers only once the password pop-up is up (a slow network)
// leaves the keyboard with the pop-up: the digits the user types next are the password, not
// an amount shown in the clear.
TEST_F(QVBuyPageTest, ALateReloadLeavesTheKeyboardWithThePasswordPopUp) {
    makeBuyer();
    auto page = openPage();
    typeAndBuy(page, "200");
    auto popup = waitForPopup(page);
    ASSERT_TRUE(popup);
    const auto loads = requestsTo(kInfoPath).size();
    page->buyMgr()->loadBuyNetRequest();
    ASSERT_TRUE(waitFor([&] { return requestsTo(kInfoPath).size() > loads; }));
    settleNetwork();
    settle();
    EXPECT_EQ(popupOver(page), popup);
    EXPECT_FALSE(page->buyPresenter()->isShowTextInput());
    confirmWithPassword(page, kPassword);
    EXPECT_EQ(holding(), 20000);
    EXPECT_EQ(top()->className(), "QVTradeResultSuccessViewController");
}

// A reload of the payment information that fails over the rows on show (a pull, a return to
// the page), offline or by any fault of the server, keeps them and says why in a toast: the
// network view is for a page with nothing.
TEST_F(QVBuyPageTest, AFailedReloadKeepsTheRowsAndSaysWhy) {
    makeBuyer();
    auto page = openPage();
    const auto rows = page->buyMgr()->itemList()->size();
    auto toast = QVToastView::sharedToastView();
    const auto reloadFailsWith = [&](const std::function<void()>& arm) {
        arm();
        page->handlePullToRefresh();
        ASSERT_TRUE(waitFor([&] {
            return toast->superview() == page->view() && !toast->showIndicatorView() &&
                   !toast->text().empty();
        }));
        ASSERT_TRUE(qvSettleTradeFault(*server_));
        platform::HttpClient::setOffline(false);
        settle();
        EXPECT_EQ(page->buyMgr()->itemList()->size(), rows);
        EXPECT_EQ(page->tableView->numberOfRowsInSection(0), static_cast<long>(rows));
        for (const auto& subview : page->view()->subviews())
            EXPECT_FALSE(std::dynamic_pointer_cast<QVNetWorkBadView>(subview));
        toast->hide();
    };
    {
        SCOPED_TRACE("offline");
        reloadFailsWith([] { platform::HttpClient::setOffline(true); });
    }
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        reloadFailsWith([&] { qvArmTradeFault(*server_, fault, "v2/recharge/payment/info"); });
    }
}

TEST_F(QVBuyPageTest, RefusedWrongOrRestartedPurchasesChangeNothing) {
    makeBuyer();
    auto page = openPage();

    // The server refuses: the failure page shows its title, no money moves.
    patchUser({{"rechargeRefuse", "银行卡余额不足"}});
    typeAndBuy(page, "200");
    ASSERT_TRUE(waitForPopup(page));
    confirmWithPassword(page, kPassword);
    EXPECT_EQ(top()->className(), "QVTradeResultFailViewController");
    EXPECT_EQ(holding(), 0);
    // Back on the page, which reloads and puts the cursor into the amount field.
    const auto loadsBefore = requestsTo(kInfoPath).size();
    root_->popToViewController(page, false);
    settle();
    ASSERT_TRUE(waitFor([&] {
        return requestsTo(kInfoPath).size() > loadsBefore &&
               page->buyPresenter()->isShowTextInput();
    }));

    // A wrong password keeps the pop-up for a new try.
    patchUser({{"rechargeRefuse", nullptr}});
    typeAndBuy(page, "200");
    auto popup = waitForPopup(page);
    ASSERT_TRUE(popup);
    confirmWithPassword(page, "000000");
    ASSERT_TRUE(alert());
    EXPECT_EQ(popupOver(page), popup);
    EXPECT_EQ(holding(), 0);
    tapAlertButton("重新输入");
    popup->dismissSelfViewController();
    settle();

    // A routing restart shows its message, clears the amount and reloads after 2 s.
    patchUser({{"rechargeRoutingRestart", "请重新买入"}});
    typeAndBuy(page, "300");
    EXPECT_TRUE(waitFor([&] { return toastText() == "请重新买入"; }));
    const auto loads = requestsTo(kInfoPath).size();
    settle(1.9);
    EXPECT_EQ(requestsTo(kInfoPath).size(), loads);
    settle(0.2);
    EXPECT_TRUE(waitFor([&] { return requestsTo(kInfoPath).size() > loads; }));
    EXPECT_TRUE(page->buyPresenter()->loadBuyTextInputCell()->textField->text().empty());
    EXPECT_EQ(holding(), 0);
}

// A submit that ends without the server's answer may have moved the money: the page says so,
// leaves no spinner nor password pop-up, and its button shows the trade records before the
// page takes the amount again; asking moves nothing.
TEST_F(QVBuyPageTest, EachFaultOfTheSubmitIsAnUnknownOutcome) {
    makeBuyer();
    auto page = openPage();
    std::int64_t expected = 0;
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        nextTry();
        const auto submits = requestsTo(kSubmitPath).size();
        typeAndBuy(page, "200");
        auto popup = waitForPopup(page);
        ASSERT_TRUE(popup);
        qvArmTradeFault(*server_, fault, "v2/recharge/agent/submit");
        typeDigits(kPassword);
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        EXPECT_FALSE(popupOver(page)) << "no password pop-up left over the page";
        if (fault.serverActs) expected += 20000;
        EXPECT_EQ(holding(), expected);
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(waitFor([&] { return top()->className() == "QVTradeRecordsViewController"; }));
        EXPECT_TRUE(page->buyPresenter()->loadBuyTextInputCell()->textField->text().empty());
        settleNetwork();
        const auto loads = requestsTo(kInfoPath).size();
        root_->popToViewController(page, false);
        ASSERT_TRUE(waitFor([&] { return requestsTo(kInfoPath).size() > loads; }));
        settleNetwork();
        settle();
        EXPECT_EQ(holding(), expected) << "asking the server moves nothing";
        EXPECT_EQ(requestsTo(kSubmitPath).size(), submits + 1);
    }
}

// The same for a purchase confirmed by the bank's SMS code: the code pop-up closes, the page
// says the outcome is unknown and shows the trade records before another try.
TEST_F(QVBuyPageTest, EachFaultOfTheBankSmsSubmitIsAnUnknownOutcome) {
    makeBuyer({{"rechargeCheckType", 1}});
    auto page = openPage();
    auto smsOver = [&]() -> std::shared_ptr<QVPaymentMessageValidationViewController> {
        for (const auto& child : page->childViewControllers())
            if (auto sms =
                    std::dynamic_pointer_cast<QVPaymentMessageValidationViewController>(child))
                return sms;
        return nullptr;
    };
    std::int64_t expected = 0;
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        nextTry();
        // The bank's next code comes after the resend gap, as for a person trying again.
        settle(qvserver::Store::kSmsResendGapMs / 1000.0);
        typeAndBuy(page, "300");
        std::shared_ptr<QVPaymentMessageValidationViewController> sms;
        ASSERT_TRUE(waitFor([&] { return (sms = smsOver()) != nullptr; }));
        settle();
        // The code is asked for as the pop-up appears, without a tap.
        ASSERT_TRUE(waitFor([&] { return !sms->orderNoString().empty(); }));
        const auto code = server_->lastSmsCode(kPhone);
        ASSERT_TRUE(code);
        sms->verifyCodeTextField()->setText(*code);
        qvArmTradeFault(*server_, fault, "rechargePayment/quick/v2/submit");
        tap("paySmsConfirmButton");
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        EXPECT_FALSE(sms->parentViewController()) << "no code pop-up left over the page";
        if (fault.serverActs) expected += 30000;
        EXPECT_EQ(holding(), expected);
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(waitFor([&] { return top()->className() == "QVTradeRecordsViewController"; }));
        settleNetwork();
        root_->popToViewController(page, false);
        settleNetwork();
        settle();
        EXPECT_EQ(holding(), expected) << "asking the server moves nothing";
    }
}

TEST_F(QVBuyPageTest, ComplianceOverlayHoldsForWholeSecondsThenRunsItsBlockFirst) {
    struct Row {
        double duration;
        double hold;
    };
    auto host = push(ViewController::make<QVBaseViewController>());
    for (const Row& row : {Row{0, 2}, Row{-1, 2}, Row{2.9, 2}, Row{3.7, 3}, Row{0.5, 0}}) {
        SCOPED_TRACE(row.duration);
        auto item = std::make_shared<QVComplianceLayerItem>();
        item->status = 1;
        item->duration = row.duration;
        bool ran = false;
        bool stillShownWhenRun = false;
        QVComplianceLayerViewController::showInViewController(host, item, [&] {
            ran = true;
            stillShownWhenRun = host->childViewControllers().size() == 1;
        });
        ASSERT_EQ(host->childViewControllers().size(), 1u);
        settle(QVComplianceLayerViewController::kFadeInDuration + row.hold - 0.05);
        EXPECT_FALSE(ran);
        settle(0.1);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(stillShownWhenRun);
        EXPECT_TRUE(host->childViewControllers().empty());
    }
}

TEST_F(QVBuyPageTest, GoldenPage) {
    makeBuyer();
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        auto page = openPage();
        page->view()->setFrame(window_->bounds());
        tap("buyAmountField");
        typeDigits("500");
        settle();
        window_->layoutIfNeeded();
        auto expectGolden = [&](const std::string& stem) {
            const std::string name = stem + "_class" + std::to_string(sizeClass);
            qvtest::expectWindowMatchesGolden(*window_, "app/QVBuy", name);
        };
        expectGolden("buy_page");
        // The compliance overlay over the page, once faded in.
        auto item = std::make_shared<QVComplianceLayerItem>();
        item->status = 1;
        item->desc = "市场有风险，投资需谨慎";
        item->duration = 3;
        QVComplianceLayerViewController::showInViewController(page, item, [] {});
        settle(QVComplianceLayerViewController::kFadeInDuration + 0.1);
        window_->layoutIfNeeded();
        expectGolden("compliance");
        settle(4);
        root_->popViewControllerAnimated(false);
        settle();
    }
}

// The pop-up's bank SMS box, found among the page's children once it shows.
std::shared_ptr<QVPaymentMessageValidationViewController> paySmsBoxOf(
    const std::shared_ptr<QVBuyViewController>& page) {
    for (const auto& child : page->childViewControllers())
        if (auto sms = std::dynamic_pointer_cast<QVPaymentMessageValidationViewController>(child))
            return sms;
    return nullptr;
}

// The code request of the bank SMS gets no answer (refused by status, dropped, unreadable,
// late): the server may have sent the code all the same, so the box says no more than that,
// and the send button counts the gap the server holds before a resend, then asks again;
// nothing says a code was sent, and nothing stays at "60秒".
TEST_F(QVBuyPageTest, AnUnansweredBankSmsCodeRequestCountsTheServersGapThenSendsAgain) {
    makeBuyer({{"rechargeCheckType", 1}});
    auto page = openPage();
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        nextTry();
        settle(qvserver::Store::kSmsResendGapMs / 1000.0);
        const auto asked = requestsTo("/app/rechargePayment/quick/verify").size();
        qvArmTradeFault(*server_, fault, "rechargePayment/quick/verify");
        typeAndBuy(page, "300");
        std::shared_ptr<QVPaymentMessageValidationViewController> sms;
        ASSERT_TRUE(waitFor([&] { return (sms = paySmsBoxOf(page)) != nullptr; }));
        auto send = sms->verifyCodeButton();
        EXPECT_NE(sms->descriptionLabel()->text().find("验证码将发送至"), std::string::npos)
            << "nothing is said sent before the server answers";
        ASSERT_TRUE(waitFor(
            [&] { return requestsTo("/app/rechargePayment/quick/verify").size() > asked; }));
        ASSERT_TRUE(qvSettleTradeFault(*server_));
        settleNetwork();
        EXPECT_FALSE(toastText().empty()) << "the pop-up says the answer did not come";
        EXPECT_EQ(sms->descriptionLabel()->text(),
                  QVPaymentMessageValidationViewController::kMaybeSent);
        EXPECT_FALSE(send->isEnabled()) << "the server's gap is counted";
        EXPECT_TRUE(sms->orderNoString().empty());
        EXPECT_EQ(requestsTo("/app/rechargePayment/quick/verify").size(), asked + 1);
        settle(QVPaymentMessageValidationViewController::kServerResendGapSeconds + 0.5);
        EXPECT_TRUE(send->isEnabled());
        EXPECT_EQ(send->titleForState(platform::ui::ControlStateNormal).value_or(""),
                  QVPaymentMessageValidationViewController::kSendTitle);
        nextTry();
        tap("paySmsSendButton");
        ASSERT_TRUE(waitFor([&] { return !sms->orderNoString().empty(); }))
            << "the server takes the resend once its gap is over";
        EXPECT_EQ(sms->descriptionLabel()->text().rfind("验证码已发送至", 0), 0u);
        EXPECT_FALSE(send->isEnabled()) << "the countdown runs for the code that came";
        tap("paySmsCancelButton");
        settle();
    }
}

// A code request the server refuses: the box says none was sent (the toast says why), and
// gives a way on: at once after a day's limit or another refusal, after the server's gap when
// it refused a resend as too soon.
TEST_F(QVBuyPageTest, ARefusedBankSmsCodeRequestSaysNoneWasSent) {
    makeBuyer({{"rechargeCheckType", 1}});
    auto page = openPage();
    struct Case {
        const char* message;
        bool counts;
    };
    for (const Case& c : {Case{"验证码获取次数过多，请明天再试", false},
                          Case{QVPaymentMessageValidationViewController::kTooSoonMessage, true}}) {
        SCOPED_TRACE(c.message);
        nextTry();
        settle(qvserver::Store::kSmsResendGapMs / 1000.0);
        qvserver::Fault refusal;
        refusal.kind = qvserver::Fault::Kind::Error;
        refusal.path = "rechargePayment/quick/verify";
        refusal.errorCode = KQVErrorCodeSendCodeRefused;
        refusal.message = c.message;
        server_->core().injectFault(std::move(refusal));
        typeAndBuy(page, "300");
        std::shared_ptr<QVPaymentMessageValidationViewController> sms;
        ASSERT_TRUE(waitFor([&] { return (sms = paySmsBoxOf(page)) != nullptr; }));
        ASSERT_TRUE(waitFor([&] { return toastText() == c.message; }));
        EXPECT_EQ(sms->descriptionLabel()->text(),
                  QVPaymentMessageValidationViewController::kNotSent);
        auto send = sms->verifyCodeButton();
        EXPECT_EQ(send->isEnabled(), !c.counts);
        settle(QVPaymentMessageValidationViewController::kServerResendGapSeconds + 0.5);
        EXPECT_TRUE(send->isEnabled());
        EXPECT_EQ(send->titleForState(platform::ui::ControlStateNormal).value_or(""),
                  QVPaymentMessageValidationViewController::kSendTitle);
        tap("paySmsCancelButton");
        settle();
    }
}

}  // namespace
