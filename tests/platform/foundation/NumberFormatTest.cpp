/*
 * Checks how NumberFormatter turns doubles and 64-bit integers into text and back, and how
 * parseDecimal reads plain decimals. Style, pattern, grouping and rounding mode are set on a
 * formatter before it formats, while the separators come from its own locale or else from the
 * device locale. That device locale is shared state outside the formatters, so the fixture sets it
 * before each test and clears it afterwards. Expected strings are exact, including separators,
 * sign and trailing zeros.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/DateTime.h"
#include "platform/foundation/NumberFormat.h"

using namespace platform;

namespace {

class NumberFormatTest : public ::testing::Test {
  protected:
    void SetUp() override { setDeviceLocale("zh_CN"); }
    void TearDown() override { setDeviceLocale(""); }
};

TEST_F(NumberFormatTest, CurrencyWithoutSymbolGroupsAndShowsTwoDecimals) {
    NumberFormatter money(NumberFormatter::Style::Currency);
    money.setCurrencySymbol("");
    // Two decimals are always shown: 1234.5 gains a zero and 1234567.891 loses its last digit.
    // 0.004 rounds down to plain zero.
    const std::pair<double, const char*> cases[] = {
        {1234.5, "1,234.50"},          {0, "0.00"},     {-1234.5, "-1,234.50"},
        {1234567.891, "1,234,567.89"}, {0.004, "0.00"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(money.format(value), expected) << value;

    // The same formatter is used after the switch, so the empty symbol must survive a change of
    // device locale.
    setDeviceLocale("en_US");
    EXPECT_EQ(money.format(1234.5), "1,234.50");
}

TEST_F(NumberFormatTest, PatternWithEmptyNegativePartAsTheCountUpLabelUses) {
    NumberFormatter f;
    // The semicolon starts a negative part that is left empty. Negatives then take the positive
    // layout with a minus sign, so -12.3 gives "-12.30", not an empty text.
    ASSERT_TRUE(f.setPattern("###,##0.00;"));
    EXPECT_EQ(f.format(1234567.891), "1,234,567.89");
    EXPECT_EQ(f.format(0.5), "0.50");
    EXPECT_EQ(f.format(0.0), "0.00");
    EXPECT_EQ(f.format(-12.3), "-12.30");
    EXPECT_FALSE(f.setPattern("#,##0.0.0"));
    EXPECT_EQ(f.format(1.0), "1.00");  // a refused pattern changes nothing
}

TEST_F(NumberFormatTest, BankCardGroupsOfFourSeparatedByBlanks) {
    NumberFormatter card;
    card.setUsesGroupingSeparator(true);
    card.setGroupingSeparator(" ");
    // Groups are counted from the right: 19 digits make four groups of four and leave 622 in
    // front.
    card.setGroupingSize(4);
    // The first size covers the group nearest the decimal point, the secondary size those further
    // left. Both must be four for an even card layout.
    card.setSecondaryGroupingSize(4);
    EXPECT_EQ(card.format(std::int64_t{6222021234567890123}), "622 2021 2345 6789 0123");
    EXPECT_EQ(card.format(1234), "1234");
    EXPECT_EQ(card.format(std::int64_t{12345}), "1 2345");
}

TEST_F(NumberFormatTest, RoundingModesOnTiesAndBeyond) {
    // 0.125 is exact in binary, so it is a true tie: HalfEven keeps the even 2, HalfUp gives 0.13.
    // Down and Up work on the magnitude, Floor and Ceiling on the signed value, so -0.121 becomes
    // -0.13 under Floor.
    struct Case {
        double value;
        RoundingMode mode;
        const char* expected;
    } cases[] = {
        {0.125, RoundingMode::HalfEven, "0.12"},
        {0.135, RoundingMode::HalfEven, "0.14"},
        {0.125, RoundingMode::HalfUp, "0.13"},
        {-0.125, RoundingMode::HalfUp, "-0.13"},
        {0.125, RoundingMode::HalfDown, "0.12"},
        {0.126, RoundingMode::HalfDown, "0.13"},
        {0.129, RoundingMode::Down, "0.12"},
        {-0.129, RoundingMode::Down, "-0.12"},
        {0.121, RoundingMode::Up, "0.13"},
        {-0.121, RoundingMode::Up, "-0.13"},
        {-0.121, RoundingMode::Floor, "-0.13"},
        {0.129, RoundingMode::Floor, "0.12"},
        {-0.129, RoundingMode::Ceiling, "-0.12"},
        {0.121, RoundingMode::Ceiling, "0.13"},
        // The double's shortest decimal form is rounded, so 1.005 is a tie, not 1.00499...
        {1.005, RoundingMode::HalfUp, "1.01"},
        {1.005, RoundingMode::HalfEven, "1.00"},
        {2.675, RoundingMode::HalfUp, "2.68"},
        {1234.5, RoundingMode::HalfUp, "1,234.50"},
    };
    for (const auto& c : cases) {
        NumberFormatter f;
        f.setMinimumFractionDigits(2);
        f.setMaximumFractionDigits(2);
        f.setRoundingMode(c.mode);
        EXPECT_EQ(f.format(c.value), c.expected) << c.value << " mode " << static_cast<int>(c.mode);
    }
}

TEST_F(NumberFormatTest, FollowsTheDeviceLocaleUnlessGivenOne) {
    // Both formatters exist before the device locale changes. The German output of the first shows
    // that the locale is looked up after construction, not frozen by it.
    NumberFormatter follows;
    NumberFormatter fixed;
    fixed.setLocale("zh_CN");
    setDeviceLocale("de_DE");
    EXPECT_EQ(follows.format(1234.5), "1.234,5");
    EXPECT_EQ(fixed.format(1234.5), "1,234.5");
}

TEST_F(NumberFormatTest, ParsingTakesWholeNumbersOnly) {
    NumberFormatter f;
    EXPECT_EQ(f.parse("1,234.5"), 1234.5);
    EXPECT_EQ(f.parse("-12"), -12.0);
    EXPECT_EQ(f.parse("12abc"), std::nullopt);
    EXPECT_EQ(f.parse("abc"), std::nullopt);
    EXPECT_EQ(f.parse(""), std::nullopt);

    EXPECT_EQ(parseDecimal("-12.50"), -12.5);
    EXPECT_EQ(parseDecimal("3"), 3.0);
    EXPECT_EQ(parseDecimal("1e3"), 1000.0);
    // Unlike NumberFormatter::parse, parseDecimal takes no grouping comma and no surrounding
    // blanks. It does take an exponent, as 1e3 above shows.
    for (const char* bad : {"", " 1", "1 ", "1,5", "nan", "inf", "0x10", "1.2.3"}) {
        EXPECT_EQ(parseDecimal(bad), std::nullopt) << bad;
    }
}

}  // namespace
