// The seven-days exit page: the typed and settled amount rules against today's maximum and
// the multiple, the confirmation it asks for, and the exit against qv-server (exact money,
// a wrong password, today's maximum enforced by the server too).

#include <gtest/gtest.h>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanWithdrawInfoViewController.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/WithdrawInfo/QVSevenDaysPlanWithdrawRequests.h"
#include "QVSevenDaysPlan/View/QVSevenDaysPlanVernierCaliperCell.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Driver.h"
#include "tests/app/QVSevenDaysPlan/QVSevenDaysDetailTestFixture.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"
#include "tests/support/GoldenImage.h"

using namespace platform::ui;

namespace {

class QVSevenDaysExitTest : public QVSevenDaysPageTest {
  protected:
    // An exit page shown with the given limits (no server).
    std::shared_ptr<QVSevenDaysPlanWithdrawInfoViewController> pageWith(std::int64_t maxAssets,
                                                                        std::int64_t base) {
        platform::HttpClient::setOffline(true);
        auto page = push(ViewController::make<QVSevenDaysPlanWithdrawInfoViewController>());
        settle();
        QVToastView::sharedToastView()->hide();
        platform::HttpClient::setOffline(false);
        page->handleWithdrawInfoResponse(nlohmann::json{{"sliderTitle", "本次退出金额(元)"},
                                                        {"maxAssets", maxAssets},
                                                        {"baseAmount", base},
                                                        {"maxAssetsTitle", "今日最多可退出(元)"},
                                                        {"tips", "退出金额将转入账户余额"}});
        page->view()->layoutIfNeeded();
        page->tableView()->layoutIfNeeded();
        return page;
    }
    static std::shared_ptr<ScrollSlider> rulerOf(QVSevenDaysPlanWithdrawInfoViewController& page) {
        return page.vernierCaliperCell()->scrollSlider();
    }
    static bool confirmEnabled(QVSevenDaysPlanWithdrawInfoViewController& page) {
        return page.confirmButton() && page.confirmButton()->isEnabled();
    }
    static std::string warning(QVSevenDaysPlanWithdrawInfoViewController& page) {
        auto cell = page.vernierCaliperCell();
        return cell->warningView()->isHidden() ? "" : cell->warningLabel()->text();
    }
};

// The first report empties the field; then the first digit stands for thousands, and later
// entries must be a multiple under the ruler's maximum.
TEST_F(QVSevenDaysExitTest, TypedAmountRules) {
    auto page = pageWith(12000, 1000);
    auto ruler = rulerOf(*page);
    EXPECT_FALSE(confirmEnabled(*page));
    auto field = ruler->textField();
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(ruler->firstInput());

    field->insertText("5");
    EXPECT_EQ(field->text(), "5000");
    EXPECT_EQ(field->caretPosition(), 1u);
    EXPECT_TRUE(confirmEnabled(*page));
    EXPECT_EQ(page->amount(), "5000");
    // The caret stays after the typed digit, so the next digit goes before the zeros.
    field->insertText("0");
    EXPECT_EQ(field->text(), "50000");
    EXPECT_FALSE(confirmEnabled(*page));
    field->setCaretPosition(field->text().size());
    field->deleteBackward();
    EXPECT_EQ(field->text(), "5000");
    EXPECT_TRUE(confirmEnabled(*page));
    field->deleteBackward();  // 500: not a multiple
    EXPECT_FALSE(confirmEnabled(*page));
    field->insertText("0");
    EXPECT_TRUE(confirmEnabled(*page));
    field->insertText("0");  // 50000: above the maximum
    EXPECT_FALSE(confirmEnabled(*page));
    field->setText("5");
    field->deleteBackward();  // emptied: 0
    EXPECT_FALSE(confirmEnabled(*page));
}

// Settled values: a cut-back to today's maximum warns with it (or with the multiple when
// the grid lowered it), 0 and an emptied field disable the button.
TEST_F(QVSevenDaysExitTest, SettledAmountRules) {
    struct Case {
        std::int64_t maxAssets, base;
        const char* typed;
        const char* warning;
        bool enabled;
        const char* amount;
    };
    const Case cases[] = {
        {20000, 1000, "90000", "今日最多还可退出20,000.00元哦~", true, "20000"},
        {12345, 1000, "90000", "申请退出金额须为1,000.00的整数倍哦~", true, "12000"},
        {12000, 1000, "5500", "申请退出金额须为1,000.00的整数倍哦~", true, "5000"},
        {12000, 1000, "3000", "", true, "3000"},
        {12000, 1000, "", "", false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        root_->popToRootViewControllerAnimated(false);
        auto page = pageWith(c.maxAssets, c.base);
        auto ruler = rulerOf(*page);
        auto field = ruler->textField();
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setText(c.typed);
        ruler->setIsDeletion(true);  // the text is there as a whole, not a first digit
        field->resignFirstResponder();
        EXPECT_EQ(warning(*page), c.warning);
        EXPECT_EQ(confirmEnabled(*page), c.enabled);
        EXPECT_EQ(page->amount(), c.amount);
        EXPECT_FALSE(ruler->isCorrected() || ruler->isEmptyEntry() || ruler->isDeletion());
    }
    // Dragging settles without a warning, even onto the grid.
    root_->popToRootViewControllerAnimated(false);
    auto page = pageWith(12000, 1000);
    rulerOf(*page)->dragBySteps(25);
    EXPECT_EQ(warning(*page), "");
    EXPECT_TRUE(confirmEnabled(*page));
    EXPECT_EQ(page->amount(), "2000");
    rulerOf(*page)->dragBySteps(-25);
    EXPECT_FALSE(confirmEnabled(*page));
}

// The exit against qv-server: the pop-up of type 19 for the chosen amount, a wrong
// password keeps the user there with its alert, the right one moves exact money from the
// plan to the balance and opens the success page with the trade.
TEST_F(QVSevenDaysExitTest, ExitMovesExactMoneyAfterThePassword) {
    startSevenDaysServer(1234567);  // 12,345.67 yuan
    auto page = push(ViewController::make<QVSevenDaysPlanWithdrawInfoViewController>());
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->withdrawItem().maxAssets == 12345; }));
    page->tableView()->layoutIfNeeded();
    ASSERT_TRUE(page->vernierCaliperCell());
    EXPECT_EQ(rulerOf(*page)->maximumValue(), 12300);
    rulerOf(*page)->dragBySteps(50);
    ASSERT_EQ(page->amount(), "5000");
    const std::int64_t demandBefore = holdingFen("demand");

    page->showPasswordViewController();
    ASSERT_TRUE(qvRunLoopUntil([&] {
        auto popUp = page->paymentMgr()->payPasswordViewController();
        return popUp && popUp->parentViewController() == page;
    }));
    auto popUp = page->paymentMgr()->payPasswordViewController();
    EXPECT_EQ(popUp->checkPaymentPwdType(), QVCheckPaymentPwdTypeSevenDaysExit);
    EXPECT_EQ(popUp->amountText(), "5,000.00元");
    EXPECT_EQ(popUp->actionType(), "退出金额");

    // A wrong password: the server refuses it and the pop-up stays with its alert.
    server_->core().clearRequests();
    page->handlePasswordSuccess("00000000000000000000000000000000", 1);
    ASSERT_TRUE(qvRunLoopUntil([&] { return server_->core().lastRequest().has_value(); }));
    settleNetwork();
    EXPECT_EQ(server_->core().lastRequest()->error, -10401);
    EXPECT_EQ(popUp->parentViewController(), page);
    EXPECT_EQ(holdingFen(qvserver::kSevenDaysProduct), 1234567);

    page->handlePasswordSuccess(kPasswordMd5, 1);
    ASSERT_TRUE(qvRunLoopUntil([&] { return topAs<QVTradeResultSuccessViewController>(); }));
    // The success page sends requests of its own: look for the submit among all of them.
    std::optional<qvserver::LoggedRequest> submit;
    for (const auto& r : server_->core().requests())
        if (r.path == "/app/v1/sevenDaysPlan/turnOut/submit") submit = r;
    ASSERT_TRUE(submit);
    EXPECT_EQ(submit->params.value("amount", ""), "5000");
    EXPECT_EQ(submit->params.value("passwordType", 0), 1);
    EXPECT_EQ(submit->params.value("password", ""), kPasswordMd5);
    EXPECT_EQ(holdingFen(qvserver::kSevenDaysProduct), 734567);
    EXPECT_EQ(holdingFen("demand"), demandBefore + 500000);
    auto success = topAs<QVTradeResultSuccessViewController>();
    EXPECT_EQ(success->tradeResultType(), QVTradeResultTypeSevenDaysExit);
    auto trade = server_->ledger().trade(success->businessId());
    ASSERT_TRUE(trade);
    EXPECT_EQ(trade->kind, "sevenDaysExit");
    EXPECT_EQ(trade->amountFen, 500000);
}

