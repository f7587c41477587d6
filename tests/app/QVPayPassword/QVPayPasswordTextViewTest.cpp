// The six-box entry: when its block and delegate are told, the dots, the keyboard and the
// box widths per screen class.

#include <gtest/gtest.h>

#include "QVPayPassword/View/QVPayPasswordTextView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

namespace ui = platform::ui;

// Keeps the texts in the order they were told, so tests can check both how often the delegate is
// called and what it last heard.
class RecordingTextDelegate : public QVPayPasswordTextViewDelegate {
  public:
    std::vector<std::string> texts;
    void notifyQVTextInputChange(const std::string& text) override { texts.push_back(text); }
};

// Puts one entry view on the main screen with a recorder on both outlets: blockTexts_ for the
// block and delegate_ for the delegate. Comparing the two shows which changes reach which
// listener.
class QVPayPasswordTextViewTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        box_ = ui::View::make<QVPayPasswordTextView>(ui::Rect{20, 200, 300, 50});
        box_->setAccessibilityIdentifier("box");
        main_->view()->addSubview(box_);
        delegate_ = std::make_shared<RecordingTextDelegate>();
        box_->setDelegate(delegate_);
        box_->setTextInputChangeBlock(
            [this](const std::string& text) { blockTexts_.push_back(text); });
        // Lays the window out before a test starts, so the boxes have their frames by the time the
        // driver taps one.
        window_->layoutIfNeeded();
    }
    void TearDown() override {
        // The main screen is shared by the whole process, and one test changes its size class.
        // Without this reset the next test would lay out for the wrong class.
        ui::Screen::mainScreen().reset();
        QVEntriesTest::TearDown();
    }
    ui::Driver driver() { return ui::Driver(window_); }
    void type(const std::string& text) {
        auto error = driver().typeText(text);
        EXPECT_FALSE(error) << (error ? error->message : "");
    }
    void deleteOne() {
        auto error = driver().deleteBackward();
        EXPECT_FALSE(error) << (error ? error->message : "");
    }
    // A box counts as filled when its button has an image for the normal state, so this reads what
    // is shown and not the stored text.
    std::size_t dots() const {
        std::size_t n = 0;
        for (const auto& b : box_->buttonList())
            n += b->imageForState(ui::ControlStateNormal) != nullptr;
        return n;
    }

    std::shared_ptr<QVPayPasswordTextView> box_;
    std::shared_ptr<RecordingTextDelegate> delegate_;
    std::vector<std::string> blockTexts_;
};

TEST_F(QVPayPasswordTextViewTest, BlockRunsAtExactlySixDelegateAfterEveryChange) {
    EXPECT_TRUE(box_->isShowTextField()) << "asks for the keyboard when made";
    type("12345");
    EXPECT_TRUE(blockTexts_.empty());
    EXPECT_EQ(dots(), 5u);
    type("6");
    EXPECT_EQ(blockTexts_, std::vector<std::string>{"123456"});
    // The field itself keeps the seventh digit although text() gives six. That is why the first
    // delete below lands on "123456" again and the second on "12345".
    type("7");
    EXPECT_EQ(box_->text(), "123456") << "only the first six count";
    EXPECT_EQ(dots(), 6u);
    EXPECT_EQ(blockTexts_.size(), 1u) << "a seventh digit does not run the block";
    deleteOne();
    EXPECT_EQ(blockTexts_.size(), 2u) << "back to six runs it again";
    deleteOne();
    EXPECT_EQ(box_->text(), "12345");
    EXPECT_EQ(dots(), 5u) << "dots go from the end";
    // Seven typed digits and two deletes make nine calls, so the delegate also hears the changes
    // at which the block stays silent.
    EXPECT_EQ(delegate_->texts.size(), 9u);
    EXPECT_EQ(delegate_->texts.back(), "12345");
}

TEST_F(QVPayPasswordTextViewTest, ClearForgetsTheDigitsSilentlyAndSetTextOnlyStores) {
    type("123456");
    // The count is taken after typing, so the later comparison covers the clear alone.
    const auto told = delegate_->texts.size();
    box_->clearText();
    EXPECT_EQ(box_->text(), "");
    EXPECT_EQ(box_->textField()->text(), "");
    EXPECT_EQ(dots(), 0u);
    EXPECT_EQ(delegate_->texts.size(), told) << "no one is told of a clear";
    // Three digits are stored with setText, yet the field stays empty and no dot appears: the
    // stored text does not drive the display.
    box_->setText("999");
    EXPECT_EQ(box_->textField()->text(), "");
    EXPECT_EQ(dots(), 0u);
}

TEST_F(QVPayPasswordTextViewTest, TapOnABoxBringsTheKeyboardBack) {
    box_->setIsShowTextField(false);
    EXPECT_FALSE(box_->textField()->isFirstResponder());
    auto error = driver().tap(box_->buttonList()[3]);
    EXPECT_FALSE(error) << (error ? error->message : "");
    EXPECT_TRUE(box_->isShowTextField());
    EXPECT_TRUE(box_->textField()->isFirstResponder());
}

TEST_F(QVPayPasswordTextViewTest, BoxesAndSeparatorsPerScreenClass) {
    EXPECT_EQ(box_->imageList().size(), 6u);
    EXPECT_FALSE(box_->imageList()[0]->superview()) << "the first separator is never shown";
    EXPECT_TRUE(box_->imageList()[1]->superview());
    struct Row {
        int sizeClass;
        double boxWidth;
    };
    // 301 / 6 = 50.1666: rounded up only on 414-point screens.
    for (const Row& row : {Row{3, 301.0 / 6}, Row{4, 51.0}}) {
        SCOPED_TRACE(row.sizeClass);
        // The class must be set before the frame and the layout, since the box width is worked out
        // from both.
        ui::Screen::mainScreen().setSizeClass(row.sizeClass);
        // A width of 301 does not divide by six, so rounding shows. At the fixture's 300 both
        // classes would give 50. Here the sixth box starts at 5 * 50.1666 = 250.83 in class 3 and
        // at 5 * 51 = 255 in class 4.
        box_->setFrame(ui::Rect{0, 0, 301, 50});
        box_->layoutIfNeeded();
        EXPECT_NEAR(box_->buttonList()[5]->frame().size.width, row.boxWidth, 1e-9);
        EXPECT_NEAR(box_->buttonList()[5]->frame().origin.x, 5 * row.boxWidth, 1e-9);
        EXPECT_NEAR(box_->buttonList()[5]->frame().origin.y, 0.5, 1e-9);
        EXPECT_NEAR(box_->imageList()[2]->frame().origin.x, 2 * row.boxWidth, 1e-9);
    }
    box_->setPayPasswordTextViewUIType(QVPayPasswordTextViewUITypeRounded);
    EXPECT_EQ(box_->layer().cornerRadius(), 5);
    EXPECT_EQ(box_->layer().borderWidth(), 0.5);
}

}  // namespace
