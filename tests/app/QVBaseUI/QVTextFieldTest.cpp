#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVTextField/QVTextField.h"

using platform::ui::TextField;
using platform::ui::TextRange;

namespace {

// The owner of a form field: its delegate, forwarding the keystroke check.
class FieldOwner : public platform::ui::TextFieldDelegate {
  public:
    bool textField(TextField& textField, TextRange range, const std::string& string) override {
        return static_cast<QVTextField&>(textField).formatTextField(textField, range, string);
    }
};

class QVTextFieldTest : public ::testing::Test {
  protected:
    std::shared_ptr<QVTextField> makeField(QVTextFieldType type) {
        auto field = platform::ui::View::make<QVTextField>();
        field->setDelegate(owner_);
        field->setTextFieldType(type);
        field->setTextFieldInputBlock([this](const std::string& hint) { hints_.push_back(hint); });
        return field;
    }
    // Types each character (UTF-8 sequence) as a keystroke at the caret.
    static void type(QVTextField& field, const std::string& text) {
        for (std::size_t i = 0; i < text.size();) {
            std::size_t n = 1;
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0xF0)
                n = 4;
            else if (c >= 0xE0)
                n = 3;
            else if (c >= 0xC0)
                n = 2;
            field.insertText(text.substr(i, n));
            i += n;
        }
    }

    std::shared_ptr<FieldOwner> owner_ = std::make_shared<FieldOwner>();
    std::vector<std::string> hints_;
};

struct GroupCase {
    QVTextFieldType type;
    const char* typed;
    const char* shown;
};

TEST_F(QVTextFieldTest, TypingGroupsAndLimitsPerType) {
    const GroupCase cases[] = {
        {2, "13812345678", "138 1234 5678"},
        {2, "138123456789", "138 1234 5678"},  // the 12th digit is undone
        {2, "138a1", "138 1"},                 // letters refused
        {3, "6222021234567890123", "6222 0212 3456 7890 123"},
        {3, "62220212345678901234", "6222 0212 3456 7890 123"},  // a 20th digit is undone
        {8, "62220212345678901", "6222 0212 3456 7890"},
        {4, "11010519491231002X", "110105 19491231 002X"},
        {4, "1101x", "1101"},  // lower-case x refused
        {7, "123456789", "12345678"},
        {7, "12.5", "125"},
        {5, "1234567890123", "123456789012"},
        {6, "1234567890", "123456789"},
        {9, "123456789", "12345678"},
        {0, "a1 b", "a1 b"},
        {1, "张三1 李", "张三李"},
    };
    for (const auto& c : cases) {
        auto field = makeField(c.type);
        type(*field, c.typed);
        EXPECT_EQ(field->text(), c.shown) << "type " << c.type << " typed " << c.typed;
    }
}

TEST_F(QVTextFieldTest, CaretFollowsTheDigitsWhileSpacesComeAndGo) {
    auto field = makeField(2);
    type(*field, "1381234567");
    EXPECT_EQ(field->text(), "138 1234 567");
    type(*field, "8");
    EXPECT_EQ(field->text(), "138 1234 5678");
    EXPECT_EQ(field->caretPosition(), 13u);

    // A blank typed into a phone field passes the check and vanishes in the formatter.
    type(*field, " ");
    EXPECT_EQ(field->text(), "138 1234 5678");
    EXPECT_EQ(field->caretPosition(), 13u);

    // Backspace over a grouping space: the space comes back, the caret stays before it.
    field->setCaretPosition(4);
    field->deleteBackward();
    EXPECT_EQ(field->text(), "138 1234 5678");
    EXPECT_EQ(field->caretPosition(), 3u);

    // Deleting a digit in the middle regroups the rest; the caret stays where it was.
    field->setCaretPosition(6);  // after "138 12"
    field->deleteBackward();
    EXPECT_EQ(field->text(), "138 1345 678");
    EXPECT_EQ(field->caretPosition(), 5u);

    // Typing in the middle inserts at the caret and regroups.
    type(*field, "2");
    EXPECT_EQ(field->text(), "138 1234 5678");
    EXPECT_EQ(field->caretPosition(), 6u);
}

TEST_F(QVTextFieldTest, OverflowRestoresTextAndCaretOfTheLastAcceptedKeystroke) {
    auto field = makeField(3);
    type(*field, "6222021234567890123");
    field->setCaretPosition(5);
    type(*field, "9");
    EXPECT_EQ(field->text(), "6222 0212 3456 7890 123");
    EXPECT_EQ(field->caretPosition(), 5u);
}

TEST_F(QVTextFieldTest, PhoneHintOnEveryChange) {
    auto field = makeField(2);
    type(*field, "23");
    ASSERT_EQ(hints_.size(), 2u);
    EXPECT_EQ(hints_[0], "请输入正确的11位手机号码");
    EXPECT_EQ(hints_[1], "请输入正确的11位手机号码");
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_EQ(hints_.back(), "");
    type(*field, "1");
    EXPECT_EQ(hints_.back(), "");
}

