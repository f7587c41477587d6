/*
 * Checks the regular expression wrapper and the text helpers that measure, cut, replace, trim and
 * convert UTF-8 strings by UTF-16 units. Patterns are compiled into an optional before use, and a
 * bad one gives an empty result instead of an exception. The text helpers take positions in UTF-16
 * units although the strings are UTF-8, so most cases turn on characters where the two counts
 * differ.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Regex.h"
#include "platform/foundation/TextUtil.h"

using namespace platform;

namespace {

// A leading 1 and ten more digits, eleven in all.
constexpr const char* kPhone = "^[1][0-9]{10}$";
constexpr const char* kEmail = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}";

TEST(Regex, ValidatorPatternsOnTheirEdgeCases) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {kPhone, "13800138000", true},
        {kPhone, "23800138000", false},
        {kPhone, "1380013800", false},
        {kPhone, "138001380001", false},
        {kPhone, "+8613800138000", false},
        {kPhone, "138 0013 8000", false},
        {kPhone, "１3800138000", false},  // a full-width digit is not ASCII
        {kEmail, "user.name+tag@mail.example.com", true},
        {kEmail, "a@b.co", true},
        {kEmail, "a@b.c", false},
        {kEmail, "a@b.museum", false},
        {kEmail, "a b@c.com", false},
        {kEmail, "a@b.com ", false},
        {"^[\\u4e00-\\u9fa5]{2,4}$", "张三", true},
        {"^[\\u4e00-\\u9fa5]{2,4}$", "张", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(regexFullMatch(c.pattern, c.text), c.matches) << c.pattern << " on " << c.text;
    }
}

TEST(Regex, FullMatchIsAnchoredSearchIsNot) {
    auto digits = Regex::compile("[0-9]+");
    ASSERT_TRUE(digits);
    EXPECT_TRUE(digits->fullMatch("123"));
    EXPECT_FALSE(digits->fullMatch("123a"));
    EXPECT_TRUE(digits->search("abc123"));
    EXPECT_FALSE(digits->search("abc"));

    auto word = Regex::compile("hello", /*caseInsensitive=*/true);
    EXPECT_TRUE(word->fullMatch("HeLLo"));
}

TEST(Regex, GroupsAndReplacement) {
    auto date = Regex::compile("(\\d{4})-(\\d{2})(-(\\d{2}))?");
    ASSERT_TRUE(date);
    auto m = date->firstMatch("due 2024-05 soon");
    ASSERT_TRUE(m);
    // Entry 0 is the whole match, followed by the four groups. Groups that took no part give empty
    // strings, so the indexes stay fixed.
    EXPECT_EQ(*m, (std::vector<std::string>{"2024-05", "2024", "05", "", ""}));
    EXPECT_EQ(date->firstMatch("no date"), std::nullopt);
    // The optional day is part of the match but not of the template, so it disappears from the
    // first date.
    EXPECT_EQ(date->replaceAll("2024-05-01 and 2023-12-31", "$2/$1"), "05/2024 and 12/2023");
    auto blanks = Regex::compile("\\s+");
    EXPECT_EQ(blanks->replaceAll("138 0013\t8000", ""), "13800138000");
}

TEST(Regex, BadPatternsAndRunawayMatchesFailSafely) {
    EXPECT_EQ(Regex::compile("([a-z"), std::nullopt);
    // The convenience function has no way to report a bad pattern, so it answers false, the same
    // as for no match.
    EXPECT_FALSE(regexFullMatch("([a-z", "a"));

    auto evil = Regex::compile("(a+)+$");
    ASSERT_TRUE(evil);
    // Without the match's step limit this backtracks 2^40 times and never returns.
    EXPECT_FALSE(evil->search(std::string(40, 'a') + "!"));
}

// ---- UTF-16 text

TEST(TextUtil, LengthsInUtf16Units) {
    // Characters beyond U+FFFF take two units, so "a😀b" counts 1 + 2 + 1. A combining accent
    // counts separately, and an invalid byte counts as one.
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0}, {"abc", 3}, {"中文", 2}, {"😀", 2}, {"a😀b", 4}, {"e\u0301", 2}, {"\xff", 1},
    };
    for (const auto& [text, units] : cases) EXPECT_EQ(utf16Length(text), units) << text;
}

TEST(TextUtil, CuttingNeverSplitsACharacterOfTwoUnits) {
    const std::string text = "123456789😀x";  // the emoji takes units 9 and 10
    // Unit 10 is the first half of the emoji. The default drops a character that the cut would
    // split, while KeepWhole includes it and returns one unit more than asked.
    EXPECT_EQ(utf16Prefix(text, 10), "123456789");
    EXPECT_EQ(utf16Prefix(text, 10, Utf16Boundary::KeepWhole), "123456789😀");
    EXPECT_EQ(utf16Prefix(text, 11), "123456789😀");
    EXPECT_EQ(utf16Prefix(text, 100), text);
    // Unit 10 as a start is the second half of the emoji: the default moves on to "x", KeepWhole
    // steps back to take it whole.
    EXPECT_EQ(utf16Substring(text, 10, 2), "x");
    EXPECT_EQ(utf16Substring(text, 10, 2, Utf16Boundary::KeepWhole), "😀x");
    EXPECT_EQ(utf16Substring("中文字", 1, 1), "文");
    EXPECT_EQ(utf16Substring("abc", 5, 2), "");
}

TEST(TextUtil, ReplacingARangeAsATextFieldDoes) {
    EXPECT_EQ(utf16Replace("abc", 1, 1, "XY"), "aXYc");
    // A start at the very end with length 0 is an insertion. In the next case the length of 99 is
    // cut to what the text has.
    EXPECT_EQ(utf16Replace("abc", 3, 0, "d"), "abcd");
    EXPECT_EQ(utf16Replace("abc", 1, 99, ""), "a");
    EXPECT_EQ(utf16Replace("a😀b", 2, 1, ""), "ab");  // half an emoji removes all of it
    EXPECT_EQ(utf16Replace("中文", 0, 1, "汉"), "汉文");
}

TEST(TextUtil, TrimmingBlanksAndOptionallyLineBreaks) {
    EXPECT_EQ(trimWhitespace("  a b \t"), "a b");
    EXPECT_EQ(trimWhitespace("\u3000中\u00a0"), "中");  // ideographic and no-break spaces
    // The line break is not a blank here and stops the trimming, so the spaces behind it stay too.
    EXPECT_EQ(trimWhitespace("\n a \n"), "\n a \n");
    EXPECT_EQ(trimWhitespace("   "), "");
    EXPECT_EQ(trimWhitespaceAndNewlines("\r\n a \u2028"), "a");
    EXPECT_EQ(trimWhitespace("😀 "), "😀");
}

TEST(TextUtil, ComposedCharactersAndUtf16Conversion) {
    // The accent stays with its letter, and the flag, two code points of two units each, forms one
    // entry.
    EXPECT_EQ(composedCharacterSequences("ae\u0301😀🇨🇳"),
              (std::vector<std::string>{"a", "e\u0301", "😀", "🇨🇳"}));
    EXPECT_TRUE(composedCharacterSequences("").empty());
    EXPECT_EQ(toUtf16("a😀"), (std::u16string{u'a', 0xD83D, 0xDE00}));
    EXPECT_EQ(fromUtf16(u"中😀"), "中😀");
    // A high surrogate without its partner stands for no character and becomes the replacement
    // character.
    EXPECT_EQ(fromUtf16(std::u16string{u'a', 0xD83D}), "a\uFFFD");
}

}  // namespace
