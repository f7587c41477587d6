// The set-up steps' rules: the amount step's slider range and validation (exact limits, the
// notices' texts, Next only with a usable card), the date step's first possible date, the
// months and days its wheels offer, the first deduction against the cut-off time and the
// window, and the empty change.

#include <gtest/gtest.h>

#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingRules.h"

namespace {

namespace Rules = QVRentOrMortgagePlanSettingRules;
using Rules::Day;

// Calls the set-up steps' rule functions directly with literal limits, days and moments, and needs
// no page, server or clock. The amount cases build a settings record from two money texts and read
// back the notice, the Next state and the slider's numbers. The date cases turn tomorrow into the
// first possible date and pass both on to the month list, so the two have to belong to the same
// server date. The last cases compare a change with the plan already held. Amount texts given to
// the helpers must parse, because the result is dereferenced at once.
QVMoney yuan(const char* text) { return *QVMoney::parse(text); }

// Sets the two limits and leaves the record's other fields at their defaults. A maximum of "0"
// stands for no server maximum, which makes the rules fall back to 30000.
QVRentOrMortageSettingBasicItem limits(const char* min, const char* max) {
    QVRentOrMortageSettingBasicItem basic;
    basic.minLimitAmount = yuan(min);
    basic.maxLimitAmount = yuan(max);
    return basic;
}

TEST(QVRentAmountRulesTest, ValidationAgainstTheLimits) {
    struct Case {
        const char* min;
        const char* max;
        const char* amount;
        // In these rows 2 is the one card status that lets Next through; 0, 1 and 3 keep it off
        // even for a valid amount.
        std::uint64_t card;
        bool prompt;
        // Compared only when a notice is expected, so the empty texts of the other rows are not
        // checked.
        const char* text;
        bool next;
    };
    // The two limits behave differently when met exactly. At the maximum the notice shows but Next
    // stays on (30000 passes, 30000.01 does not), while at the minimum there is no notice at all
    // (500 of 500).
    const Case cases[] = {
        // No server maximum: the limit is 30000, named grouped.
        {"0", "0", "29999.99", 2, false, "", true},
        {"0", "0", "30000", 2, true, "单次扣款不能超过30,000.00元哦~", true},
        {"0", "0", "30000.01", 2, true, "单次扣款不能超过30,000.00元哦~", false},
        // A server maximum below 30000 is the limit.
        {"0", "20000", "19999.99", 2, false, "", true},
        {"0", "20000", "20000", 2, true, "单次扣款不能超过20,000.00元哦~", true},
        {"0", "20000", "25000", 2, true, "单次扣款不能超过20,000.00元哦~", false},
        // Above 30000 the server's maximum is the limit, named plain.
        {"0", "50000", "40000", 2, false, "", true},
        {"0", "50000", "50000", 2, true, "单次扣款不能超过50000.00元哦~", true},
        {"0", "50000", "50000.5", 2, true, "单次扣款不能超过50000.00元哦~", false},
        // The minimum.
        {"500", "0", "400", 2, true, "最少须设置500.00元哦~", false},
        {"500", "0", "500", 2, false, "", true},
        {"1500", "0", "1000", 2, true, "最少须设置1,500.00元哦~", false},
        // Next only with a usable card, at every amount.
        {"0", "0", "100", 1, false, "", false},
        {"0", "0", "100", 3, false, "", false},
        {"0", "0", "100", 0, false, "", false},
    };
    for (const auto& c : cases) {
        auto basic = limits(c.min, c.max);
        const auto result = Rules::validateAmount(yuan(c.amount), &basic, c.card);
        const std::string label = std::string(c.min) + "/" + c.max + " " + c.amount;
        EXPECT_EQ(result.promptShown, c.prompt) << label;
        if (c.prompt) {
            EXPECT_EQ(result.promptText, c.text) << label;
        }
        EXPECT_EQ(result.nextEnabled, c.next) << label;
    }
}

TEST(QVRentAmountRulesTest, SliderRangeAndStart) {
    // Without a record the slider still gets a usable range, 30000 at most and starting at 100.
    auto none = Rules::sliderSetup(nullptr, 2);
    EXPECT_EQ(none.maximum, 30000);
    EXPECT_EQ(none.startValue, 100);

    auto basic = limits("150", "20000");
    auto setup = Rules::sliderSetup(&basic, 2);
    EXPECT_EQ(setup.maximum, 20000) << "the slider stops at the server's maximum";
    EXPECT_EQ(setup.defaultValue, 150);
    EXPECT_EQ(setup.startValue, 100) << "150 is one whole step";
    EXPECT_EQ(Rules::sliderSetup(&basic, 1).startValue, 100);

    // The rule writes through the pointer: 300000000 is cut to 100000000 in the record itself, so
    // a later validation with the same record uses the capped limit too.
    auto huge = limits("0", "300000000");
    EXPECT_EQ(Rules::sliderSetup(&huge, 2).maximum, 100000000);
    EXPECT_EQ(huge.maxLimitAmount, yuan("100000000")) << "the record is lowered to the cap";

    // The start is the minimum cut down to a whole hundred, so 2550.50 gives 2500 and the 150
    // above gives 100.
    auto odd = limits("2550.50", "0");
    EXPECT_EQ(Rules::sliderSetup(&odd, 2).startValue, 2500);
}

TEST(QVRentDateRulesTest, FirstPossibleDateNeverOnThe29thTo31st) {
    struct Case {
        Day tomorrow;
        Day first;
    };
    // Days up to the 28th stay as they are and later ones move to the 1st of the next month, over
    // the year's end too: 29 December 2019 becomes 1 January 2020.
    const Case cases[] = {
        {{2019, 6, 15}, {2019, 6, 15}}, {{2019, 2, 28}, {2019, 2, 28}},
        {{2020, 2, 29}, {2020, 3, 1}},  {{2019, 3, 1}, {2019, 3, 1}},
        {{2019, 12, 29}, {2020, 1, 1}}, {{2019, 7, 31}, {2019, 8, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rules::firstPossibleDate(c.tomorrow), c.first)
            << c.tomorrow.year << "-" << c.tomorrow.month << "-" << c.tomorrow.day;
}

TEST(QVRentDateRulesTest, MonthsAndDaysOfTheWheels) {
    auto range = [](int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    };
    // Server date 14 June 2019: tomorrow the 15th.
    Day tomorrow{2019, 6, 15};
    Day first = Rules::firstPossibleDate(tomorrow);
    EXPECT_EQ(Rules::monthsOfYear(2019, first, tomorrow), range(6, 12));
    // The following year ends with tomorrow's month, not the first date's. Here that makes 13
    // months, June to June; with tomorrow on 30 June the first date is 1 July and the list has 12.
    EXPECT_EQ(Rules::monthsOfYear(2020, first, tomorrow), range(1, 6));
    // The first date's day cuts off only its own month; July starts at 1 again. Both end at 28.
    EXPECT_EQ(Rules::daysOfMonth(2019, 6, first), range(15, 28));
    EXPECT_EQ(Rules::daysOfMonth(2019, 7, first), range(1, 28));
    // Tomorrow the 30th: July on, and 12 months in all.
    tomorrow = {2019, 6, 30};
    first = Rules::firstPossibleDate(tomorrow);
    EXPECT_EQ(Rules::monthsOfYear(2019, first, tomorrow), range(7, 12));
    EXPECT_EQ(Rules::monthsOfYear(2020, first, tomorrow), range(1, 6));
    // Server date 28 December 2019: both years whole.
    tomorrow = {2019, 12, 29};
    first = Rules::firstPossibleDate(tomorrow);
    EXPECT_EQ(Rules::monthsOfYear(2020, first, tomorrow), range(1, 12));
    EXPECT_EQ(Rules::monthsOfYear(2021, first, tomorrow), range(1, 12));
    EXPECT_EQ(Rules::daysOfMonth(2020, 1, first), range(1, 28));
    // Server date 26 December 2019: December with the 27th and 28th only.
    tomorrow = {2019, 12, 27};
    first = Rules::firstPossibleDate(tomorrow);
    EXPECT_EQ(Rules::monthsOfYear(2019, first, tomorrow), range(12, 12));
    EXPECT_EQ(Rules::daysOfMonth(2019, 12, first), range(27, 28));
    EXPECT_EQ(Rules::monthsOfYear(2020, first, tomorrow), range(1, 12));
}

TEST(QVRentDateRulesTest, FirstDeductionForADayOfTheMonth) {
    // One minute before the 15:00 cut-off used below.
    const Rules::Moment on20th{{2019, 5, 20}, 14, 59, 0};
    auto earlier = Rules::firstDeductionForDay(on20th, 15, "15:00");
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->date, (Day{2019, 6, 15})) << "a day already past: next month";
    // The 25th is still ahead, so the missing cut-off does not matter; it is needed only when the
    // chosen day is today.
    EXPECT_EQ(Rules::firstDeductionForDay(on20th, 25, "")->date, (Day{2019, 5, 25}));
    EXPECT_EQ(Rules::firstDeductionForDay(on20th, 20, "15:00")->date, (Day{2019, 5, 20}))
        << "today before the cut-off";
    // The cut-off moment itself counts as too late, so the 20th moves on to 20 June.
    const Rules::Moment atCutOff{{2019, 5, 20}, 15, 0, 0};
    EXPECT_EQ(Rules::firstDeductionForDay(atCutOff, 20, "15:00")->date, (Day{2019, 6, 20}));
    EXPECT_FALSE(Rules::firstDeductionForDay(atCutOff, 20, "")) << "no cut-off known";
    const Rules::Moment december{{2019, 12, 20}, 9, 0, 0};
    EXPECT_EQ(Rules::firstDeductionForDay(december, 3, "15:00")->date, (Day{2020, 1, 3}));

    // Both ends belong to the window. Its bounds arrive as text, and one that is not a number puts
    // the time outside.
    EXPECT_TRUE(Rules::isInsideWindow(5, "1", "7"));
    EXPECT_TRUE(Rules::isInsideWindow(7, "1", "7"));
    EXPECT_FALSE(Rules::isInsideWindow(8, "1", "7"));
    EXPECT_FALSE(Rules::isInsideWindow(std::nullopt, "1", "7")) << "no time counts as outside";
    EXPECT_FALSE(Rules::isInsideWindow(5, "x", "7"));
}

TEST(QVRentSubmitRulesTest, EmptyChangeComparesExactly) {
    struct Case {
        const char* date;
        const char* amount;
        long cycle;
        bool empty;
    };
    // The plan: the 5th, 3000.00, monthly.
    const Case cases[] = {{"5", "3000", 1, true},     {"5", "3000.00", 1, true},
                          {"5", "3000.01", 1, false}, {"05", "3000", 1, false},
                          {"5", "3000", 2, false},    {"5", "abc", 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Rules::isEmptyChange(c.date, c.amount, c.cycle, "5", "3000.00", 1), c.empty)
            << c.date << " " << c.amount << " " << c.cycle;
    EXPECT_TRUE(Rules::isEmptyChange("5", "0", 0, "5", "", 0)) << "a missing plan amount is 0.00";
}

}  // namespace