struct AmountCase {
    const char* before;
    std::size_t caret;
    const char* typed;
    const char* after;
};

TEST_F(QVTextFieldTest, AmountRule) {
    const AmountCase cases[] = {
        {"0", 1, "5", "5"},  // the digit takes the zero's place
        {"0", 1, "0", "0"},  // no second leading zero
        {"0", 1, ".", "0."},
        {"", 0, ".", ""},            // a point alone
        {"12.34", 5, "5", "12.34"},  // two decimals at most
        {"12.34", 5, ".", "12.34"},  // one point at most
        {"12.34", 0, "5", "12.34"},  // decimals complete: no digit, even before the point
        {"12.34", 2, ".", "12.34"},  // the caret against the point does not replace it
        {"12.3", 2, "5", "125.3"},   // inserted at the caret, not appended
        {"12.3", 4, "5", "12.35"},
        {"1234", 1, ".", "1234"},  // refused: three decimals would follow
        {"1234", 2, ".", "12.34"},
        {"5", 0, ".", ".5"},  // a point ahead of the digits
        {"123", 0, ".", "123"},
        {".5", 0, ".", ".5"},  // a second point, even at the front
        {".5", 2, "6", ".56"},
        {".56", 3, "7", ".56"},  // no third decimal behind a leading point either
        {"10", 0, "0", "010"},   // only a lone zero refuses another
        {"5", 1, " ", "5"},      // a lone blank
        {"5", 1, "a", "5"},
    };
    for (const auto& c : cases) {
        auto field = makeField(5);
        field->setText(c.before);
        field->setCaretPosition(c.caret);
        type(*field, c.typed);
        EXPECT_EQ(field->text(), c.after) << c.before << " + " << c.typed << " at " << c.caret;
    }
}

TEST_F(QVTextFieldTest, DeletionsAreAcceptedByTheAmountRule) {
    auto field = makeField(9);
    type(*field, "12.34");
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_EQ(field->text(), "12.");
    type(*field, "5");
    EXPECT_EQ(field->text(), "12.5");
}

TEST_F(QVTextFieldTest, NameFieldRefusesDigitsAndBlanks) {
    auto field = makeField(1);
    TextRange end{0, 0};
    EXPECT_FALSE(field->formatTextField(*field, end, "3"));
    EXPECT_FALSE(field->formatTextField(*field, end, "张 三"));
    EXPECT_TRUE(field->formatTextField(*field, end, "张三"));
    EXPECT_TRUE(field->formatTextField(*field, end, "Li"));
    EXPECT_FALSE(field->previousTextFieldContent());  // no snapshot for names
}

TEST_F(QVTextFieldTest, BackspaceCharacterPassesTheDigitCheck) {
    auto field = makeField(3);
    EXPECT_TRUE(field->formatTextField(*field, {0, 0}, "\b"));
    auto whole = makeField(7);
    EXPECT_FALSE(whole->formatTextField(*whole, {0, 0}, "\b"));
}

TEST_F(QVTextFieldTest, InputMethodCompositionIsFormattedWhenCommitted) {
    auto field = makeField(2);
    type(*field, "138");
    // A composition in progress is left alone, even with characters the field drops.
    field->setMarkedText("12ab");
    EXPECT_EQ(field->text(), "13812ab");
    EXPECT_TRUE(field->markedTextRange());
    // The committed text is checked like a keystroke: letters refuse it whole.
    EXPECT_FALSE(field->unmarkText());
    EXPECT_EQ(field->text(), "138");

    field->setMarkedText("1234");
    EXPECT_TRUE(field->unmarkText());
    EXPECT_EQ(field->text(), "138 1234");
    EXPECT_EQ(field->caretPosition(), 8u);
}

TEST_F(QVTextFieldTest, TypesZeroAndOneAreNotReformatted) {
    auto field = makeField(3);
    field->setTextFieldType(0);
    type(*field, "123456789");
    EXPECT_EQ(field->text(), "123456789");
}

TEST_F(QVTextFieldTest, EditMenuNeverOffersPaste) {
    auto field = makeField(2);
    EXPECT_FALSE(field->canPerformAction("paste:", nullptr));
    EXPECT_TRUE(field->canPerformAction("select:", nullptr));
    EXPECT_TRUE(field->canPerformAction("selectAll:", nullptr));
    EXPECT_FALSE(field->canPerformAction("copy:", nullptr));
    field->setText("138");
    field->setSelectedTextRange({0, 3});
    EXPECT_TRUE(field->canPerformAction("copy:", nullptr));
}

}  // namespace
