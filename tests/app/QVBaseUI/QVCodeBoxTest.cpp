/*
 * Drives a code entry view through its hidden-behind-the-boxes text field and reads the result
 * back from the row of buttons that show one digit each. Each test gets a new view in a window,
 * since becoming first responder and receiving touches are part of what is checked. Text goes in
 * through the field, whose change refreshes the button titles and, at full length, may call the
 * completion block. Whether a block is set also decides if the keyboard goes down when the code is
 * complete.
 */
#include <gtest/gtest.h>

#include "QVBaseUI/QVLoginPasswordView/QVLoginPasswordView.h"
#include "QVWidgetTestFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Touch.h"

using namespace platform::ui;

namespace {

class CodeBoxTest : public QVWidgetTest {
  protected:
    std::shared_ptr<QVLoginPasswordView> box;

    void SetUp() override {
        QVWidgetTest::SetUp();
        // The width of 300 divides evenly into six boxes of 50 points, which the frame checks rely
        // on.
        box = View::make<QVLoginPasswordView>(Rect{20, 100, 300, 50});
        showView(box);
    }
    // A button without a title reads as an empty string, so unfilled and cleared boxes compare
    // alike.
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (auto& b : box->buttonsArray())
            out.push_back(b->titleForState(ControlStateNormal).value_or(""));
        return out;
    }
    // Inserts one character per call, as a keyboard does, so each accepted digit is its own text
    // change. It splits by byte and therefore suits ASCII input only.
    void type(const std::string& s) {
        for (char c : s) box->passwordTextField()->insertText(std::string(1, c));
    }
};

TEST_F(CodeBoxTest, SixBoxesWithLinesOnTheirRightEdges) {
    ASSERT_EQ(box->buttonsArray().size(), 6u);
    EXPECT_EQ(box->passwordLength(), 6);
    for (std::size_t k = 0; k < 6; ++k) {
        auto& b = box->buttonsArray()[k];
        EXPECT_EQ(b->frame(), Rect(50.0 * double(k), 0, 50, 50));
        EXPECT_FALSE(b->isUserInteractionEnabled());
        if (k < 5) {
            ASSERT_TRUE(b->imageForState(ControlStateNormal));
            // The line image is moved by its left inset to half a point inside the box's right
            // edge: 49.5 for the first box and 249.5 for the fifth. The sixth has no line, as the
            // view's border already ends there.
            EXPECT_DOUBLE_EQ(b->frame().x() + b->imageEdgeInsets().left, 49.5 + 50.0 * double(k));
        } else {
            EXPECT_FALSE(b->imageForState(ControlStateNormal));
        }
    }
    EXPECT_EQ(box->passwordTextField()->frame(), box->bounds());
    EXPECT_EQ(box->passwordTextField()->keyboardType(), KeyboardType::NumberPad);
    EXPECT_DOUBLE_EQ(box->layer().cornerRadius(), 4);
    EXPECT_DOUBLE_EQ(box->layer().borderWidth(), 0.5);
}

TEST_F(CodeBoxTest, TypingFillsFromTheLeftAndStopsAtTheCount) {
    box->beginInput();
    EXPECT_TRUE(box->passwordTextField()->isFirstResponder());
    type("123");
    EXPECT_EQ(titles(), (std::vector<std::string>{"1", "2", "3", "", "", ""}));
    // Three digits are in, so 4, 5 and 6 fit and the 7 is refused.
    type("4567");
    EXPECT_EQ(box->password(), "123456");
    EXPECT_EQ(titles().back(), "6");
    box->passwordTextField()->deleteBackward();
    EXPECT_EQ(titles(), (std::vector<std::string>{"1", "2", "3", "4", "5", ""}));
}

TEST_F(CodeBoxTest, FullCodeCallsTheBlockOnceAndLowersTheKeyboard) {
    std::vector<std::string> done;
    box->setPasswordCompletedBlock([&](const std::string& code) { done.push_back(code); });
    box->beginInput();
    // Five digits must not trigger the block; the sixth does.
    type("98765");
    EXPECT_TRUE(done.empty());
    type("4");
    EXPECT_EQ(done, (std::vector<std::string>{"987654"}));
    EXPECT_FALSE(box->passwordTextField()->isFirstResponder());
    type("3");  // refused even if it could reach the field
    EXPECT_EQ(done.size(), 1u);

    box->clearPassword();
    // Clearing empties the field and the boxes together and does not count as another completed
    // code.
    EXPECT_EQ(titles(), std::vector<std::string>(6, ""));
    EXPECT_EQ(box->password(), "");
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(CodeBoxTest, OwnerHearsTheSameChangeWithoutABlock) {
    int heard = 0;
    // The observer names no sender, so it hears the same notification that the view itself relies
    // on: six digits, six calls.
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        TextFieldTextDidChangeNotification, [&](const platform::Notification&) { ++heard; });
    box->beginInput();
    type("123456");
    EXPECT_EQ(heard, 6);
    // Without a block a full code leaves the keyboard up, unlike in the test above.
    EXPECT_TRUE(box->passwordTextField()->isFirstResponder());
    EXPECT_EQ(titles().back(), "6");
}

TEST_F(CodeBoxTest, OtherFieldsDoNotRefreshTheBoxes) {
    auto other = View::make<TextField>(Rect{0, 300, 100, 30});
    window_->rootViewController()->view()->addSubview(other);
    other->becomeFirstResponder();
    // This change comes from a field outside the view, so the boxes must ignore it.
    other->insertText("7");
    EXPECT_EQ(titles(), std::vector<std::string>(6, ""));
}

TEST_F(CodeBoxTest, EditMenuNeverOffersPasteOrSelection) {
    struct Case {
        const char* action;
        bool allowed;
    };
    for (Case c : {Case{"paste:", false}, Case{"select:", false}, Case{"selectAll:", false},
                   Case{"copy:", true}}) {
        EXPECT_EQ(box->passwordTextField()->canPerformAction(c.action), c.allowed) << c.action;
    }
}

TEST_F(CodeBoxTest, LengthRebuildsTheBoxes) {
    // Setting the length it already has must not add a second set of boxes. Counting the button
    // subviews as well as the array catches old buttons left behind in the view.
    box->setPasswordLength(6);
    box->layoutIfNeeded();
    EXPECT_EQ(box->buttonsArray().size(), 6u);
    std::size_t buttons = 0;
    for (auto& s : box->subviews()) buttons += std::dynamic_pointer_cast<Button>(s) ? 1 : 0;
    EXPECT_EQ(buttons, 6u);
    box->setPasswordLength(4);
    box->layoutIfNeeded();
    ASSERT_EQ(box->buttonsArray().size(), 4u);
    // Four boxes share the same 300 points, 75 each, so the last starts at 3 * 75 = 225.
    EXPECT_EQ(box->buttonsArray()[3]->frame(), Rect(225, 0, 75, 50));
    box->beginInput();
    type("12345");
    EXPECT_EQ(box->password(), "1234");
}

TEST_F(CodeBoxTest, TouchOnTheViewRaisesTheKeyboard) {
    // The touch set may be empty: the call alone raises the keyboard.
    box->touchesBegan({});
    EXPECT_TRUE(box->passwordTextField()->isFirstResponder());
    box->endInput();
    EXPECT_FALSE(box->passwordTextField()->isFirstResponder());
}

}  // namespace