// An exit whose answer never reads, under each fault: the page says the outcome is unknown
// with no spinner left, its button reloads today's limits from the server, and the plan paid
// out at most once: nothing is sent again.
TEST_F(QVSevenDaysExitTest, AnExitWithoutAReadableAnswerIsToldAndNeverRepeated) {
    startSevenDaysServer(1234567);
    auto page = push(ViewController::make<QVSevenDaysPlanWithdrawInfoViewController>());
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->withdrawItem().maxAssets == 12345; }));
    page->tableView()->layoutIfNeeded();
    std::int64_t expected = 1234567;
    const auto submits = [&] {
        std::size_t n = 0;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/v1/sevenDaysPlan/turnOut/submit") ++n;
        return n;
    };
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        page->tableView()->layoutIfNeeded();
        rulerOf(*page)->dragBySteps(-1000);
        rulerOf(*page)->dragBySteps(10);
        ASSERT_EQ(page->amount(), "1000");
        const auto sent = submits();
        page->showPasswordViewController();
        ASSERT_TRUE(qvRunLoopUntil([&] {
            auto popUp = page->paymentMgr()->payPasswordViewController();
            return popUp && popUp->parentViewController() == page;
        }));
        auto popUp = page->paymentMgr()->payPasswordViewController();
        qvArmTradeFault(*server_, fault, "v1/sevenDaysPlan/turnOut/submit");
        page->handlePasswordSuccess(kPasswordMd5, 1);
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        EXPECT_FALSE(popUp->parentViewController()) << "no password pop-up left over the page";
        if (fault.serverActs) expected -= 100000;
        EXPECT_EQ(holdingFen(qvserver::kSevenDaysProduct), expected);
        auto error = Driver(window_).tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_FALSE(error) << error->message;
        ASSERT_TRUE(qvRunLoopUntil([&] {
            return page->withdrawItem().maxAssets == 12345 - (1234567 - expected) / 100;
        })) << "the limits as the server holds them now";
        settleNetwork();
        EXPECT_EQ(holdingFen(qvserver::kSevenDaysProduct), expected);
        EXPECT_EQ(submits(), sent + 1);
        EXPECT_EQ(root_->topViewController(), page);
    }
}

