#pragma once
// The editing model shared by the text field and the text view: the text, the caret or
// selection and the input method's marked range, all in UTF-16 offsets. These steps only
// move text and ranges; the controls ask their delegates and post their notifications.

#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"

namespace platform::ui {

struct TextEditingState {
    std::string& text;
    TextRange& selection;
    std::optional<TextRange>& marked;

    // Takes the marked text out, leaving the caret where it stood; returns what was marked.
    // The caller then offers the composition (or what replaces it) as an insertion there.
    std::string takeMarkedText() {
        TextRange m = *marked;
        std::string composed = utf16Substring(text, m);
        marked.reset();
        text = replaceUtf16Range(text, m, "");
        selection = {m.location, 0};
        return composed;
    }

    // The marked text less its last character (backspace inside a composition).
    std::string markedTextLessLastCharacter() const {
        std::string m = utf16Substring(text, *marked);
        std::size_t len = utf16Length(m);
        return len ? utf16Substring(m, {0, clampRange(m, {len - 1, 1}).location}) : std::string();
    }

    // What backspace deletes: the selection, or the whole character before the caret (both
    // halves of a surrogate pair); nothing at the start of the text.
    std::optional<TextRange> rangeForDeleteBackward() const {
        TextRange range = selection;
        if (range.length == 0) {
            if (range.location == 0) return std::nullopt;
            std::size_t prev = clampRange(text, {range.location - 1, 1}).location;
            range = {prev, range.location - prev};
        }
        return range;
    }

    // Replaces the marked text (or the selection) with a new composition.
    void setMarkedText(const std::string& composition, std::optional<TextRange> selectedRange) {
        TextRange range = clampRange(text, marked ? *marked : selection);
        text = replaceUtf16Range(text, range, composition);
        std::size_t len = utf16Length(composition);
        if (len == 0) {
            marked.reset();
            selection = {range.location, 0};
        } else {
            marked = TextRange{range.location, len};
            TextRange sel =
                selectedRange ? clampRange(composition, *selectedRange) : TextRange{len, 0};
            selection = {range.location + sel.location, sel.length};
        }
    }
};

}  // namespace platform::ui
