// The withdrawal page with the keyboard up on the short phones: the line that says why the
// amount is refused and the submit button under it stay above the keyboard.

#include <gtest/gtest.h>

#include "QVWithdrawals/Controller/QVWithdrawalsViewController.h"
#include "QVWithdrawals/View/QVWithdrawalsCells.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "server/Ledger.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

// Types an amount over the single limit on three screen classes and checks that the warning text
// and the submit button end above the keyboard while the field stays below the bar. The account
// first gets money and a debit card, and the page must have loaded its rows before the field is
// tapped. Positions are compared in window coordinates.
class QVWithdrawalKeyboardTest : public QVPaymentTest {};

TEST_F(QVWithdrawalKeyboardTest, RuleLineAndButtonStayAboveTheKeyboard) {
    makeUser();
    std::string error;
    // The 10000000 fen are 100,000.00, so the 60000 typed later is covered by the account and is
    // refused for the 50,000.00 single limit.
    ASSERT_TRUE(qvserver::applyAccountMoney(
        server_->store(), server_->ledger(), session_.userId,
        {{"demandFen", 10000000},
         {"debitCard", {{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}}}},
        &error))
        << error;
    // The shared manager is fetched before any keyboard opens; its return value is not needed.
    platform::ui::KeyboardAvoidance::sharedManager();
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        onScreenClass(sizeClass);
        auto page = push(platform::ui::ViewController::make<QVWithdrawalsViewController>());
        // The five rows mark the loaded page; before that the amount field could not be tapped.
        ASSERT_TRUE(waitFor([&] { return page->tableView()->numberOfRowsInSection(0) == 5; }));
        page->view()->layoutIfNeeded();
        tap("withdrawalAmount");
        typeDigits("60000");
        settle();
        window_->layoutIfNeeded();
        auto warning = page->withdrawalWarningCell();
        ASSERT_TRUE(warning);
        EXPECT_EQ(warning->warningLabel->text(), "单笔转出上限为50,000.00元，请分笔转出");
        const auto keyboard =
            platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window_);
        ASSERT_FALSE(keyboard.isEmpty());
        // The views sit in different parents, so their bounds are converted to the window, where
        // the keyboard's frame is given too.
        auto inWindow = [](const std::shared_ptr<platform::ui::View>& v) {
            return v->convertRectToView(v->bounds(), nullptr);
        };
        EXPECT_LE(inWindow(warning->warningLabel).maxY(), keyboard.minY());
        EXPECT_LE(inWindow(page->withdrawalButton()).maxY(), keyboard.minY());
        // The field itself is not pushed under the bar.
        EXPECT_GE(inWindow(page->inputTextField()).minY(), 64);
        // Editing ends before the pop, so the keyboard is down when the next class starts.
        endEditing(*page->view(), true);
        settle();
        root_->popViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
