#pragma once
// Text helpers for UTF-8 strings measured the way the phone's text fields measure them:
// in UTF-16 code units. Ill-formed UTF-8 is read with U+FFFD for each bad sequence.
//
// All functions are pure and may be called from any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::u16string toUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string fromUtf16(std::u16string_view utf16);

// Length in UTF-16 code units: "a" 1, "中" 1, "😀" 2.
std::size_t utf16Length(std::string_view utf8);

// What happens to a character of two units that a range boundary cuts in half.
enum class Utf16Boundary {
    DropPartial,  // only characters wholly inside the range
    KeepWhole,    // a cut character is taken whole
};

// The text of units [start, start + length), clamped to the text.
std::string utf16Substring(std::string_view utf8, std::size_t start, std::size_t length,
                           Utf16Boundary boundary = Utf16Boundary::DropPartial);
// The first maxUnits units.
std::string utf16Prefix(std::string_view utf8, std::size_t maxUnits,
                        Utf16Boundary boundary = Utf16Boundary::DropPartial);
// Units [start, start + length) replaced (a text field's change of a range); the range is
// clamped to the text and widened to whole characters.
std::string utf16Replace(std::string_view utf8, std::size_t start, std::size_t length,
                         std::string_view replacement);

// Trims blanks (Unicode category Zs) and tabs at both ends; line breaks stay.
std::string trimWhitespace(std::string_view utf8);
// Also trims line breaks (LF, VT, FF, CR, NEL, U+2028, U+2029).
std::string trimWhitespaceAndNewlines(std::string_view utf8);

// The user-perceived characters (grapheme clusters) in order: "é" written as e and a
// combining accent is one, a flag of two regional indicators is one.
std::vector<std::string> composedCharacterSequences(std::string_view utf8);

}  // namespace platform
