// The buy page and the keyboard: with the amount field editing, the buy button clears the
// keyboard on every phone and goes back when the keyboard does; opened by the "buy" quick
// action the page shows without the keyboard, once.

#include <gtest/gtest.h>

#include "QVBuy/Controller/QVBuyViewController.h"
#include "QVBuy/View/QVBuyCells.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "server/Ledger.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

// Each test first puts a user and a card on the server, then opens the page, so that the page's
// first load already finds the card.
class QVBuyKeyboardTest : public QVPaymentTest {
  protected:
    void TearDown() override {
        // The hook is reached through a static function and so outlives the test. Its lambda
        // captures locals of the test body by reference, so it must be cleared before another page
        // could call it.
        QVBuyViewController::takeBuyQuickAction() = nullptr;
        QVPaymentTest::TearDown();
    }
    // The user has to be made first, because the card is filed under the session's user id.
    void makeBuyerWithCard() {
        makeUser();
        qvserver::CardRecord card;
        card.userId = session_.userId;
        card.bankCode = "CMB";
        card.bankName = "招商银行";
        card.cardNo = "6225880112345678";
        card.phone = kPhone;
        server_->ledger().addCard(card);
    }
    // Returns once the rows have loaded and layout has run, so callers can read frames at once.
    // The wait uses EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a
    // value.
    std::shared_ptr<QVBuyViewController> openBuyPage() {
        auto page = push(platform::ui::ViewController::make<QVBuyViewController>());
        EXPECT_TRUE(waitFor([&] { return !page->buyMgr()->itemList()->empty(); }));
        settle();
        window_->layoutIfNeeded();
        return page;
    }
    // Converts to window coordinates, so that views with different parents can be compared with
    // the keyboard's frame.
    static platform::ui::Rect inWindow(const std::shared_ptr<platform::ui::View>& v) {
        return v->convertRectToView(v->bounds(), nullptr);
    }
};

TEST_F(QVBuyKeyboardTest, TheBuyButtonClearsTheKeyboardWhileTheAmountIsTyped) {
    makeBuyerWithCard();
    platform::ui::KeyboardAvoidance::sharedManager();
    for (int sizeClass : {1, 2, 3, 5}) {
        SCOPED_TRACE(sizeClass);
        onScreenClass(sizeClass);
        auto page = openBuyPage();
        auto field = page->buyPresenter()->loadBuyTextInputCell()->textField;
        ASSERT_TRUE(field->isFirstResponder()) << "the page opens with the cursor in the field";
        typeDigits("100");
        settle();
        window_->layoutIfNeeded();
        const auto keyboard =
            platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window_);
        // Without this stop an empty frame would make the comparison below meaningless.
        ASSERT_FALSE(keyboard.isEmpty());
        auto button = page->buyPresenter()->loadBuyActionCell()->buyButton;
        EXPECT_LE(inWindow(button).maxY(), keyboard.minY());
        // The typed amount's line stays below the bar.
        EXPECT_GE(inWindow(field).midY() - field->font().lineHeight() / 2,
                  page->tableView->frame().minY());
        endEditing(*page->view(), true);
        settle();
        EXPECT_EQ(page->tableView->contentOffset().y, 0) << "back when the keyboard goes";
        // Popped so that the next size class starts with a newly made page, not one that has
        // already scrolled.
        root_->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVBuyKeyboardTest, OpenedByTheBuyQuickActionTheKeyboardStaysAway) {
    makeBuyerWithCard();
    int asked = 0;
    bool fromQuickAction = true;
    QVBuyViewController::takeBuyQuickAction() = [&] {
        // The first call returns true and leaves false behind, so only the first opening counts as
        // the quick action. The counter shows that this opening asked exactly once; a second
        // question would have got false and could have raised the keyboard.
        ++asked;
        return std::exchange(fromQuickAction, false);
    };
    auto page = openBuyPage();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(page->buyPresenter()->loadBuyTextInputCell()->textField->isFirstResponder());
    EXPECT_FALSE(platform::ui::Application::sharedApplication().isKeyboardVisible());
    root_->popViewControllerAnimated(false);
    settle();
    // The next opening from anywhere else puts the cursor in the field again.
    page = openBuyPage();
    EXPECT_TRUE(page->buyPresenter()->loadBuyTextInputCell()->textField->isFirstResponder());
}

}  // namespace
