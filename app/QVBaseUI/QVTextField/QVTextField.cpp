/*
 * Filters what may be typed into a field by its type and groups the digits with spaces. The work
 * has two stages: formatTextField judges a keystroke before it is applied and stores a snapshot of
 * the text, then the editing-changed event runs handleFormatTextFieldEvent, which strips, limits
 * and regroups the new text. The snapshot joins the stages, because a result that is too long is
 * rolled back to it. Amount types 5, 6 and 9 are judged by isValidAboutInputText instead of the
 * plain digit filter. The caret is carried through stripping and grouping so that it stays beside
 * the same digit.
 */
#include "QVBaseUI/QVTextField/QVTextField.h"

#include <algorithm>

#include "platform/foundation/TextUtil.h"

using platform::ui::TextField;
using platform::ui::TextRange;

namespace {

// Let through by the digit filter for types 2, 3, 4 and 8, so a deletion delivered as this
// character is not refused.
constexpr char16_t kBackspace = 0x0008;
constexpr const char* kPhoneNumberHint = "请输入正确的11位手机号码";

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Drops ASCII spaces only. Going byte by byte is fine for UTF-8, where 0x20 never occurs inside a
// longer sequence.
std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

// Every unit of the text is a digit, or one of the extra characters.
bool onlyAllowed(const std::u16string& text, std::u16string_view extra) {
    // An empty text passes, which is what lets a deletion with an empty replacement through.
    for (char16_t c : text) {
        if (!isDigit(c) && extra.find(c) == std::u16string_view::npos) return false;
    }
    return true;
}

// Also covers the no-break space and the full-width ideographic space.
bool isWhitespace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x00A0 || c == 0x3000;
}

}  // namespace

void QVTextField::setTextFieldType(QVTextFieldType type) {
    textFieldType_ = type;
    // The flag keeps a second type change from attaching the handler twice. The handler reads the
    // current type at each event, so it follows later changes and does nothing for types outside 2
    // to 9.
    if (type >= 2 && type <= 9 && !formatterAttached_) {
        formatterAttached_ = true;
        // The action lives in this control, so it never outlives the field.
        addTarget([this](platform::ui::Control& sender) { handleFormatTextFieldEvent(sender); },
                  platform::ui::ControlEventEditingChanged);
    }
}

// Lengths count the cleaned text, without grouping spaces but with a decimal point: type 2 allows
// 11 digits, shown as 13 characters. 0 means no limit.
std::size_t QVTextField::maximumLengthForType(QVTextFieldType type) {
    switch (type) {
        case 2:
            return 11;
        case 3:
            return 19;
        case 4:
            return 18;
        case 5:
            return 12;
        case 6:
            return 9;
        case 7:
            return 8;
        case 8:
            return 16;
        case 9:
            return 8;
        default:
            return 0;
    }
}

// Must run before the keystroke is applied, so that it holds the state to return to.
void QVTextField::storeSnapshot(TextField& textField) {
    previousTextFieldContent_ = textField.text();
    previousSelection_ = textField.selectedTextRange();
}

bool QVTextField::formatTextField(TextField& textField, TextRange shouldChangeCharactersInRange,
                                  const std::string& replacementString) {
    switch (textFieldType_) {
        case 1:
            // Refuses digits and spaces and accepts everything else; this type has no formatter
            // and needs no snapshot.
            return replacementString.find_first_of("0123456789 ") == std::string::npos;
        case 2:
        case 3:
        case 8:
        case 4:
        case 7: {
            // Type 7 keeps blanks in the check and so refuses them. The others ignore them, so
            // digits pasted in groups pass and the formatter strips the blanks afterwards.
            std::u16string replacement = platform::toUtf16(
                textFieldType_ == 7 ? replacementString : withoutBlanks(replacementString));
            std::u16string extra;
            if (textFieldType_ != 7) extra += kBackspace;
            // Only the capital letter is accepted; a lower-case x is refused.
            if (textFieldType_ == 4) extra += u'X';
            if (!onlyAllowed(replacement, extra)) return false;
            storeSnapshot(textField);
            return true;
        }
        case 5:
        case 6:
        case 9:
            return isValidAboutInputText(textField, shouldChangeCharactersInRange,
                                         replacementString, 2);
        default:
            return true;
    }
}

