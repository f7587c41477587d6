// The SMS-code sheet with the keyboard up: its card rises so that its buttons clear the
// keyboard (and the keyboard's bar) where the phone is tall enough, never above the status
// bar, and goes back to its place when the keyboard goes.

#include <gtest/gtest.h>

#include "QVFindPassword/View/PayActionViewController.h"
#include "platform/ui/Application.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

struct PayActionKeyboardDelegate : PayActionViewControllerDelegate {
    void verificationCode(const std::string&) override {}
    void cancel() override {}
};

class PayActionSheetKeyboardTest : public QVPaymentTest {};

TEST_F(PayActionSheetKeyboardTest, TheCardRisesOverTheKeyboardAndComesBack) {
    makeUser({{"paymentPasswordStatus", 0}});
    auto delegate = std::make_shared<PayActionKeyboardDelegate>();
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        onScreenClass(sizeClass);
        auto host = push(platform::ui::ViewController::make<QVBaseViewController>());
        auto sheet = PayActionViewController::initAndShowInParentViewController(
            host, delegate, 7, std::string("设置支付密码需要短信确认"));
        window_->layoutIfNeeded();
        const auto rest = sheet->backgroundView()->frame();
        settle(0.5);
        ASSERT_TRUE(sheet->textFieldCode()->isFirstResponder());
        settle(0.5);
        const auto keyboard =
            platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window_);
        ASSERT_FALSE(keyboard.isEmpty());
        auto card = sheet->backgroundView();
        const auto shown = card->convertRectToView(card->bounds(), nullptr);
        EXPECT_GE(shown.minY(), 20) << "below the status bar";
        // The buttons' row (the card's last 50 points): its middle, where a finger taps,
        // above the keyboard on every phone; the whole row where the phone is tall enough.
        EXPECT_LT(shown.maxY() - 25, keyboard.minY());
        if (sizeClass != 1) {
            EXPECT_LE(shown.maxY(), keyboard.minY());
        }
        endEditing(*sheet->view(), true);
        settle(0.5);
        EXPECT_EQ(card->frame(), rest) << "back in place";
        sheet->removePayActionViewFromParentViewController();
        root_->popViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
