/*
 * Measures, cuts and trims UTF-8 text by way of UTF-16, with positions counted in UTF-16 units.
 * Substring, prefix and replace share snap(), which clamps a range to the text and moves its ends
 * out of the middle of surrogate pairs. Both trim functions share one loop and differ only in the
 * character test, and splitting into user-visible characters is left to ICU's break iterator.
 */
#include "platform/foundation/TextUtil.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>

namespace platform {
namespace {

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// True when position p lies between the two units of one character.
bool splitsPair(const std::u16string& s, std::size_t p) {
    return p > 0 && p < s.size() && isHighSurrogate(s[p - 1]) && isLowSurrogate(s[p]);
}

// Start and end moved onto character boundaries.
std::pair<std::size_t, std::size_t> snap(const std::u16string& s, std::size_t start,
                                         std::size_t length, Utf16Boundary boundary) {
    start = std::min(start, s.size());
    // length is limited to what remains before it is added, so a huge length cannot overflow the
    // sum.
    std::size_t end = start + std::min(length, s.size() - start);
    if (boundary == Utf16Boundary::KeepWhole) {
        // Take "a", a pair at units 1 and 2, then "b": start 2 with length 1 becomes 1 to 3 and
        // covers the whole pair. Even length 0 there widens to the pair.
        if (splitsPair(s, start)) --start;
        if (splitsPair(s, end)) ++end;
    } else {
        if (splitsPair(s, start)) ++start;
        if (splitsPair(s, end)) --end;
        // With start 2 and length 0 in that same text, start moves to 3 and end to 1; max() turns
        // this into the empty range at 3.
        end = std::max(start, end);
    }
    return {start, end};
}

// Tab is a control character, not a space separator, so it needs its own test.
bool isBlank(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

bool isBlankOrNewline(UChar32 c) {
    return isBlank(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

template <typename Predicate>
std::string trimWith(std::string_view utf8, Predicate trimmed) {
    std::u16string s = toUtf16(utf8);
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end) {
        UChar32 c;
        std::size_t next = begin;
        U16_NEXT(s.data(), next, end, c);
        if (!trimmed(c)) break;
        begin = next;
    }
    // Stops at begin, so text made up of blanks alone gives an empty string.
    while (end > begin) {
        UChar32 c;
        std::size_t previous = end;
        U16_PREV(s.data(), begin, previous, c);
        if (!trimmed(c)) break;
        end = previous;
    }
    return fromUtf16(std::u16string_view(s).substr(begin, end - begin));
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}

std::string fromUtf16(std::u16string_view utf16) {
    icu::UnicodeString u(utf16.data(), static_cast<int32_t>(utf16.size()));
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::size_t utf16Length(std::string_view utf8) { return toUtf16(utf8).size(); }

std::string utf16Substring(std::string_view utf8, std::size_t start, std::size_t length,
                           Utf16Boundary boundary) {
    std::u16string s = toUtf16(utf8);
    auto [b, e] = snap(s, start, length, boundary);
    return fromUtf16(std::u16string_view(s).substr(b, e - b));
}

// KeepWhole can return one unit more than maxUnits, when the limit falls inside a pair.
std::string utf16Prefix(std::string_view utf8, std::size_t maxUnits, Utf16Boundary boundary) {
    return utf16Substring(utf8, 0, maxUnits, boundary);
}

// A start past the end is clamped, so the replacement is then appended.
std::string utf16Replace(std::string_view utf8, std::size_t start, std::size_t length,
                         std::string_view replacement) {
    std::u16string s = toUtf16(utf8);
    auto [b, e] = snap(s, start, length, Utf16Boundary::KeepWhole);
    s.replace(b, e - b, toUtf16(replacement));
    return fromUtf16(s);
}

std::string trimWhitespace(std::string_view utf8) { return trimWith(utf8, isBlank); }

std::string trimWhitespaceAndNewlines(std::string_view utf8) {
    return trimWith(utf8, isBlankOrNewline);
}

std::vector<std::string> composedCharacterSequences(std::string_view utf8) {
    std::vector<std::string> out;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    UErrorCode status = U_ZERO_ERROR;
    // The root locale keeps the splits independent of the user's language. An "e" followed by a
    // combining accent comes out as one piece.
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) return out;
    it->setText(text);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        std::string piece;
        text.tempSubStringBetween(start, end).toUTF8String(piece);
        out.push_back(std::move(piece));
    }
    return out;
}

}  // namespace platform
