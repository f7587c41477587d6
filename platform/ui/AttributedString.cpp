/*
 * Holds styled text as UTF-8 bytes plus attribute runs whose ranges count UTF-16 units, and edits
 * and measures it. A range given by a caller first goes through clampRange, which keeps it inside
 * the text and on whole characters, and the byte helpers then find where to cut. The runs stay
 * sorted, adjoining and cover the whole text: styling splits them, and normalize then drops empty
 * ones and joins equal neighbours. Insertion and replacement assemble a new string from substring
 * and append, then move it over the old one. Measuring hands the string to measureText.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

#include "platform/ui/TextMeasure.h"

namespace platform::ui {

namespace {

// Length in bytes and UTF-16 units of the character starting at s[i]. A malformed
// sequence counts as one byte, one unit.
struct CharInfo {
    std::size_t bytes;
    std::size_t units;
};

CharInfo charAt(std::string_view s, std::size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t need = 0;
    if (c < 0x80) return {1, 1};
    // Lead bytes 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 would pass
    // U+10FFFF, so both fall through to the malformed case.
    if ((c & 0xE0) == 0xC0 && c >= 0xC2)
        need = 2;
    else if ((c & 0xF0) == 0xE0)
        need = 3;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
        need = 4;
    else
        return {1, 1};
    // Must come before the loop below, which would otherwise read past the end of a sequence cut
    // short.
    if (i + need > s.size()) return {1, 1};
    for (std::size_t k = 1; k < need; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
    }
    // Only four-byte sequences lie above U+FFFF, where UTF-16 needs a surrogate pair.
    return {need, need == 4 ? std::size_t(2) : std::size_t(1)};
}

// Byte offset for a UTF-16 offset; `roundUp` moves an offset inside a character to its
// end instead of its start.
std::size_t byteOffset(std::string_view s, std::size_t units, bool roundUp) {
    std::size_t i = 0, u = 0;
    while (i < s.size()) {
        if (u >= units) return i;
        CharInfo ci = charAt(s, i);
        // The offset falls between the halves of a surrogate pair. In "a😀b", offset 2 gives byte 1
        // rounded down and byte 5 rounded up.
        if (u + ci.units > units) return roundUp ? i + ci.bytes : i;
        u += ci.units;
        i += ci.bytes;
    }
    return s.size();
}

}  // namespace

std::size_t utf16Length(std::string_view s) {
    std::size_t u = 0;
    for (std::size_t i = 0; i < s.size();) {
        CharInfo ci = charAt(s, i);
        u += ci.units;
        i += ci.bytes;
    }
    return u;
}

std::size_t codePointCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) i += charAt(s, i).bytes;
    return n;
}

std::size_t utf8OffsetForUtf16(std::string_view s, std::size_t off) {
    return byteOffset(s, off, false);
}

// A byte offset inside a character counts only the characters that end at or before it; one past
// the end gives the full length.
std::size_t utf16OffsetForUtf8(std::string_view s, std::size_t bytes) {
    std::size_t i = 0, u = 0;
    while (i < s.size() && i < bytes) {
        CharInfo ci = charAt(s, i);
        if (i + ci.bytes > bytes) break;
        u += ci.units;
        i += ci.bytes;
    }
    return u;
}

// Widens the range to whole characters: the start rounds down and the end rounds up. In "a😀b", {2,
// 1} becomes {1, 2}. A location past the end gives an empty range at the end.
TextRange clampRange(std::string_view s, TextRange r) {
    std::size_t len = utf16Length(s);
    std::size_t start = std::min(r.location, len);
    // Compares against the remaining length because start + r.length could overflow for a huge
    // length.
    std::size_t end = r.length > len - start ? len : start + r.length;
    std::size_t b0 = byteOffset(s, start, false), b1 = byteOffset(s, end, true);
    std::size_t u0 = utf16OffsetForUtf8(s, b0), u1 = utf16OffsetForUtf8(s, b1);
    return {u0, u1 - u0};
}

std::string utf16Substring(std::string_view s, TextRange r) {
    r = clampRange(s, r);
    // Both ends are on character boundaries after the clamp, so the rounding direction no longer
    // matters.
    std::size_t b0 = byteOffset(s, r.location, false), b1 = byteOffset(s, r.end(), false);
    return std::string(s.substr(b0, b1 - b0));
}

std::string replaceUtf16Range(std::string_view s, TextRange r, std::string_view replacement) {
    r = clampRange(s, r);
    std::size_t b0 = byteOffset(s, r.location, false), b1 = byteOffset(s, r.end(), false);
    std::string out;
    out.reserve(s.size() - (b1 - b0) + replacement.size());
    out.append(s.substr(0, b0));
    out.append(replacement);
    out.append(s.substr(b1));
    return out;
}

// ---- TextAttributes

void TextAttributes::merge(const TextAttributes& o) {
    // Only attributes set in `o` overwrite; an unset one leaves the current value, so merging
    // cannot clear anything.
    if (o.font) font = o.font;
    if (o.foregroundColor) foregroundColor = o.foregroundColor;
    if (o.backgroundColor) backgroundColor = o.backgroundColor;
    if (o.kern) kern = o.kern;
    if (o.paragraphStyle) paragraphStyle = o.paragraphStyle;
    if (o.baselineOffset) baselineOffset = o.baselineOffset;
    if (o.underlineStyle) underlineStyle = o.underlineStyle;
    if (o.underlineColor) underlineColor = o.underlineColor;
    if (o.strikethroughStyle) strikethroughStyle = o.strikethroughStyle;
    if (o.strikethroughColor) strikethroughColor = o.strikethroughColor;
    if (o.link) link = o.link;
}

// ---- AttributedString

AttributedString::AttributedString(std::string text, const TextAttributes& attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
    // Empty text gets no run, so its attributes are not kept.
    if (length_ > 0) runs_.push_back({{0, length_}, attributes});
}

// Joining only adds lengths, so the runs must already be in order and without gaps.
void AttributedString::normalize() {
    std::vector<Run> out;
    for (auto& r : runs_) {
        if (r.range.length == 0) continue;
        if (!out.empty() && out.back().attributes == r.attributes) {
            out.back().range.length += r.range.length;
        } else {
            out.push_back(r);
        }
    }
    runs_ = std::move(out);
}

TextAttributes AttributedString::attributesAt(std::size_t index, TextRange* effective) const {
    for (auto& r : runs_) {
        if (index >= r.range.location && index < r.range.end()) {
            if (effective) *effective = r.range;
            return r.attributes;
        }
    }
    // Reached for an index at or past the end, and for every index of an empty string.
    if (effective) *effective = {kTextNotFound, 0};
    return {};
}

namespace {
// Cuts each run at the range's edges and applies the change to the inner piece only. Run {0, 10}
// with range {3, 4} yields {0, 3}, {3, 4} and {7, 3}. An empty range inside a run leaves a
// zero-length middle and two equal halves, so callers must normalize afterwards.
template <class F>
void forRange(std::vector<AttributedString::Run>& runs, TextRange range, F&& apply) {
    std::vector<AttributedString::Run> out;
    std::size_t a = range.location, b = range.end();
    for (auto& r : runs) {
        std::size_t s = r.range.location, e = r.range.end();
        if (e <= a || s >= b) {
            out.push_back(r);
            continue;
        }
        if (s < a) out.push_back({{s, a - s}, r.attributes});
        std::size_t is = std::max(s, a), ie = std::min(e, b);
        AttributedString::Run mid{{is, ie - is}, r.attributes};
        apply(mid.attributes);
        out.push_back(mid);
        if (e > b) out.push_back({{b, e - b}, r.attributes});
    }
    runs = std::move(out);
}
}  // namespace

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    range = clampRange(text_, range);
    forRange(runs_, range, [&](TextAttributes& a) { a.merge(attributes); });
    normalize();
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
    range = clampRange(text_, range);
    // Replaces the whole set, so attributes missing from the new one are dropped, unlike
    // addAttributes.
    forRange(runs_, range, [&](TextAttributes& a) { a = attributes; });
    normalize();
}

void AttributedString::removeAttributes(TextRange range) { setAttributes({}, range); }

void AttributedString::append(const AttributedString& other) {
    for (auto r : other.runs_) {
        // Shifts by the length before the append, so length_ may grow only after this loop.
        // Appending run {0, 2} to three units gives {3, 2}.
        r.range.location += length_;
        runs_.push_back(r);
    }
    text_ += other.text_;
    length_ += other.length_;
    normalize();
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes) {
    append(AttributedString(text, attributes));
}

AttributedString AttributedString::substring(TextRange range) const {
    range = clampRange(text_, range);
    AttributedString out;
    out.text_ = utf16Substring(text_, range);
    out.length_ = range.length;
    for (auto& r : runs_) {
        std::size_t s = std::max(r.range.location, range.location);
        std::size_t e = std::min(r.range.end(), range.end());
        // Rebases the overlap to the new string's start: run {2, 6} cut by range {4, 3} becomes
        // {0, 3}.
        if (s < e) out.runs_.push_back({{s - range.location, e - s}, r.attributes});
    }
    out.normalize();
    return out;
}

void AttributedString::insert(const AttributedString& other, std::size_t location) {
    location = std::min(location, length_);
    // Takes only the rounded-down start, because an empty range inside a surrogate pair comes back
    // covering the pair.
    location = clampRange(text_, {location, 0}).location;
    AttributedString out = substring({0, location});
    out.append(other);
    out.append(substring({location, length_ - location}));
    *this = std::move(out);
}

void AttributedString::replaceCharacters(TextRange range, const std::string& text) {
    range = clampRange(text_, range);
    TextAttributes attrs;
    // The new text takes the style of the character before the range, or at the start of the text
    // that of the first character, even if it is being replaced. Text put into an empty string
    // gets default attributes.
    if (range.location > 0)
        attrs = attributesAt(range.location - 1);
    else if (length_ > 0)
        attrs = attributesAt(0);
    AttributedString out = substring({0, range.location});
    out.append(AttributedString(text, attrs));
    out.append(substring({range.end(), length_ - range.end()}));
    *this = std::move(out);
}

void AttributedString::deleteCharacters(TextRange range) { replaceCharacters(range, ""); }

Rect AttributedString::boundingRectWithSize(Size size) const {
    TextLayoutParams p;
    // Negative and NaN dimensions both fail the comparison and become 0.
    p.width = size.width > 0 ? size.width : 0;
    p.height = size.height > 0 ? size.height : 0;
    p.numberOfLines = 0;
    p.lineBreakMode = LineBreakMode::WordWrapping;
    p.defaultFont = Font::systemFont(12);  // attributed text without a font: 12 pt
    TextMeasurement m = measureText(*this, p);
    return Rect{0, 0, m.size.width, m.size.height};
}

// Leaves the width and height at the defaults of TextLayoutParams and clips instead of wrapping
// words.
Size AttributedString::size() const {
    TextLayoutParams p;
    p.numberOfLines = 0;
    p.lineBreakMode = LineBreakMode::Clipping;
    p.defaultFont = Font::systemFont(12);
    return measureText(*this, p).size;
}

// For empty text the attributes, font included, never reach the measuring, since no run carries
// them.
Size sizeWithAttributes(const std::string& text, const TextAttributes& attributes) {
    return AttributedString(text, attributes).size();
}

Rect boundingRectWithSize(const std::string& text, Size size, const TextAttributes& attributes) {
    return AttributedString(text, attributes).boundingRectWithSize(size);
}

}  // namespace platform::ui
