// The scroll slider: range and position in steps, what a drag and a typed entry settle on
// (the corrections onto the grid and the maximum, the raise to the minimum), the flags it
// keeps for the page and the order of its reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScrollSlider.h"

using namespace platform::ui;

namespace {

struct SliderRecorder : ScrollSliderDelegate {
    std::vector<std::string> calls;
    std::vector<double> typed, settled, scrolled;
    void scrollSliderDidTouch(ScrollSlider&) override { calls.push_back("touch"); }
    void scrollSliderWillBeginEditing(ScrollSlider&) override { calls.push_back("editing"); }
    void scrollSliderWillBeginDragging(ScrollSlider&) override { calls.push_back("dragging"); }
    void scrollSliderDidInputValue(ScrollSlider&, double v) override {
        calls.push_back("typed");
        typed.push_back(v);
    }
    void scrollSliderDidEndValue(ScrollSlider&, double v) override {
        calls.push_back("settled");
        settled.push_back(v);
    }
    void scrollSliderDidScrollValue(ScrollSlider&, double v) override {
        calls.push_back("scrolled");
        scrolled.push_back(v);
    }
};

class ScrollSliderTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::RunLoop::main().useManualClock(); }

    std::shared_ptr<ScrollSlider> make(std::int64_t max, ScrollSliderType type,
                                       std::int64_t base = 0, std::int64_t step = 100) {
        auto slider =
            View::make<ScrollSlider>(Rect{0, 30, 375, 150}, "本次退出金额(元)", 0, max, step, "");
        slider->setType(type);
        slider->setBaseInvestment(base);
        slider->setDelegate(recorder);
        root->addSubview(slider);
        return slider;
    }
    // Types the characters one by one, then ends editing.
    static void typeAndEnd(ScrollSlider& slider, const std::string& text) {
        auto field = slider.textField();
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setText("");
        for (std::size_t i = 0; i < text.size(); ++i) field->insertText(text.substr(i, 1));
        field->resignFirstResponder();
    }

    std::shared_ptr<View> root = View::make<View>(Rect{0, 0, 375, 667});
    std::shared_ptr<SliderRecorder> recorder = std::make_shared<SliderRecorder>();
};

// The position counts steps: it is clamped to the range and reports only when asked.
TEST_F(ScrollSliderTest, PositionInStepsIsClampedToTheRange) {
    auto slider = make(12000, ScrollSliderTypeExit);
    slider->setCurrentValue(23, false, false);
    EXPECT_EQ(slider->textField()->text(), "2300");
    EXPECT_DOUBLE_EQ(slider->currentValue(), 23);
    EXPECT_TRUE(recorder->settled.empty());
    slider->setCurrentValue(500);
    EXPECT_EQ(slider->amountInHundredths(), 1200000);
    EXPECT_EQ(recorder->settled, std::vector<double>{12000});
    slider->setCurrentValue(-3);
    EXPECT_EQ(slider->textField()->text(), "0");
}

// A drag moves by whole steps and settles once; in the exit mode a rest off the base grid
// is moved down onto it and marked corrected, a rest on it is not.
TEST_F(ScrollSliderTest, DragSettlesOnTheGrid) {
    struct Case {
        std::int64_t base;
        double steps;
        double settled;
        bool corrected;
    };
    const Case cases[] = {{100, 23, 2300, false},
                          {1000, 23, 2000, true},
                          {1000, 30, 3000, false},
                          {1000, 500, 12000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        recorder->calls.clear();
        recorder->settled.clear();
        auto slider = make(12000, ScrollSliderTypeExit, c.base);
        slider->dragBySteps(c.steps);
        ASSERT_EQ(recorder->settled.size(), 1u);
        EXPECT_DOUBLE_EQ(recorder->settled.back(), c.settled);
        EXPECT_EQ(slider->isCorrected(), c.corrected);
        EXPECT_TRUE(slider->isDragging());
        EXPECT_EQ(recorder->calls.front(), "touch");
        EXPECT_EQ(recorder->calls[1], "dragging");
        EXPECT_FALSE(recorder->scrolled.empty());
        slider->removeFromSuperview();
    }
}

// Typed entries settle when editing ends: the maximum and the base grid correct them, a
// small entry is raised to the first step, an empty one takes the default value.
TEST_F(ScrollSliderTest, TypedEntrySettlesWithItsCorrections) {
    struct Case {
        const char* text;
        std::int64_t base;
        double settled;
        bool corrected, belowMinimum, empty;
    };
    const Case cases[] = {
        {"5000", 1000, 5000, false, false, false},  {"5500", 1000, 5000, true, false, false},
        {"50000", 1000, 12000, true, false, false}, {"50", 100, 100, false, true, false},
        {"", 100, 300, false, false, true},         {"12345", 100, 12000, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        recorder->settled.clear();
        auto slider = make(12000, ScrollSliderTypeExit, c.base);
        slider->setDefaultValue(300);
        typeAndEnd(*slider, c.text);
        ASSERT_FALSE(recorder->settled.empty());
        EXPECT_DOUBLE_EQ(recorder->settled.back(), c.settled);
        EXPECT_EQ(slider->isCorrected(), c.corrected);
        EXPECT_EQ(slider->isBelowMinimum(), c.belowMinimum);
        EXPECT_EQ(slider->isEmptyEntry(), c.empty);
        slider->clearFlags();
        EXPECT_FALSE(slider->isCorrected() || slider->isEmptyEntry() || slider->isDragging());
        slider->removeFromSuperview();
    }
}

// Typing reports every keystroke with the field's value (the ruler only follows), marks
// deletions, refuses what the mode cannot take and cannot start with a maximum of 0.
TEST_F(ScrollSliderTest, TypedValuesPerKeystroke) {
    auto slider = make(12000, ScrollSliderTypeJoin, 100);
    auto field = slider->textField();
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(recorder->calls[0], "touch");
    EXPECT_EQ(recorder->calls[1], "editing");
    EXPECT_EQ(recorder->calls[2], "typed");  // when editing begins
    field->setText("");
    field->insertText("3");
    field->insertText("5");
    EXPECT_FALSE(field->insertText("."));  // whole yuan only
    EXPECT_FALSE(slider->isDeletion());
    field->deleteBackward();
    EXPECT_TRUE(slider->isDeletion());
    EXPECT_EQ(recorder->typed, (std::vector<double>{0, 3, 35, 3}));
    EXPECT_TRUE(recorder->settled.empty());
    field->resignFirstResponder();
    EXPECT_EQ(recorder->settled.size(), 1u);

    auto closed = make(0, ScrollSliderTypeJoin, 100);
    EXPECT_FALSE(closed->textField()->becomeFirstResponder());

    // The money mode takes two decimals, exactly.
    auto money = make(50000, ScrollSliderTypeMoney);
    ASSERT_TRUE(money->textField()->becomeFirstResponder());
    money->textField()->setText("");
    for (char c : std::string("12.345")) money->textField()->insertText(std::string(1, c));
    EXPECT_EQ(money->textField()->text(), "12.34");
    money->textField()->resignFirstResponder();
    EXPECT_EQ(money->amountInHundredths(), 1234);
}

// Reports go to a delegate that is gone no more.
TEST_F(ScrollSliderTest, DelegateIsHeldWeakly) {
    auto slider = make(12000, ScrollSliderTypeExit, 100);
    recorder.reset();
    slider->dragBySteps(5);
    EXPECT_EQ(slider->textField()->text(), "500");
}

}  // namespace
