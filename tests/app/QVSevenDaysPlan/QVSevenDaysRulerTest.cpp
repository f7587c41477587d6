// The amount ruler row: the range, start value and warning a join record gives, the range an
// exit record gives, and that each record brings a new ruler.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVSevenDaysPlan/View/QVSevenDaysPlanVernierCaliperCell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {

class QVSevenDaysRulerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::RunLoop::main().useManualClock();
        Screen::mainScreen().setSizeClass(3);
        cell = View::make<QVSevenDaysPlanVernierCaliperCell>();
    }
    void TearDown() override { Screen::mainScreen().setSizeClass(3); }
    std::shared_ptr<QVSevenDaysPlanVernierCaliperCell> cell;
};

TEST_F(QVSevenDaysRulerTest, JoinLimitsGiveRangeStartAndWarning) {
    struct Case {
        QVSevenDaysRulerJoinLimits limits;
        std::int64_t defaultValue;
        std::int64_t max;
        double steps;
        const char* warning;  // nullptr: hidden
    };
    const Case cases[] = {
        // single 5,000, payable 3,000, balance 100,000: the card limit is the reach.
        {{1000, 100, 100000, 3000, 5000}, 1000, 5000, 10, nullptr},
        // the reach equals the minimum and the card limit.
        {{1000, 100, 50000, 800, 1000}, 0, 1000, 10, "您的银行卡单笔限额为1,000.00元"},
        // the quota left equals the minimum.
        {{1000, 100, 1000, 9000, 20000}, 0, 1000, 10, "剩余可加入金额为1,000.00元"},
        // the page's amount places the ruler.
        {{1000, 100, 100000, 3000, 5000}, 2350, 5000, 23, nullptr},
        // no quota left: nothing to choose.
        {{1000, 100, 0, 3000, 5000}, 2000, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max * 100 + c.defaultValue);
        cell->warningView()->setHidden(true);
        cell->setSliderDeafaultValue(c.defaultValue);
        cell->setJoinLimits(c.limits);
        auto slider = cell->scrollSlider();
        EXPECT_EQ(slider->maximumValue(), c.max);
        EXPECT_EQ(slider->type(), ScrollSliderTypeJoin);
        EXPECT_DOUBLE_EQ(slider->currentValue(), c.steps);
        EXPECT_EQ(slider->title(), "本次加入金额(元)");
        EXPECT_EQ(cell->warningView()->isHidden(), c.warning == nullptr);
        if (c.warning) {
            EXPECT_EQ(cell->warningLabel()->text(), c.warning);
        }
    }
}

TEST_F(QVSevenDaysRulerTest, ExitRecordGivesTodaysMaximumOnTheGrid) {
    cell->setWithdrawItem({"本次退出金额(元)", 12345, 100});
    auto first = cell->scrollSlider();
    EXPECT_EQ(first->maximumValue(), 12300);
    EXPECT_EQ(first->type(), ScrollSliderTypeExit);
    EXPECT_DOUBLE_EQ(first->currentValue(), 0);
    EXPECT_EQ(first->baseInvestment(), 100);
    first->setFirstInput(true);
    // A new record: a new ruler with its own range and no flags.
    cell->setWithdrawItem({"本次退出金额(元)", 20000, 1000});
    auto second = cell->scrollSlider();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->maximumValue(), 20000);
    EXPECT_FALSE(second->firstInput());
    // A base of 0 leaves the maximum as it was: no division, no grid.
    cell->setWithdrawItem({"本次退出金额(元)", 7777, 0});
    EXPECT_EQ(cell->scrollSlider()->maximumValue(), 20000);
}

TEST_F(QVSevenDaysRulerTest, RowHeightByScreen) {
    for (auto [sizeClass, height] : {std::pair{1, 76.0}, {2, 76.0}, {3, 91.0}, {5, 91.0}}) {
        Screen::mainScreen().setSizeClass(sizeClass);
        EXPECT_DOUBLE_EQ(QVSevenDaysPlanVernierCaliperCell::cellHeight(), height);
    }
}

}  // namespace
