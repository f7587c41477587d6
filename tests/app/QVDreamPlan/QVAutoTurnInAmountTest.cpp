// The whole-hundred rounding every slid or typed dream plan amount goes through, the turn-in
// day labels and the "##" highlight helpers.

#include <gtest/gtest.h>

#include <limits>

#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"

namespace {

TEST(QVAutoTurnInAmount, RoundsToWholeHundredsWithAMinimum) {
    struct Case {
        double amount, minimum;
        std::int32_t expected;
    };
    const Case cases[] = {
        {149.99, 100, 100},  // below the half
        {150, 100, 200},     // a half goes away from zero
        {250, 0, 300},
        {49, 100, 100},  // below the minimum
        {0, 500, 500},
        {0, 0, 0},
        {450, 500.7, 500},  // the minimum's fraction is dropped
        {1234, 500, 1200},
        {300, 100, 300},  // exact hundreds stay
        {200000, 100, 200000},
        {-50, 100, -100},  // a negative result keeps no minimum
        {-49, 100, 100},   // rounds to 0, which the minimum lifts
        {-150, 0, -200},
        {2.1e9, 100, 2100000000},
        // Beyond the 32-bit range the result saturates rather than wraps.
        {1e12, 100, std::numeric_limits<std::int32_t>::max()},
        {-1e12, 100, std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " min " << c.minimum);
        EXPECT_EQ(QVAutoTurnInMgr::handleCalculateIntegerTimesOfHundred(c.amount, c.minimum),
                  c.expected);
    }
}

TEST(QVAutoTurnInAmount, DayLabelsStartOnMondayAndTheFirst) {
    const auto week = QVAutoTurnInMgr::handleLoadWeekArray();
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week.front(), "每周一");
    EXPECT_EQ(week.back(), "每周日");
    const auto month = QVAutoTurnInMgr::handleLoadMonthArray();
    ASSERT_EQ(month.size(), 28u);
    EXPECT_EQ(month.front(), "每月1日");
    EXPECT_EQ(month[27], "每月28日");
}

TEST(QVAutoTurnInAmount, SpecialArrayKeepsTheHighlightedPieces) {
    using V = std::vector<std::string>;
    EXPECT_EQ(QVAutoTurnInMgr::handleGetSpecialArray("下次转入##100.00##元", "##"),
              (V{"下次转入100.00元", "100.00"}));
    EXPECT_EQ(QVAutoTurnInMgr::handleGetSpecialArray("每周一##转入##500##元", "##"),
              (V{"每周一转入500元", "转入", "500"}));
    // Only "元" and empty pieces after the separator: nothing to highlight.
    EXPECT_TRUE(QVAutoTurnInMgr::handleGetSpecialArray("合计####元", "##").empty());
    EXPECT_TRUE(QVAutoTurnInMgr::handleGetSpecialArray("没有分隔", "##").empty());
}

TEST(QVAutoTurnInAmount, AttributedTextNeedsOneAttributeSetPerPiece) {
    platform::ui::TextAttributes bold;  // the highlight
    bold.foregroundColor = platform::ui::Color::red_();
    EXPECT_FALSE(QVAutoTurnInMgr::handleGetMutableAttributedString("a100元", {}, {bold}));
    EXPECT_FALSE(QVAutoTurnInMgr::handleGetMutableAttributedString("下周一转入100元",
                                                                   {"周一", "100"}, {bold}));
    auto text =
        QVAutoTurnInMgr::handleGetMutableAttributedString("下周一转入100元", {"100"}, {bold});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "下周一转入100元");
    platform::ui::TextRange range;
    // UTF-16 units: "下周一转入" is five.
    EXPECT_EQ(text->attributesAt(5, &range).foregroundColor, bold.foregroundColor);
    EXPECT_EQ(range, (platform::ui::TextRange{5, 3}));
    EXPECT_NE(text->attributesAt(0).foregroundColor, bold.foregroundColor);
}

}  // namespace