bool QVTextField::isValidAboutInputText(TextField& textField,
                                        TextRange shouldChangeCharactersInRange,
                                        const std::string& replacementString, int decimalNumber) {
    const std::u16string current = platform::toUtf16(textField.text());
    const std::size_t decimals = static_cast<std::size_t>(std::max(0, decimalNumber));
    TextRange range = shouldChangeCharactersInRange;
    // Clamping the range to the text keeps the substr calls below from throwing and the sums from
    // overflowing.
    if (range.location > current.size()) range.location = current.size();
    if (range.length > current.size() - range.location)
        range.length = current.size() - range.location;

    // Blanks a keyboard brings along take no part; a replacement of blanks alone is refused.
    std::u16string typed;
    for (char16_t c : platform::toUtf16(replacementString)) {
        if (!isWhitespace(c)) typed += c;
    }
    if (!replacementString.empty() && typed.empty()) return false;

    // The point may come in only when the text holds none, or when the replaced range
    // reaches its point (either end counted).
    const std::size_t currentDot = current.find(u'.');
    // In "12.5" the point is at 2, so replacing the range from 1 to 3 passes this test, while an
    // insertion at 4 does not.
    const bool pointAllowed = currentDot == std::u16string::npos ||
                              (currentDot >= range.location && currentDot <= range.end());
    if (!onlyAllowed(typed, pointAllowed ? u"." : u"")) return false;
    // An amount cannot begin with a point in an empty field.
    if (current.empty() && typed == u".") return false;

    if (!typed.empty()) {
        // Judged as if the keystroke went to the end, wherever the caret is: once its
        // decimals are complete a field takes no further digit anywhere.
        if (currentDot != std::u16string::npos && currentDot > 0) {
            if (typed == u".") return false;
            // With two decimals, "12.5" plus "6" gives 4 + 1 - 2 = 3 and passes; "12.50" plus "6"
            // gives 4 and is refused.
            if (current.size() + typed.size() - currentDot > decimals + 1) return false;
        }
        if (current.front() == u'0') {
            // A digit typed after a lone "0" takes its place.
            if (current == u"0" && typed != u"0" && typed != u".") {
                // The text is replaced here, so false is returned to stop the keystroke from being
                // applied on top of it.
                textField.setText(platform::fromUtf16(typed));
                return false;
            }
            // Prevents "00" while there is no point yet.
            if (currentDot == std::u16string::npos && typed == u"0") return false;
        }
        // The text as it will stand: one point at most and never more decimals than the
        // field keeps, so that no typed amount is ever rounded.
        const std::u16string next = current.substr(0, range.location) + typed +
                                    current.substr(range.location + range.length);
        // Catches a point placed inside existing digits, which the checks above let through:
        // "1234" with a point after the 1 becomes "1.234", and 5 - 1 = 4 exceeds 3.
        const std::size_t dot = next.find(u'.');
        if (dot != std::u16string::npos) {
            if (next.find(u'.', dot + 1) != std::u16string::npos) return false;
            if (next.size() - dot > decimals + 1) return false;
        }
    }
    storeSnapshot(textField);
    return true;
}

// Keeps digits, X and the point for every type. The position is both input and output: each unit
// dropped before the original caret moves it back by one, so "123 4567" with the caret at 5 gives
// "1234567" and 4.
std::string QVTextField::removeNonDigits(const std::string& string,
                                         std::size_t& andPreserveCursorPosition) {
    // The comparison uses the original caret, because the parameter itself changes during the
    // loop.
    const std::size_t start = andPreserveCursorPosition;
    std::u16string kept;
    std::u16string units = platform::toUtf16(string);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t c = units[i];
        if (isDigit(c) || c == u'X' || c == u'.') {
            kept += c;
        } else if (i < start && andPreserveCursorPosition > 0) {
            --andPreserveCursorPosition;
        }
    }
    return platform::fromUtf16(kept);
}

