// The month-day picker of the automatic turn-in: its labels and their limits, the row it
// turns to for the opener's label, what OK and cancel hand back, and that the panel slides
// in and out and leaves its host on the manual clock.

#include <gtest/gtest.h>

#include "QVSalaryPlan/View/QVSalaryPlanSettingView/QVSalaryPlanDatePickerViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/PickerView.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using platform::ui::ViewController;

class QVAutoTurnInPickerTest : public ::testing::Test {
  protected:
    // A picker of the period type, shown as the opener shows it: the view loads, it has
    // appeared, the slide-in has run.
    std::shared_ptr<QVSalaryPlanDatePickerViewController> shown(std::uint64_t periodsType,
                                                                const std::string& selected) {
        auto picker = ViewController::make<QVSalaryPlanDatePickerViewController>();
        picker->setPeriodsType(periodsType);
        picker->setPickerSelectedBlock([this](const std::string& day) { chosen_.push_back(day); });
        picker->setSelectedDay(selected);
        picker->showInViewController(host_);
        picker->viewDidAppear(false);
        platform::RunLoop::main().advance(1);
        return picker;
    }
    qvtest::QVTestEnvironment env_;
    std::shared_ptr<ViewController> host_ = ViewController::make<ViewController>();
    std::vector<std::string> chosen_;
};

TEST_F(QVAutoTurnInPickerTest, WeekdaysOrTheFirstTwentyEightDays) {
    const auto week = QVSalaryPlanDatePickerViewController::daysForPeriodsType(1);
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week.front(), "每周一");
    EXPECT_EQ(week.back(), "每周日");
    for (std::uint64_t type : {0u, 2u, 3u}) {
        const auto month = QVSalaryPlanDatePickerViewController::daysForPeriodsType(type);
        ASSERT_EQ(month.size(), 28u) << "never a day some months lack";
        EXPECT_EQ(month.front(), "每月1日");
        EXPECT_EQ(month.back(), "每月28日");
    }
    auto picker = shown(1, "");
    EXPECT_EQ(picker->datePickerView()->numberOfRowsInComponent(0), 7);
    // The list is built once: a later period type does not change the wheel.
    picker->setPeriodsType(2);
    picker->viewDidAppear(false);
    EXPECT_EQ(picker->daysArray().size(), 7u);
}

TEST_F(QVAutoTurnInPickerTest, OkHandsBackTheLabelTheWheelRestsOn) {
    struct Case {
        std::uint64_t periodsType;
        std::string given;
        long row;
        std::string handedBack;
    };
    const Case cases[] = {
        {1, "", 0, "每周一"},  // nothing given: the first label
        {2, "", 0, "每月1日"},          {2, "每月15日", 14, "每月15日"}, {1, "每周日", 6, "每周日"},
        {2, "每月31日", 0, "每月31日"},  // not in the list: first row, the label unchanged
        {2, "每周三", 0, "每周三"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        chosen_.clear();
        auto picker = shown(c.periodsType, c.given);
        EXPECT_EQ(picker->datePickerView()->selectedRowInComponent(0), c.row);
        picker->okButtonClickAction(nullptr);
        EXPECT_EQ(chosen_, (std::vector<std::string>{c.handedBack}))
            << "at once, not after the slide";
    }
}

TEST_F(QVAutoTurnInPickerTest, TurningThenCancelHandsNothingAndTheLastRowStays) {
    auto picker = shown(2, "每月3日");
    EXPECT_EQ(picker->pickerContainViewBottomConstraint(), 0);
    picker->pickerView_didSelectRow_inComponent(*picker->datePickerView(), 27, 0);
    picker->pickerView_didSelectRow_inComponent(*picker->datePickerView(), 28, 0);
    EXPECT_EQ(picker->selectedDay(), "每月28日") << "a row beyond the list changes nothing";
    picker->cancelButtonClickAction(nullptr);
    EXPECT_TRUE(chosen_.empty());
    EXPECT_EQ(picker->parentViewController(), host_) << "leaves when the slide ends";
    platform::RunLoop::main().advance(QVSalaryPlanDatePickerViewController::kSlideDuration + 0.1);
    EXPECT_EQ(picker->pickerContainViewBottomConstraint(),
              -QVSalaryPlanDatePickerViewController::kPanelHeight);
    EXPECT_EQ(picker->parentViewController(), nullptr);
    EXPECT_FALSE(picker->view()->superview());

    // Shown again by the same opener: it turns to the day the wheel last rested on.
    picker->showInViewController(host_);
    picker->viewDidAppear(false);
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(picker->datePickerView()->selectedRowInComponent(0), 27);
    picker->okButtonClickAction(nullptr);
    EXPECT_EQ(chosen_, (std::vector<std::string>{"每月28日"}));
}

}  // namespace
