#pragma once
// A label that counts from one amount of money to another ("0.00元" up to the total
// assets in about 2 s), 30 ticks a second on the main loop, with the digits in one font,
// "元" in another and the whole text in one colour.
//
// Guarantees:
//  - Main thread only. State is attached to each label (one count at a time per label)
//    and goes with the label.
//  - A new count on a label cancels its running one first. The final text is always the
//    exact end amount written by the formatter into "%@元".
//  - While a count runs its timer holds the label, so a label whose screen has gone
//    finishes its count unseen; the count lets go of it when it ends or is stopped.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/NumberFormat.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"

// One entry of the styling array: a font or a colour.
using QVLabelAttribute = std::variant<platform::ui::Font, platform::ui::Color>;
// Exactly three entries style the text: the digits' font, the font of "元", the colour.
using QVLabelAttributes = std::vector<QVLabelAttribute>;

// A styling run: attributes over a range ("attribute" and "range").
struct QVTextAttributeRun {
    platform::ui::TextAttributes attribute;
    platform::ui::TextRange range;

    // NSDictionary(FlickerNumber).qv_dictionaryWithAttribute:range:
    static QVTextAttributeRun qv_dictionaryWithAttribute(
        const platform::ui::TextAttributes& attribute, platform::ui::TextRange range);
};

struct UILabelQVAnimation {
    using LabelPtr = std::shared_ptr<platform::ui::Label>;
    using FormatterPtr = std::shared_ptr<platform::NumberFormatter>;

    // Counts from the begin amount to the end amount (texts that may hold "," and "元").
    // The duration counts as its absolute value, at least 0.3 s. Amounts within 1 yuan of
    // each other show the end text at once. nullopt attributes keep the stored styling;
    // a null formatter writes with "###,##0.00;".
    static void qv_homeNumberLabelAnimatedBeginAmount(
        const LabelPtr& label, const std::string& beginAmount, const std::string& endAmount,
        double duration, const FormatterPtr& numberFormatter,
        const std::optional<QVLabelAttributes>& attributes);
    // Stops a running count (nothing when there is none).
    static void stopTimer(const LabelPtr& label);

    // The amount text as a number: every "," and "元" removed; no number reads as 0.
    static double qv_formatNumberWithAmount(const std::string& amount);

    // ---- Attached state (each null/empty until set)
    // The value shown now, in hundredths.
    static double flickerNumber(const LabelPtr& label);
    static void setFlickerNumber(const LabelPtr& label, double value);
    static FormatterPtr flickerNumberFormatter(const LabelPtr& label);
    static void setFlickerNumberFormatter(const LabelPtr& label, FormatterPtr formatter);
    static std::optional<QVLabelAttributes> attributes(const LabelPtr& label);
    static void setAttributes(const LabelPtr& label, std::optional<QVLabelAttributes> attributes);
    static std::shared_ptr<platform::Timer> currentTimer(const LabelPtr& label);
    static void setCurrentTimer(const LabelPtr& label, std::shared_ptr<platform::Timer> timer);

    // The styling runs for the label's current text (empty unless exactly three entries).
    static std::vector<QVTextAttributeRun> qv_homeNumberLabelAttributes(const LabelPtr& label);
    // Adds each run whose range ends within the text to the label's attributed text.
    static void addTextAttributes(const LabelPtr& label,
                                  const std::vector<QVTextAttributeRun>& runs);
    static void addAttribute(const LabelPtr& label, const platform::ui::TextAttributes& attribute,
                             platform::ui::TextRange range);
    // The formatter's text of the number put into the pattern ("%@元").
    static std::string finalString(double number, const std::string& stringFormat,
                                   const FormatterPtr& numberFormatter);
    static std::string stringFromNumber(double number, const FormatterPtr& numberFormatter);
};
