#pragma once
// Texts of money, numbers and a few fixed phrases, and attributed texts with letter
// spacing, baseline offset and line spacing.
//
// Main thread only: the two shared number formatters are made lazily without a lock and
// kept for the process. Every result is a new value.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NumberFormat.h"
#include "platform/ui/AttributedString.h"

class QVString {
  public:
    // Grouped money text with two decimals (1,234.50), "-" ahead when the amount is below
    // 0 (the digits are those of the rounded absolute value: -0.004 gives -0.00).
    static std::string getCurrency(double amount);
    // Thousands grouped with "," and two decimals, "-" ahead when negative; nullopt when
    // the value is not finite.
    static std::optional<std::string> doubleValueStringFromDouble(double value);
    // The whole part of the value (cut, not rounded) grouped by threes with ",", with
    // "-" ahead for a negative value whose whole part is not 0 (-5.7 gives -5).
    static std::string intValueStringFromDouble(double value);
    // The number written with no decimals followed by "万元" (no division).
    static std::string numberStrToWanWith(const std::string& number);
    static std::string chineseWithNumber(double value);
    // "一" to "九" for 1 to 9, nullopt otherwise.
    static std::optional<std::string> chinestWithOne(long value);
    // "13812345678" -> "138 1234 5678" (blanks removed first).
    static std::string formatPhoneNumber(const std::string& phone);
    // Groups of four from the right separated by blanks; nullopt for an empty string.
    static std::optional<std::string> formatBankCardNumber(const std::string& number);
    static bool isContainEmoji(const std::string& string);
    // One composed character judged by its UTF-16 units.
    static bool isEmoji(const std::string& string);

    // Currency style with an empty symbol, following the device's locale.
    static platform::NumberFormatter& sharedDoubleNumberFormatter();
    // Grouping by 4 with a blank.
    static platform::NumberFormatter& sharedBankCardNumberFormatter();
};

class QVMutableString {
  public:
    // The system font of the size, the baseline offset and the kern over the whole text;
    // nullopt for an empty text.
    static std::optional<platform::ui::AttributedString> getAttributedStringWithFontSize(
        double fontSize, const std::string& title, double baselineOffset, double wordSpacing);
    // A paragraph style with the line spacing and alignment over the whole text; nullopt
    // for an empty text.
    static std::optional<platform::ui::AttributedString> getAttributedStringWithTitle(
        const std::string& title, double paragraphLineSpacing,
        platform::ui::TextAlignment alignment);
    // The same, left aligned.
    static std::optional<platform::ui::AttributedString> getAttributedStringWithTitle(
        const std::string& title, double paragraphLineSpacing);
    // Only the kern; nullopt for an empty text.
    static std::optional<platform::ui::AttributedString> getAttributedStringWithText(
        const std::string& text, double wordSpacing);
};
