// Money read and summed exactly: the decimal texts of the wire and of typed amounts, sums
// that binary floating point gets wrong, the range's ends and malformed input.

#include <gtest/gtest.h>

#include <limits>

#include "QVBaseLib/QVUtils/QVMoney.h"

namespace {

using Rounding = QVMoney::Rounding;
// Amounts are whole fen, a hundredth of the unit written before the point, so the largest value
// 9223372036854775807 reads as 92233720368547758.07.
constexpr std::int64_t kMostFen = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeastFen = std::numeric_limits<std::int64_t>::min();

TEST(QVMoneyTest, ParsesDecimalTextsExactly) {
    // The part after the point is filled up to two digits, so ".5" is 50 fen and "12.3" is 1230.
    // Surrounding spaces, a plus sign, leading zeros and commas between groups of three are
    // accepted.
    const std::pair<const char*, std::int64_t> good[] = {
        {"0", 0},
        {"12", 1200},
        {"12.3", 1230},
        {"12.30", 1230},
        {"0.01", 1},
        {".5", 50},
        {"5.", 500},
        {"-0.05", -5},
        {"+7", 700},
        {" 100.00 ", 10000},
        {"1,234.56", 123456},
        {"12,345,678", 1234567800},
        {"007.10", 710},
        {"92233720368547758.07", kMostFen},
    };
    for (const auto& [text, fen] : good) {
        auto money = QVMoney::parse(text);
        ASSERT_TRUE(money) << text;
        EXPECT_EQ(money->fen(), fen) << text;
    }
    // A third decimal is refused rather than rounded, and commas must leave one to three digits in
    // front and three in each later group, which "1234,567" and "1,23" do not. The long number is
    // one fen more than the range holds.
    const char* bad[] = {
        "",    " ",     ".",    "-",    "1.234",    "1.2.3",  "1e3", "0x10",
        "12a", "1 000", ",123", "1,23", "1234,567", "1,2345", "--1", "92233720368547758.08",
        "nan", "¥12"};
    for (const char* text : bad) EXPECT_FALSE(QVMoney::parse(text)) << text;
}

TEST(QVMoneyTest, SumsAreExactWhereBinaryFloatingPointIsNot) {
    auto a = *QVMoney::parse("0.1");
    auto b = *QVMoney::parse("0.2");
    EXPECT_EQ(a.plus(b), QVMoney::parse("0.3"));
    // A large balance keeps its last fen.
    auto balance = *QVMoney::parse("90071992547409.93");
    EXPECT_EQ(balance.plus(QVMoney::fromFen(1))->text(), "90071992547409.94");
    EXPECT_EQ(balance.minus(*QVMoney::parse("90071992547409.94"))->text(), "-0.01");
    // Leaving the range is refused, not wrapped.
    EXPECT_FALSE(QVMoney::fromFen(kMostFen).plus(QVMoney::fromFen(1)));
    // Both ends are tried because plus and minus each need their own range check; the result is
    // empty when the sum does not fit.
    EXPECT_FALSE(QVMoney::fromFen(kLeastFen).minus(QVMoney::fromFen(1)));
    EXPECT_LT(*QVMoney::parse("99.99"), *QVMoney::parse("100"));
    EXPECT_EQ(*QVMoney::parse("1.50"), *QVMoney::parse("1.5"));
}

TEST(QVMoneyTest, TextsForTheWireAndForDisplay) {
    // -5 has a whole part of zero, so the sign cannot be taken from that part. The least value has
    // no positive counterpart in 64 bits, so simply negating it before writing the digits would
    // overflow.
    const std::tuple<std::int64_t, const char*, const char*> cases[] = {
        {0, "0.00", "0.00"},
        {5, "0.05", "0.05"},
        {-5, "-0.05", "-0.05"},
        {123456, "1234.56", "1,234.56"},
        {-123456789, "-1234567.89", "-1,234,567.89"},
        {100000, "1000.00", "1,000.00"},
        {kLeastFen, "-92233720368547758.08", "-92,233,720,368,547,758.08"},
    };
    for (const auto& [fen, wire, shown] : cases) {
        EXPECT_EQ(QVMoney::fromFen(fen).text(), wire) << fen;
        EXPECT_EQ(QVMoney::fromFen(fen).groupedText(), shown) << fen;
    }
}

// A typed text goes on the wire as typed only in the form the server reads.
TEST(QVMoneyTest, TheWireTextOfATypedAmount) {
    // "100", "100.5" and "100.50" go out unchanged. Other accepted spellings are written anew from
    // the amount with two decimals, so "1,234.5" becomes "1234.50".
    const std::pair<const char*, const char*> cases[] = {
        {"100", "100"},     {"100.5", "100.5"},     {"100.50", "100.50"},
        {"100.", "100.00"}, {".5", "0.50"},         {"+7", "7.00"},
        {" 12 ", "12.00"},  {"1,234.5", "1234.50"}, {"12.5元", "12.50"},
    };
    for (const auto& [typed, sent] : cases) {
        // "12.5元" does not parse, so the fallback of 1250 fen stands in for an amount that was
        // read in some other way; the typed text is then replaced by "12.50".
        const auto read = QVMoney::parse(typed).value_or(QVMoney::fromFen(1250));
        EXPECT_EQ(read.wireText(typed), sent) << typed;
    }
    // Never a text that reads as another amount than the one checked.
    EXPECT_EQ(QVMoney::fromFen(500).wireText("6"), "5.00");
}

TEST(QVMoneyTest, RatesRoundAsAsked) {
    // The factor is given as a fraction, so a rate such as 0.1 % stays exact as 1/1000 and
    // rounding happens once, at the end.
    struct Case {
        const char* amount;
        std::int64_t numerator, denominator;
        Rounding rounding;
        const char* expected;
    } cases[] = {
        {"100.00", 1, 1000, Rounding::Down, "0.10"},  // 0.1 % of 100
        {"123.45", 1, 1000, Rounding::Down, "0.12"},  // 0.12345
        {"123.45", 1, 1000, Rounding::Up, "0.13"},   {"123.45", 1, 1000, Rounding::HalfUp, "0.12"},
        {"0.05", 1, 10, Rounding::HalfUp, "0.01"},    // 0.005: half goes up
        {"-0.05", 1, 10, Rounding::HalfUp, "-0.01"},  // and away from zero
        {"-123.45", 1, 1000, Rounding::Up, "-0.13"}, {"10.00", 3, 1, Rounding::Down, "30.00"},
    };
    // 123.45 is 12345 fen, and a thousandth of it is 12.345 fen: Down gives 12, Up 13 and HalfUp
    // 12. For the negative amount Up gives -13, so it moves away from zero and not towards the
    // larger number.
    for (const auto& c : cases) {
        auto result = QVMoney::parse(c.amount)->times(c.numerator, c.denominator, c.rounding);
        ASSERT_TRUE(result) << c.amount;
        EXPECT_EQ(result->text(), c.expected)
            << c.amount << " * " << c.numerator << "/" << c.denominator;
    }
    // A zero denominator and a product outside the range both give an empty result, so callers
    // have to check before using it.
    EXPECT_FALSE(QVMoney::fromFen(100).times(1, 0, Rounding::Down));
    EXPECT_FALSE(QVMoney::fromFen(kMostFen).times(2, 1, Rounding::Down));
}

}  // namespace
