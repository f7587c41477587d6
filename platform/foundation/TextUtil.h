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

// Length of the well-formed UTF-8 sequence at text[i] (a byte of 0x80 or above); 0 when it
// is not one (overlong, surrogate, past U+10FFFF or cut short).
inline std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace platform
