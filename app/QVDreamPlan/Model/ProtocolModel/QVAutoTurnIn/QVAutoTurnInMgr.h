#pragma once
// QVAutoTurnInMgr: the dream plans' automatic turn-in. These class operations need no
// instance and serve every dream plan page: the whole-hundred rounding that every slid or
// typed amount goes through, the label lists of a turn-in day, and the splitting and
// colouring of server texts that mark their highlighted pieces with "##".
//
// A turn-in day is one more than its label's position: 1 (Monday) to 7 for a weekly
// turn-in, 1 to 28 for a monthly one.
//
// Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"

class QVAutoTurnInMgr {
  public:
    // The amount to the nearest whole hundred (halves away from zero), raised to the minimum
    // (its fraction dropped) when that is not below the result; a negative result is kept
    // as it is. Amounts outside the 32-bit range saturate before rounding.
    static std::int32_t handleCalculateIntegerTimesOfHundred(double amount, double minAmount);

    // "每周一" ... "每周日", Monday first.
    static std::vector<std::string> handleLoadWeekArray();
    // "每月1日" ... "每月28日".
    static std::vector<std::string> handleLoadMonthArray();

    // The text without any "##", followed by the highlighted pieces: the non-empty pieces
    // after the first separator other than "元". Empty when there is no such piece.
    static std::vector<std::string> handleGetSpecialArray(const std::string& text,
                                                          const std::string& separatedString);
    // The text with attributes[i] over the first occurrence of pieces[i]; nothing when there
    // are no pieces or fewer attribute sets than pieces. A piece missing from the text is
    // skipped.
    static std::optional<platform::ui::AttributedString> handleGetMutableAttributedString(
        const std::string& text, const std::vector<std::string>& specialStringArray,
        const std::vector<platform::ui::TextAttributes>& attributeArray);
};