// The index counts units of the ungrouped text. Type 2 is split 3-4-4, type 4 is split 6-8-4, and
// types 3 and 8 into fours.
bool QVTextField::spaceBeforeIndex(std::size_t index) const {
    switch (textFieldType_) {
        case 2:
            return index == 3 || index == 7;
        case 3:
        case 8:
            return index > 0 && index % 4 == 0;
        case 4:
            return index == 6 || index == 14;
        default:
            return false;
    }
}

std::string QVTextField::insertSpacesIntoString(const std::string& string,
                                                std::size_t& andPreserveCursorPosition) {
    const std::size_t start = andPreserveCursorPosition;
    std::u16string units = platform::toUtf16(string);
    std::u16string out;
    // A space is added only in front of an existing unit, so the result never ends in one of these
    // separators and deleting at the end does not get stuck on it.
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (spaceBeforeIndex(i)) {
            out += u' ';
            // A caret right at a boundary stays before the space: for type 2, caret 3 remains 3
            // while caret 4 becomes 5.
            if (i < start) ++andPreserveCursorPosition;
        }
        out += units[i];
    }
    return platform::fromUtf16(out);
}

void QVTextField::handleFormatTextFieldEvent(platform::ui::Control& sender) {
    (void)sender;
    if (textFieldType_ < 2 || textFieldType_ > 9) return;
    // An input method still composing: format once the composition is committed.
    if (markedTextRange()) return;

    // Read before any setText, which may move the caret.
    std::size_t caret = selectedTextRange().location;
    std::string cleaned = removeNonDigits(text(), caret);
    if (textFieldType_ == 2) {
        // The listener is called at each formatted edit of type 2, with an empty string when the
        // first digit is fine, so it can take an earlier hint down again.
        bool wrong = !cleaned.empty() && cleaned.front() != '1';
        handleTextFieldInputEvent(wrong ? kPhoneNumberHint : "");
    }
    std::size_t maximum = maximumLengthForType(textFieldType_);
    // Measured without the grouping spaces, to match the limits of maximumLengthForType.
    if (maximum && platform::utf16Length(cleaned) > maximum) {
        if (previousTextFieldContent_) {
            setText(*previousTextFieldContent_);
            // Restoring the selection as well makes the refused edit leave no trace in the field.
            if (previousSelection_) setSelectedTextRange(*previousSelection_);
            return;
        }
        // Nothing accepted before (the owner did not forward its keystroke check): cut
        // to the maximum rather than lose the text.
        cleaned = platform::utf16Prefix(cleaned, maximum);
        caret = std::min(caret, maximum);
    }
    // Types 5, 6, 7 and 9 get no spaces from this, so for them only the cleaning and the limit
    // take effect.
    std::string grouped = insertSpacesIntoString(cleaned, caret);
    setText(grouped);
    // Set after the text; the caret has by now been adjusted for both removed and inserted
    // characters.
    setSelectedTextRange({caret, 0});
}

void QVTextField::handleTextFieldInputEvent(const std::string& text) {
    if (textFieldInputBlock_) textFieldInputBlock_(text);
}

// Names are compared exactly, colon included, and any action not listed is refused. Paste is
// refused for every field type.
bool QVTextField::canPerformAction(const std::string& action, const void* withSender) const {
    (void)withSender;
    if (action == "paste:") return false;
    if (action == "select:" || action == "selectAll:") return true;
    if (action == "copy:" || action == "cut:") {
        // Needs a real selection, and a secure field does not hand its hidden text to the
        // clipboard.
        return selectedTextRange().length > 0 && !isSecureTextEntry();
    }
    return false;
}
