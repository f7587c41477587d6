/*
 * Keeps the text, the caret or selection and the composition of an editable view in step, and
 * reports changes to a delegate and the notification center. Typing, deleting and committing a
 * composition all end in replace(), which asks the delegate, edits, then calls textDidChange().
 * Composition steps go through TextEditingState and skip the question. Taking and giving up first
 * responder bracket an editing session, and the delegate can refuse either end.
 */
#include "platform/ui/TextView.h"

#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

namespace {
constexpr double kLineFragmentPadding = 5;
}

TextView::TextView() = default;

TextView::TextView(const Rect& frame) : View(frame) {}

void TextView::post(const char* name) {
    auto self = std::static_pointer_cast<TextView>(weak_from_this().lock());
    NotificationCenter::defaultCenter().postNotificationName(name, self);
}

void TextView::setText(std::string text) {
    text_ = std::move(text);
    attributed_.reset();
    marked_.reset();
    // The caret goes after the last UTF-16 unit, so a text of one emoji outside the basic plane
    // puts it at 2, not 1.
    selection_ = {utf16Length(text_), 0};
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
    // setText() comes first because it clears attributed_; storing the runs before it would lose
    // them.
    setText(text ? text->string() : std::string());
    attributed_ = std::move(text);
}

void TextView::setEditable(bool e) {
    editable_ = e;
    // A composition is still committed on this path, since unmarkText() does not look at
    // editable_.
    if (!e && isFirstResponder()) resignFirstResponder();
}

bool TextView::becomeFirstResponder() {
    // A repeated call during a session succeeds without moving the caret or telling the delegate
    // again.
    if (editing_ && isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keepAlive = weak_from_this().lock();
    auto d = delegate();
    if (d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    editing_ = true;
    // Set before the delegate hears of the start, so a selection it makes there stays.
    selection_ = {utf16Length(text_), 0};
    if (d) d->textViewDidBeginEditing(*this);
    post(TextViewTextDidBeginEditingNotification);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) {
        editing_ = false;
        return true;
    }
    auto keepAlive = weak_from_this().lock();
    auto d = delegate();
    if (d && !forceEnd_ && !d->textViewShouldEndEditing(*this)) return false;
    // Committed while the view is still first responder, so the resulting change is reported
    // before the end of editing. A refused commit does not stop the resignation.
    if (marked_) unmarkText();
    if (!View::resignFirstResponder()) return false;
    editing_ = false;
    if (d) d->textViewDidEndEditing(*this);
    post(TextViewTextDidEndEditingNotification);
    return true;
}

void TextView::textDidChange() {
    // Holds the view through the callbacks, which may drop its last other owner.
    auto keepAlive = weak_from_this().lock();
    attributed_.reset();
    if (auto d = delegate()) d->textViewDidChange(*this);
    post(TextViewTextDidChangeNotification);
}

bool TextView::replace(TextRange range, const std::string& replacement, bool ask) {
    auto keepAlive = weak_from_this().lock();
    range = clampRange(text_, range);
    if (ask) {
        if (auto d = delegate(); d && !d->textView(*this, range, replacement)) return false;
        // The delegate may have changed the text while being asked, so the range is fitted to the
        // current text again.
        range = clampRange(text_, range);
    }
    text_ = replaceUtf16Range(text_, range, replacement);
    // Replacing {1, 3} of "hello" with "i" gives "hio" and a caret at 2.
    selection_ = {range.location + utf16Length(replacement), 0};
    textDidChange();
    return true;
}

bool TextView::insertText(const std::string& text) {
    if (!editable_) return false;
    if (marked_) {
        // Typing over a composition commits the typed text in its place.
        TextEditingState edit{text_, selection_, marked_};
        edit.takeMarkedText();
        if (!replace(selection_, text, true)) {
            // The composition is already gone although the typed text was refused, so that change
            // is still reported.
            textDidChange();
            return false;
        }
        return true;
    }
    return replace(selection_, text, true);
}

bool TextView::deleteBackward() {
    if (!editable_) return false;
    TextEditingState edit{text_, selection_, marked_};
    if (marked_) {
        // Backspace inside a composition edits the composition.
        setMarkedText(edit.markedTextLessLastCharacter());
        return true;
    }
    auto range = edit.rangeForDeleteBackward();
    return range && replace(*range, "", true);
}

void TextView::setMarkedText(const std::string& text, std::optional<TextRange> selectedRange) {
    TextEditingState{text_, selection_, marked_}.setMarkedText(text, selectedRange);
    textDidChange();
}

bool TextView::unmarkText() {
    if (!marked_) return false;
    // The delegate sees the text as it was before the composition, and the commit as an
    // insertion at the composition's place.
    std::string composed = TextEditingState{text_, selection_, marked_}.takeMarkedText();
    if (replace(selection_, composed, true)) return true;
    textDidChange();
    return false;
}

void TextView::setSelectedRange(TextRange r) {
    selection_ = clampRange(text_, r);
    if (auto d = delegate()) d->textViewDidChangeSelection(*this);
}

Size TextView::sizeThatFits(Size size) const {
    double padding = 2 * kLineFragmentPadding + inset_.left + inset_.right;
    TextLayoutParams p;
    // With side insets of 0 a width of 100 wraps at 90; a width no larger than the padding means
    // no wrapping.
    p.width = size.width > padding ? size.width - padding : 0;
    p.numberOfLines = 0;
    p.lineBreakMode = LineBreakMode::WordWrapping;
    p.defaultFont = font_;
    TextMeasurement m = attributed_ ? measureText(*attributed_, p) : measureText(text_, font_, p);
    // Empty text still gets the height of one line.
    double h = std::max(m.size.height, font_.lineHeight()) + inset_.top + inset_.bottom;
    double w = size.width > 0 ? size.width : m.size.width + padding;
    return {std::ceil(w), std::ceil(h)};
}

std::vector<std::string> TextView::displayTexts() const {
    if (text_.empty()) return {};
    return {text_};
}

std::string TextView::stateDescription() const {
    std::string s;
    if (editing_) s = "editing";
    if (!editable_) s += s.empty() ? "read-only" : ", read-only";
    if (marked_) s += s.empty() ? "composing" : ", composing";
    return s;
}

void TextView::touchesBegan(const std::vector<Touch>&) {}

void TextView::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    // Editing starts on the lift, and only if the finger is still inside the view.
    if (editable_ && pointInside(touches.front().locationInView(this))) becomeFirstResponder();
}

}  // namespace platform::ui
