/*
 * Tests editing in a text field and a text view: what the delegate is asked, when change events go
 * out, and how focus starts and ends. Input enters through calls such as insertText,
 * deleteBackward and setMarkedText. The delegate sees a proposed range and replacement before the
 * text changes, and the tests compare its records with the resulting text and caret. Ranges are a
 * start and a length in UTF-16 units, so one character can count as two. Text being composed is
 * shown at once, but goes to the delegate only when it is committed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchDispatch.h"

using namespace platform::ui;

namespace {

// A delegate whose answers tests set, recording what it was asked.
struct RecordingDelegate : TextFieldDelegate {
    // Left empty, it accepts each change. The request is recorded either way, so refusals also
    // show up in asked.
    std::function<bool(TextField&, TextRange, const std::string&)> shouldChange;
    bool allowBegin = true, allowEnd = true, allowReturn = true, allowClear = true;
    std::vector<std::string> calls;
    std::vector<std::pair<TextRange, std::string>> asked;

    bool textFieldShouldBeginEditing(TextField&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override {
        calls.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
    bool textField(TextField& f, TextRange range, const std::string& s) override {
        asked.emplace_back(range, s);
        return shouldChange ? shouldChange(f, range, s) : true;
    }
    bool textFieldShouldReturn(TextField&) override {
        calls.push_back("shouldReturn");
        return allowReturn;
    }
    bool textFieldShouldClear(TextField&) override {
        calls.push_back("shouldClear");
        return allowClear;
    }
};

struct TextFieldFixture : ::testing::Test {
    std::shared_ptr<View> root = View::make<View>(Rect{0, 0, 320, 480});
    std::shared_ptr<TextField> field = View::make<TextField>(Rect{10, 10, 200, 30});
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Counts editing-changed events only, which lets a test tell an accepted edit from a refused
    // one.
    int changedEvents = 0;

    void SetUp() override {
        root->addSubview(field);
        field->setDelegate(delegate);
        field->addTarget([this](Control&) { ++changedEvents; }, ControlEventEditingChanged);
    }
    // Gives up focus at the end, so that the field does not stay first responder past its own
    // test.
    void TearDown() override { field->resignFirstResponder(); }
    // Inserts one char per call, so the delegate judges each separately and can refuse one while
    // taking the next.
    void type(const std::string& chars) {
        for (std::size_t i = 0; i < chars.size(); ++i) field->insertText(chars.substr(i, 1));
    }
};

// The length and character rules a form delegate applies, computed on the would-be text.
bool digitsUpTo(TextField& f, TextRange range, const std::string& s, std::size_t max) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return utf16Length(replaceUtf16Range(f.text(), range, s)) <= max;
}

TEST_F(TextFieldFixture, DelegateLimitsLengthAndRejectsCharacters) {
    delegate->shouldChange = [](TextField& f, TextRange r, const std::string& s) {
        return digitsUpTo(f, r, s, 6);
    };
    ASSERT_TRUE(field->becomeFirstResponder());
    type("12a345678");
    EXPECT_EQ(field->text(), "123456");
    EXPECT_EQ(changedEvents, 6);  // one per accepted change, none for refusals
    // Nine characters, nine questions: six digits are accepted, "a" is refused for its kind, and
    // "7" and "8" for the length.
    EXPECT_EQ(delegate->asked.size(), 9u);
    EXPECT_EQ(delegate->asked[2], (std::pair<TextRange, std::string>{{2, 0}, "a"}));
    // Deleting asks too, with the range of the character before the caret.
    field->deleteBackward();
    EXPECT_EQ(delegate->asked.back(), (std::pair<TextRange, std::string>{{5, 1}, ""}));
    EXPECT_EQ(field->text(), "12345");
}

TEST_F(TextFieldFixture, InsertionAndDeletionHappenAtTheCaret) {
    field->becomeFirstResponder();
    type("1380013");
    field->setCaretPosition(3);
    // Splits "1380013" after "138" and puts the 8 there, and the caret moves on to 4. The deletion
    // that follows removes that same 8 and not the last character.
    field->insertText("8");
    EXPECT_EQ(delegate->asked.back().first, (TextRange{3, 0}));
    EXPECT_EQ(field->text(), "13880013");
    EXPECT_EQ(field->selectedTextRange(), (TextRange{4, 0}));
    field->deleteBackward();
    EXPECT_EQ(field->text(), "1380013");
    EXPECT_EQ(field->caretPosition(), 3u);
    // A selection is replaced as a whole.
    field->setSelectedTextRange({0, 3});
    field->insertText("99");
    EXPECT_EQ(field->text(), "990013");
    EXPECT_EQ(delegate->asked.back().first, (TextRange{0, 3}));
    // An emoji goes in one piece.
    field->setCaretPosition(6);
    field->insertText("😀");
    // The emoji takes two UTF-16 units, so the caret goes from 6 to 8. Deleting must cover both,
    // range {6,2}, or half a character would remain.
    EXPECT_EQ(field->caretPosition(), 8u);
    field->deleteBackward();
    EXPECT_EQ(delegate->asked.back().first, (TextRange{6, 2}));
    EXPECT_EQ(field->text(), "990013");
}

TEST_F(TextFieldFixture, MarkedTextIsNotCommittedUntilUnmark) {
    // A limit of four units, small enough for the composition below to exceed it while it is still
    // marked.
    delegate->shouldChange = [](TextField& f, TextRange r, const std::string& s) {
        return utf16Length(replaceUtf16Range(f.text(), r, s)) <= 4;
    };
    field->becomeFirstResponder();
    type("张");
    std::vector<bool> composingAtChange;
    // A second target on the same event, noting whether text was still marked at the moment each
    // change was sent.
    field->addTarget(
        [&](Control&) { composingAtChange.push_back(field->markedTextRange().has_value()); },
        ControlEventEditingChanged);
    std::size_t askedBefore = delegate->asked.size();
    field->setMarkedText("san");
    field->setMarkedText("sanf");
    EXPECT_EQ(field->text(), "张sanf");  // shown while composing, beyond the limit
    // The marked part starts after the one committed character and is four units long.
    EXPECT_EQ(field->markedTextRange(), (std::optional<TextRange>{{1, 4}}));
    EXPECT_EQ(delegate->asked.size(), askedBefore);  // nobody asked yet
    field->deleteBackward();
    EXPECT_EQ(field->text(), "张san");
    field->setMarkedText("三丰");
    EXPECT_TRUE(field->unmarkText());
    EXPECT_EQ(field->text(), "张三丰");
    // The question is put as if the composed text were inserted fresh at position 1. The
    // composition is taken out first, since 1 + 2 units pass the limit of 4, while counting it
    // twice would give 5.
    EXPECT_EQ(delegate->asked.back(), (std::pair<TextRange, std::string>{{1, 0}, "三丰"}));
    EXPECT_FALSE(field->markedTextRange());
    // Two markings, the deletion and the third marking each send a change while composing. The
    // commit sends one more, with the mark already cleared.
    EXPECT_EQ(composingAtChange, (std::vector<bool>{true, true, true, true, false}));

    // A commit the delegate refuses leaves the text as before the composition.
    field->setMarkedText("abcd");
    EXPECT_FALSE(field->unmarkText());
    EXPECT_EQ(field->text(), "张三丰");
}

TEST_F(TextFieldFixture, SecureTextNeverAppearsInDescriptions) {
    field->setSecureTextEntry(true);
    field->becomeFirstResponder();
    type("pa55");
    field->setMarkedText("w0rd");
    // The field still returns the real text to code. Only the description is masked, with one
    // bullet for each of the eight characters, marked ones included.
    EXPECT_EQ(field->text(), "pa55w0rd");
    std::string tree = root->describeTree(true);
    EXPECT_EQ(tree.find("pa55"), std::string::npos);
    EXPECT_EQ(tree.find("w0rd"), std::string::npos);
    EXPECT_NE(tree.find("\"••••••••\""), std::string::npos);
}

TEST_F(TextFieldFixture, ProgrammaticTextAsksNobodyAndSendsNothing) {
    field->becomeFirstResponder();
    field->setText("abc");
    EXPECT_TRUE(delegate->asked.empty());
    EXPECT_EQ(changedEvents, 0);
    EXPECT_EQ(field->caretPosition(), 3u);
}

TEST_F(TextFieldFixture, EditingLifecycleInOrder) {
    int notes = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        TextFieldTextDidChangeNotification, [&](const platform::Notification& n) {
            auto f = n.objectAs<std::shared_ptr<TextField>>();
            // The notification centre is shared, so changes are counted only when the sender is
            // this very field.
            if (f && f->get() == field.get()) ++notes;
        });
    std::vector<std::string> events;
    field->addTarget(
        [&](Control&, unsigned e) {
            events.push_back(e == ControlEventEditingDidBegin ? "begin"
                             : e == ControlEventEditingDidEnd ? "end"
                                                              : "other");
        },
        ControlEventEditingDidBegin | ControlEventEditingDidEnd);

    // The point is in root coordinates and falls within the field, which spans 10 to 210 across
    // and 10 to 40 down.
    tapAt(*root, {50, 25});  // a tap starts editing
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->isFirstResponder());
    field->insertText("x");
    EXPECT_EQ(notes, 1);

    // Another field taking focus ends this one, unless the delegate refuses.
    auto other = View::make<TextField>(Rect{10, 50, 200, 30});
    root->addSubview(other);
    delegate->allowEnd = false;
    // Taking focus depends on the current holder letting go, so the refusal makes this call fail
    // and leaves the first field editing.
    EXPECT_FALSE(other->becomeFirstResponder());
    EXPECT_TRUE(field->isEditing());
    delegate->allowEnd = true;
    EXPECT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    // shouldEnd appears twice, for the refused and the accepted attempt, and didEnd follows only
    // the second.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "shouldEnd",
                                                         "shouldEnd", "didEnd"}));
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
    other->resignFirstResponder();

    delegate->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
}

TEST_F(TextFieldFixture, ReturnAndClearButton) {
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setText("abc");
    EXPECT_FALSE(field->isClearButtonVisible());  // not editing yet
    field->becomeFirstResponder();
    EXPECT_TRUE(field->isClearButtonVisible());

    delegate->allowClear = false;
    EXPECT_FALSE(field->clearButtonTapped());
    EXPECT_EQ(field->text(), "abc");
    delegate->allowClear = true;
    EXPECT_TRUE(field->clearButtonTapped());
    EXPECT_EQ(field->text(), "");
    // Setting the text from code sent nothing and the refused clear changed nothing, so the one
    // event comes from the accepted clear.
    EXPECT_EQ(changedEvents, 1);

    int exits = 0;
    field->addTarget([&](Control&) { ++exits; }, ControlEventEditingDidEndOnExit);
    delegate->allowReturn = false;
    EXPECT_FALSE(field->returnKey());
    EXPECT_EQ(exits, 0);
    delegate->allowReturn = true;
    // A newline acts as the return key in a single-line field: the delegate is asked, and no
    // character enters the text.
    field->insertText("\n");
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isEditing());  // did-end-on-exit targets end editing
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldFixture, PlaceholderAndSideViews) {
    field->setPlaceholder("请输入手机号");
    EXPECT_EQ(field->displayTexts(), (std::vector<std::string>{"请输入手机号"}));
    EXPECT_NE(field->describe().find("placeholder"), std::string::npos);
    auto left = View::make<View>(Rect{0, 0, 30, 20});
    field->setLeftView(left);
    field->setLeftViewMode(TextFieldViewMode::Always);
    field->layoutIfNeeded();
    EXPECT_FALSE(left->isHidden());
    // The text starts right after the left view, which is 30 points wide.
    EXPECT_DOUBLE_EQ(field->textRectForBounds(field->bounds()).x(), 30);
    field->setLeftViewMode(TextFieldViewMode::WhileEditing);
    // The new mode takes effect on layout. The field is not being edited, so the view has to
    // disappear.
    field->layoutIfNeeded();
    EXPECT_TRUE(left->isHidden());
}

// ---- TextView

struct ViewDelegate : TextViewDelegate {
    int changes = 0;
    // Allows ten UTF-16 units, measured on the text as it would be after the change.
    bool textView(TextView& v, TextRange r, const std::string& s) override {
        return utf16Length(replaceUtf16Range(v.text(), r, s)) <= 10;
    }
    void textViewDidChange(TextView&) override { ++changes; }
};

TEST(TextViewTest, TypesLinesWithinTheDelegateLimit) {
    auto tv = View::make<TextView>(Rect{0, 0, 200, 100});
    auto d = std::make_shared<ViewDelegate>();
    tv->setDelegate(d);
    ASSERT_TRUE(tv->becomeFirstResponder());
    // The first four inserts add up to six units. The last would bring the total to 13, so it is
    // refused whole and not cut to fit, leaving four changes.
    for (const char* s : {"ab", "\n", "cd", "\n", "0123456"}) tv->insertText(s);
    EXPECT_EQ(tv->text(), "ab\ncd\n");
    EXPECT_EQ(d->changes, 4);
    // An empty view gives the height of one line. The text ends in a newline, so its third, empty
    // line must count for the height to pass double.
    Size oneLine = View::make<TextView>()->sizeThatFits({200, 0});
    EXPECT_GT(tv->sizeThatFits({200, 0}).height, oneLine.height * 2);
    // Turning editing off also takes focus away, and later input is refused.
    tv->setEditable(false);
    EXPECT_FALSE(tv->isFirstResponder());
    EXPECT_FALSE(tv->insertText("x"));
}

TEST_F(TextFieldFixture, EndEditingOnAnAncestorForcesTheFieldOut) {
    field->becomeFirstResponder();
    delegate->allowEnd = false;
    // Without force the delegate is asked, and its refusal keeps the field editing.
    EXPECT_FALSE(endEditing(*root, false));
    EXPECT_TRUE(field->isEditing());
    auto elsewhere = View::make<View>();
    // The field is not below this view, so the call succeeds without touching it, even with force.
    EXPECT_TRUE(endEditing(*elsewhere, true));  // not inside: nothing to end
    EXPECT_TRUE(field->isEditing());
    // Force overrides the delegate, which still answers no at this point.
    EXPECT_TRUE(endEditing(*root, true));
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->isFirstResponder());
}

}  // namespace
