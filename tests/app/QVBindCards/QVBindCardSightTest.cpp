// The binding form reads whole on the narrow and the tall phones: the PSBC limit warning
// and a refusal in the tips row, the holder's field clear of its 说明 button, and the whole
// of 提交 above the keyboard while the bank's code is typed.

#include <gtest/gtest.h>

#include "QVBindCards/View/QVBindCardCells.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"
#include "tests/app/QVBindCards/QVBindCardTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

constexpr const char kPsbcCard[] = "6217990000112233445";
constexpr const char kPsbcWarning[] = "邮储银行单笔限额较低，大额转入建议使用其他银行卡";

class QVBindCardSightTest : public QVBindCardTest {
  protected:
    static platform::ui::Rect inWindow(const platform::ui::View& view) {
        return view.convertRectToView(view.bounds(), nullptr);
    }
};

TEST_F(QVBindCardSightTest, WarningsHolderAndSubmitStayWholeOnEveryPhone) {
    makeCardlessUser();
    platform::ui::KeyboardAvoidance::sharedManager();  // as the app's start-up makes it
    const int restore = platform::ui::Screen::mainScreen().sizeClass();
    for (int sizeClass : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(sizeClass);
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        main_->view()->setFrame(window_->bounds());
        settle();
        auto page = openPage();
        typeInto("bindCardOwnerName", kHolderName);
        typeInto("bindCardOwnerIdNo", kHolderId);
        typeInto("bindCardNumber", kPsbcCard);
        ASSERT_TRUE(waitFor([&] {
            auto tips = page->bindCardTipsCell();
            return tips && tips->tipsLabel->text() == kPsbcWarning;
        }));
        settle();
        window_->layoutIfNeeded();
        auto tips = page->bindCardTipsCell();
        tips->layoutIfNeeded();
        EXPECT_FALSE(tips->tipsLabel->isTruncated()) << "the PSBC limit warning";
        const auto noCode = inWindow(*tips->didNotGetCodeButton);
        EXPECT_LE(inWindow(*tips->tipsLabel).maxX(), noCode.minX());

        // A refusal in the same row.
        page->handleWarningLabelUpdateEvent("该银行卡暂不支持快捷支付，请更换其他银行卡");
        tips->layoutIfNeeded();
        EXPECT_FALSE(tips->tipsLabel->isTruncated()) << "the refusal";

        // The holder's field ends before its 说明 button's title begins, with room for the
        // whole of its placeholder.
        auto top = page->bindCardTopCell();
        const auto owner = top->textFieldCardOwner;
        EXPECT_LE(platform::ui::measureText(owner->placeholder(), owner->font()).size.width,
                  owner->frame().width());
        top->layoutIfNeeded();
        top->cardHolderDescButton->layoutIfNeeded();
        const auto title = inWindow(*top->cardHolderDescButton->titleLabel());
        EXPECT_FALSE(top->cardHolderDescButton->titleLabel()->isTruncated());
        EXPECT_LE(inWindow(*top->textFieldCardOwner).maxX(), title.minX());
        EXPECT_GE(title.minX(), inWindow(*top->cardHolderDescButton).minX());

        // Typing the phone (where the screen has the room) and the bank's code, the whole of
        // 提交 is above the keyboard.
        typeInto("bindCardPhone", kBankPhone);
        if (sizeClass != 1) {
            settle();
            window_->layoutIfNeeded();
            const auto keyboard =
                platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window_);
            EXPECT_LE(inWindow(*page->bindCardButtonCell()->okButton).maxY(), keyboard.minY())
                << "提交 whole above the keyboard while the phone is typed";
        }
        auto code = page->currentBankCell()->verifyCodeTextField;
        ASSERT_TRUE(code->becomeFirstResponder());
        settle();
        window_->layoutIfNeeded();
        const auto keyboard =
            platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window_);
        ASSERT_FALSE(keyboard.isEmpty());
        const auto submit = inWindow(*page->bindCardButtonCell()->okButton);
        EXPECT_LE(submit.maxY(), keyboard.minY()) << "提交 whole above the keyboard";
        EXPECT_GE(inWindow(*code).minY(), 64.0) << "the code field below the bar";
        code->resignFirstResponder();
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
    platform::ui::Screen::mainScreen().setSizeClass(restore);
}

}  // namespace
