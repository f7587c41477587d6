/*
 * Checks text formatting: grouped amounts, fixed Chinese phrases, phone and card grouping, emoji
 * detection and attributed strings. Tables pair inputs with the exact result expected, and a
 * failure in a table names its input. Currency text depends on the device locale, which the
 * fixture sets before each test and resets after it. The attributed-string test stands outside
 * that fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QVBaseUI/QVCommon/QVString.h"
#include "platform/foundation/DateTime.h"

namespace {

class QVStringTest : public ::testing::Test {
  protected:
    // Set anew for each test because CurrencyFollowsTheDeviceLocale changes the locale in its
    // body; without this, the comma grouping expected elsewhere could depend on test order.
    void SetUp() override { platform::setDeviceLocale("zh_CN"); }
    void TearDown() override { platform::setDeviceLocale(""); }
};

struct MoneyCase {
    double value;
    const char* text;
};

TEST_F(QVStringTest, CurrencyGroupsTwoDecimalsAndKeepsTheSign) {
    // Rounding carries into the groups: 999999.999 becomes 1,000,000.00. The sign survives even
    // when the digits round to zero, as -0.004 gives -0.00.
    const MoneyCase cases[] = {
        {1234.5, "1,234.50"},         {0, "0.00"},
        {-1234.5, "-1,234.50"},       {-0.004, "-0.00"},
        {12000, "12,000.00"},         {0.005, "0.01"},
        {999999.999, "1,000,000.00"}, {1234567.891, "1,234,567.89"},
    };
    for (const auto& c : cases) EXPECT_EQ(QVString::getCurrency(c.value), c.text) << c.value;
}

TEST_F(QVStringTest, CurrencyFollowsTheDeviceLocale) {
    platform::setDeviceLocale("en_US");
    EXPECT_EQ(QVString::getCurrency(1234.5), "1,234.50");
    platform::setDeviceLocale("de_DE");
    // Searched for rather than compared whole, so the test pins the German separators and allows
    // other text around the number.
    EXPECT_NE(QVString::getCurrency(1234.5).find("1.234,50"), std::string::npos);
}

TEST_F(QVStringTest, DoubleValueStringGroupsRoundedDigits) {
    // Rounding has to come before grouping: 999.999 becomes 1000.00 first, and only then takes its
    // comma. Infinity and NaN have no digits to group and give nullopt.
    const MoneyCase cases[] = {
        {1.999, "2.00"}, {999.999, "1,000.00"}, {1234567.891, "1,234,567.89"}, {-12.3, "-12.30"},
        {0, "0.00"},     {100, "100.00"},       {123456, "123,456.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVString::doubleValueStringFromDouble(c.value),
                  std::optional<std::string>(c.text))
            << c.value;
    }
    EXPECT_EQ(QVString::doubleValueStringFromDouble(std::numeric_limits<double>::infinity()),
              std::nullopt);
    EXPECT_EQ(QVString::doubleValueStringFromDouble(std::nan("")), std::nullopt);
}

TEST_F(QVStringTest, IntValueStringCutsTheFractionAndKeepsTheSign) {
    // The fraction is cut toward zero, not rounded: 99.99 gives 99 and -5.7 gives -5. A value cut
    // to zero loses its sign, so -0.5 gives 0, unlike the currency form.
    const MoneyCase cases[] = {
        {99.99, "99"}, {100, "100"},        {1000, "1,000"}, {1234567, "1,234,567"},
        {-5.7, "-5"},  {-1234.9, "-1,234"}, {-0.5, "0"},     {0, "0"},
        {12, "12"},    {123456, "123,456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QVString::intValueStringFromDouble(c.value), c.text) << c.value;
}

TEST_F(QVStringTest, FixedPhrases) {
    EXPECT_EQ(QVString::numberStrToWanWith("5"), "5万元");
    // The figure is rounded to a whole number, 12.6 to 13, and text that is not a number counts as
    // 0.
    EXPECT_EQ(QVString::numberStrToWanWith("12.6"), "13万元");
    EXPECT_EQ(QVString::numberStrToWanWith("abc"), "0万元");
    // The phrase is picked by amount: 0 asks for an amount, 0.5 is below the minimum of 1, and
    // 12.345 is quoted with two decimals.
    EXPECT_EQ(QVString::chineseWithNumber(0), "请输入金额");
    EXPECT_EQ(QVString::chineseWithNumber(0.5), "每次支付最低1元，剩余资金将转入您的账户余额。");
    EXPECT_EQ(QVString::chineseWithNumber(12.345), "最后12.35元，全归您了！");
    EXPECT_EQ(QVString::chinestWithOne(1), std::optional<std::string>("一"));
    EXPECT_EQ(QVString::chinestWithOne(9), std::optional<std::string>("九"));
    // 1 and 9 are the ends of the range; the neighbours on both sides give nullopt.
    EXPECT_EQ(QVString::chinestWithOne(0), std::nullopt);
    EXPECT_EQ(QVString::chinestWithOne(10), std::nullopt);
}

TEST_F(QVStringTest, PhoneAndCardMasks) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Spaces go after the third and seventh digits even when nothing follows, so 138 gains a
    // trailing space. Spaces already in the input are not doubled.
    const Case phones[] = {
        {"13812345678", "138 1234 5678"},
        {"138 1234 5678", "138 1234 5678"},
        {"1381234", "138 1234 "},
        {"138", "138 "},
        {"13", "13"},
        {"", ""},
    };
    for (const auto& c : phones) EXPECT_EQ(QVString::formatPhoneNumber(c.in), c.out) << c.in;

    // Cards group in fours from the right, so 19 digits leave a first group of 3. Leading zeros
    // are dropped.
    const Case cards[] = {
        {"6222021234567890123", "622 2021 2345 6789 0123"},
        {"1234", "1234"},
        {"12345", "1 2345"},
        {"00001234", "1234"},
    };
    for (const auto& c : cards) {
        EXPECT_EQ(QVString::formatBankCardNumber(c.in), std::optional<std::string>(c.out)) << c.in;
    }
    EXPECT_EQ(QVString::formatBankCardNumber(""), std::nullopt);
}

TEST_F(QVStringTest, EmojiByUtf16Units) {
    struct Case {
        const char* text;
        bool emoji;
    };
    const Case cases[] = {
        {"😀", true},         // two units from 0xD83D
        {"©", true},         // 0x00A9
        {"™", true},         // 0x2122
        {"☺️", true},    // 0x263A + 0xFE0F
        {"#️⃣", true},   // 0x23 0xFE0F 0x20E3
        {"👍🏻", true},  // four units
        {"a", false},       {"中", false}, {"", false}, {"1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(QVString::isEmoji(c.text), c.emoji) << c.text;
    EXPECT_TRUE(QVString::isContainEmoji("买入😀成功"));
    EXPECT_FALSE(QVString::isContainEmoji("买入成功 123"));
}

TEST(QVMutableStringTest, AttributesOverTheWholeTextAndNothingForEmpty) {
    auto spaced = QVMutableString::getAttributedStringWithFontSize(14, "收益", 2, 1.5);
    ASSERT_TRUE(spaced);
    // A single run means the attributes cover the text without a break.
    ASSERT_EQ(spaced->runs().size(), 1u);
    const auto& a = spaced->runs()[0].attributes;
    EXPECT_EQ(a.font, platform::ui::Font::systemFont(14));
    EXPECT_EQ(a.baselineOffset, 2);
    EXPECT_EQ(a.kern, 1.5);

    auto lines = QVMutableString::getAttributedStringWithTitle("两行\n文字", 5);
    ASSERT_TRUE(lines);
    ASSERT_TRUE(lines->runs()[0].attributes.paragraphStyle);
    EXPECT_EQ(lines->runs()[0].attributes.paragraphStyle->lineSpacing, 5);
    EXPECT_EQ(lines->runs()[0].attributes.paragraphStyle->alignment,
              platform::ui::TextAlignment::Left);
    auto centred =
        QVMutableString::getAttributedStringWithTitle("x", 3, platform::ui::TextAlignment::Center);
    EXPECT_EQ(centred->runs()[0].attributes.paragraphStyle->alignment,
              platform::ui::TextAlignment::Center);

    auto kern = QVMutableString::getAttributedStringWithText("abc", 2);
    ASSERT_TRUE(kern);
    EXPECT_EQ(kern->runs()[0].attributes.kern, 2);
    EXPECT_FALSE(kern->runs()[0].attributes.font);

    EXPECT_EQ(QVMutableString::getAttributedStringWithFontSize(14, "", 0, 0), std::nullopt);
    EXPECT_EQ(QVMutableString::getAttributedStringWithTitle("", 5), std::nullopt);
    EXPECT_EQ(
        QVMutableString::getAttributedStringWithTitle("", 5, platform::ui::TextAlignment::Center),
        std::nullopt);
    EXPECT_EQ(QVMutableString::getAttributedStringWithText("", 2), std::nullopt);
}

}  // namespace
