#pragma once
// Attributed text: a UTF-8 string with attribute runs addressed by UTF-16 ranges (the
// ranges the app computes, as on the phone), plus helpers between UTF-8 byte offsets and
// UTF-16 offsets.
//
// Guarantees:
//  - runs() always covers the whole string, in order, without gaps; neighbouring runs
//    with equal attributes are merged. An empty string has no runs.
//  - Ranges are clamped to the string; an offset that falls inside a surrogate pair or a
//    UTF-8 sequence is moved to the start of that character, so text is never split.
//  - Invalid UTF-8 is kept byte-for-byte; each bad byte counts as one UTF-16 unit.
//  - Value type; not shared between threads while being changed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

// A range in UTF-16 code units (the app's NSRange).
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
    std::size_t end() const { return location + length; }
};
inline constexpr std::size_t kTextNotFound = static_cast<std::size_t>(-1);

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode {
    WordWrapping,
    CharWrapping,
    Clipping,
    TruncatingHead,
    TruncatingTail,
    TruncatingMiddle
};
// Underline and strikethrough styles (the phone's values).
enum UnderlineStyle : int {
    UnderlineStyleNone = 0,
    UnderlineStyleSingle = 1,
    UnderlineStyleThick = 2,
    UnderlineStyleDouble = 9,
};

struct ParagraphStyle {
    double lineSpacing = 0;       // extra points between lines
    double paragraphSpacing = 0;  // extra points after a paragraph
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    double minimumLineHeight = 0;   // 0: none
    double maximumLineHeight = 0;   // 0: none
    double lineHeightMultiple = 0;  // 0: none
    bool operator==(const ParagraphStyle&) const = default;
};

// The attributes of a run; absent means "not set" (defaults apply when drawing).
struct TextAttributes {
    // Each unset unless named: {.font = ...} sets that one alone.
    std::optional<Font> font{};                      // NSFontAttributeName
    std::optional<Color> foregroundColor{};          // NSForegroundColorAttributeName
    std::optional<Color> backgroundColor{};          // NSBackgroundColorAttributeName
    std::optional<double> kern{};                    // NSKernAttributeName, points
    std::optional<ParagraphStyle> paragraphStyle{};  // NSParagraphStyleAttributeName
    std::optional<double> baselineOffset{};          // NSBaselineOffsetAttributeName
    std::optional<int> underlineStyle{};             // NSUnderlineStyleAttributeName
    std::optional<Color> underlineColor{};
    std::optional<int> strikethroughStyle{};  // NSStrikethroughStyleAttributeName
    std::optional<Color> strikethroughColor{};
    std::optional<std::string> link{};  // NSLinkAttributeName
    bool operator==(const TextAttributes&) const = default;

    // Every attribute set in `other` replaces this one's.
    void merge(const TextAttributes& other);
    bool isEmpty() const { return *this == TextAttributes{}; }
};

class AttributedString {
  public:
    struct Run {
        TextRange range;  // UTF-16
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, const TextAttributes& attributes = {});

    const std::string& string() const { return text_; }
    // Length in UTF-16 units.
    std::size_t length() const { return length_; }
    bool empty() const { return text_.empty(); }
    const std::vector<Run>& runs() const { return runs_; }

    // Attributes at a UTF-16 index; `effective` receives the run's range.
    TextAttributes attributesAt(std::size_t index, TextRange* effective = nullptr) const;

    // Merges the given attributes into the range (addAttributes:range:).
    void addAttributes(const TextAttributes& attributes, TextRange range);
    // Replaces the attributes of the range (setAttributes:range:).
    void setAttributes(const TextAttributes& attributes, TextRange range);
    // Clears every attribute in the range.
    void removeAttributes(TextRange range);

    void append(const AttributedString& other);
    void append(const std::string& text, const TextAttributes& attributes = {});
    void insert(const AttributedString& other, std::size_t location);
    // New text takes the attributes of the character before the range (or after it at 0).
    void replaceCharacters(TextRange range, const std::string& text);
    void deleteCharacters(TextRange range);
    AttributedString substring(TextRange range) const;

    // Size of the text laid out within `size` (width/height <= 0: unbounded), as
    // boundingRectWithSize:options:UsesLineFragmentOrigin. Uses TextMeasure.
    Rect boundingRectWithSize(Size size) const;
    // Single-line size (size of the string).
    Size size() const;

    bool operator==(const AttributedString&) const = default;

  private:
    void normalize();
    std::string text_;
    std::size_t length_ = 0;
    std::vector<Run> runs_;
};

// ---- UTF-16 helpers over UTF-8 text
std::size_t utf16Length(std::string_view utf8);
// Byte offset of a UTF-16 offset (clamped; never inside a character).
std::size_t utf8OffsetForUtf16(std::string_view utf8, std::size_t utf16Offset);
// UTF-16 offset of a byte offset (clamped).
std::size_t utf16OffsetForUtf8(std::string_view utf8, std::size_t byteOffset);
// The UTF-16 range clamped to the text.
TextRange clampRange(std::string_view utf8, TextRange range);
std::string utf16Substring(std::string_view utf8, TextRange range);
std::string replaceUtf16Range(std::string_view utf8, TextRange range, std::string_view replacement);
// Number of user-visible characters (code points; combining marks not merged).
std::size_t codePointCount(std::string_view utf8);

// sizeWithAttributes: / boundingRectWithSize:options:attributes:context: for plain text.
Size sizeWithAttributes(const std::string& text, const TextAttributes& attributes);
Rect boundingRectWithSize(const std::string& text, Size size, const TextAttributes& attributes);

}  // namespace platform::ui