// The server holds today's maximum and the multiple whatever the app sends.
TEST_F(QVSevenDaysExitTest, ServerEnforcesTodaysMaximumAndTheMultiple) {
    startSevenDaysServer(6000000);  // 60,000 yuan, above the daily limit
    struct Case {
        const char* amount;
        long error;
    };
    const Case cases[] = {{"150", -400}, {"50100", -400}, {"-100", -400}, {"1e3", -400},
                          {"30000", 0},  {"20100", -400}, {"20000", 0},   {"100", -400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        server_->core().clearRequests();
        auto request = QVSevenDaysPlanWithdrawSubmitRequest::initWithAmount(
            std::string(c.amount), std::string(kPasswordMd5), 1);
        bool done = false;
        request->startRequestWithCompletionBlock(
            [&](bool, std::shared_ptr<QVBaseResponse>, std::optional<QVRequestError>) {
                done = true;
            });
        ASSERT_TRUE(qvRunLoopUntil([&] { return done; }));
        EXPECT_EQ(server_->core().lastRequest()->error, c.error);
    }
    // 30,000 + 20,000 went out today: 10,000 yuan are left in the plan.
    EXPECT_EQ(holdingFen(qvserver::kSevenDaysProduct), 1000000);
}

TEST_F(QVSevenDaysExitTest, ExitPageGoldens) {
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        window_->setFrame(Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        root_->popToRootViewControllerAnimated(false);
        auto page = pageWith(12345, 100);
        rulerOf(*page)->dragBySteps(50);
        settle();
        window_->layoutIfNeeded();
        const std::string name = "sevendays_exit_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVSevenDaysPlan/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
    }
}

}  // namespace
