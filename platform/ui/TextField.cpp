/*
 * Implements a one-line text field as a small state machine over its text, selection, marked range
 * and editing flag. Typed text, ordinary backspaces and composition commits go through replace(),
 * which asks the delegate, makes the edit and ends in textDidChange(), where the control event and
 * the notification go out. Composition updates and clearing change the text directly and then call
 * textDidChange() themselves. Focus changes run in a fixed order: delegate question, responder
 * change, editing flag, then the announcements. Layout and tap handling share the same visibility
 * tests and rectangles.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/TextView.h"

namespace platform::ui {

namespace {

constexpr double kClearButtonSize = 19;
constexpr double kClearButtonMargin = 5;

std::string bullets(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "\u2022";
    return s;
}

bool visibleFor(TextFieldViewMode mode, bool editing) {
    switch (mode) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return editing;
        case TextFieldViewMode::UnlessEditing:
            return !editing;
        case TextFieldViewMode::Always:
            return true;
    }
    // Reached only if mode holds a value outside the enumerators.
    return false;
}

}  // namespace

TextField::TextField() = default;

TextField::TextField(const Rect& frame) : Control(frame) {}

TextField::~TextField() = default;

void TextField::init() { Control::init(); }

// ---- Content

void TextField::setText(std::string text) {
    text_ = std::move(text);
    // The old marked range would point into text that is gone.
    marked_.reset();
    selection_ = {utf16Length(text_), 0};
    setNeedsLayout();
}

void TextField::setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    attributedPlaceholder_.reset();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> p) {
    attributedPlaceholder_ = std::move(p);
    // Reads the member because p has been moved from; displayedText() draws on placeholder_ alone,
    // so the plain copy must follow the attributed one.
    placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
}

void TextField::setLeftView(std::shared_ptr<View> v) {
    // The old view is detached only if it is being replaced and is still a child here; another
    // parent may have taken it since.
    if (leftView_ && leftView_ != v && leftView_->superview().get() == this)
        leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
    layoutIfNeeded();
}

void TextField::setRightView(std::shared_ptr<View> v) {
    if (rightView_ && rightView_ != v && rightView_->superview().get() == this)
        rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
    layoutIfNeeded();
}

bool TextField::isClearButtonVisible() const {
    return !text_.empty() && visibleFor(clearButtonMode_, editing_);
}

bool TextField::isLeftViewVisible() const {
    return leftView_ && visibleFor(leftViewMode_, editing_);
}

bool TextField::isRightViewVisible() const {
    // The clear button takes the right view's place while it shows.
    return rightView_ && visibleFor(rightViewMode_, editing_) && !isClearButtonVisible();
}

// ---- Editing

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::becomeFirstResponder() {
    // A second tap on a field being edited must not ask the delegate again or trigger
    // clearsOnBeginEditing_.
    if (editing_ && isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Delegates, actions and observers may drop the last outside reference to the field, so it
    // holds itself until the notification is posted.
    auto keepAlive = weak_from_this().lock();
    auto d = delegate();
    if (d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    editing_ = true;
    // This clearing skips textFieldShouldClear and textDidChange(), so no editing-changed event
    // comes from it. The caret is set afterwards because its offset depends on the final length.
    if (clearsOnBeginEditing_ && !text_.empty()) {
        text_.clear();
        marked_.reset();
    }
    selection_ = {utf16Length(text_), 0};
    setNeedsLayout();
    if (d) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    NotificationCenter::defaultCenter().postNotificationName(
        TextFieldTextDidBeginEditingNotification,
        std::static_pointer_cast<TextField>(std::const_pointer_cast<View>(keepAlive)));
    return true;
}

bool TextField::resignFirstResponder() {
    // Without first responder status there is nothing to give up, so the flag is dropped and the
    // delegate hears nothing.
    if (!isFirstResponder()) {
        editing_ = false;
        return true;
    }
    auto keepAlive = weak_from_this().lock();
    auto d = delegate();
    if (d && !forceEnd_ && !d->textFieldShouldEndEditing(*this)) return false;
    // Committing before the responder change lets the resulting change event arrive while editing_
    // is still true, and ahead of the did-end calls.
    if (marked_) unmarkText();
    if (!Control::resignFirstResponder()) return false;
    editing_ = false;
    setNeedsLayout();
    if (d) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    NotificationCenter::defaultCenter().postNotificationName(
        TextFieldTextDidEndEditingNotification,
        std::static_pointer_cast<TextField>(std::const_pointer_cast<View>(keepAlive)));
    return true;
}

// Sets the force flag around a normal resignation, so a forced end still commits marked text and
// sends the did-end calls; just the delegate's question is skipped.
bool endEditing(View& view, bool force) {
    auto* current = dynamic_cast<View*>(Responder::currentFirstResponder());
    if (!current || !current->isDescendantOfView(&view)) return true;
    // The flags below are written after resignFirstResponder(), whose callbacks could otherwise
    // have destroyed the view.
    auto keepAlive = current->weak_from_this().lock();
    auto* field = dynamic_cast<TextField*>(current);
    auto* text = dynamic_cast<TextView*>(current);
    if (field) field->forceEnd_ = force;
    if (text) text->forceEnd_ = force;
    bool ok = current->resignFirstResponder();
    if (field) field->forceEnd_ = false;
    if (text) text->forceEnd_ = false;
    return ok;
}

// Announces a change already made: text_, selection_ and marked_ must be final before the call,
// since handlers read them here.
void TextField::textDidChange() {
    auto keepAlive = weak_from_this().lock();
    setNeedsLayout();
    sendActionsForControlEvents(ControlEventEditingChanged);
    NotificationCenter::defaultCenter().postNotificationName(
        TextFieldTextDidChangeNotification,
        std::static_pointer_cast<TextField>(std::const_pointer_cast<View>(keepAlive)));
}

bool TextField::replace(TextRange range, const std::string& replacement, bool ask) {
    auto keepAlive = weak_from_this().lock();
    range = clampRange(text_, range);
    if (ask) {
        if (auto d = delegate(); d && !d->textField(*this, range, replacement)) return false;
        // The delegate may have changed the text while deciding; keep the range valid.
        range = clampRange(text_, range);
    }
    text_ = replaceUtf16Range(text_, range, replacement);
    // Offsets count from the range's start: replacing {1, 1} in "abc" with "xy" gives "axyc" and
    // puts the caret at 3.
    selection_ = {range.location + utf16Length(replacement), 0};
    textDidChange();
    return true;
}

bool TextField::insertText(const std::string& text) {
    if (!isEnabled()) return false;
    if (text == "\n") {
        returnKey();
        return false;
    }
    if (marked_) {
        // Typing over a composition commits the typed text in its place.
        TextEditingState edit{text_, selection_, marked_};
        // With "ni" marked at {2, 2} in "abni", this leaves "ab" with the caret at 2, so typing
        // "x" asks the delegate about {2, 0} and yields "abx".
        edit.takeMarkedText();
        // On refusal replace() announces nothing, yet the composition has already left the text,
        // so the change is reported here.
        if (!replace(selection_, text, true)) {
            textDidChange();
            return false;
        }
        return true;
    }
    return replace(selection_, text, true);
}

bool TextField::deleteBackward() {
    if (!isEnabled()) return false;
    TextEditingState edit{text_, selection_, marked_};
    // The shortened composition is set without asking the delegate; removing its last character
    // leaves it empty, which also ends the composition.
    if (marked_) {
        // Backspace inside a composition edits the composition.
        setMarkedText(edit.markedTextLessLastCharacter());
        return true;
    }
    // At the start of the text there is no range, so the delegate is not asked. With the caret at
    // 3 in "abc" the range is {2, 1}.
    auto range = edit.rangeForDeleteBackward();
    return range && replace(*range, "", true);
}

void TextField::setMarkedText(const std::string& text, std::optional<TextRange> selectedRange) {
    TextEditingState{text_, selection_, marked_}.setMarkedText(text, selectedRange);
    textDidChange();
}

bool TextField::unmarkText() {
    if (!marked_) return false;
    // The delegate sees the text as it was before the composition, and the commit as an
    // insertion at the composition's place.
    std::string composed = TextEditingState{text_, selection_, marked_}.takeMarkedText();
    if (replace(selection_, composed, true)) return true;
    // A refused commit drops the composition from the text, and handlers must still learn of that.
    textDidChange();
    return false;
}

bool TextField::returnKey() {
    auto keepAlive = weak_from_this().lock();
    // Return during a composition just commits it; the delegate's return question and the exit
    // actions wait for another press.
    if (marked_) {
        unmarkText();
        return true;
    }
    auto d = delegate();
    bool ok = d ? d->textFieldShouldReturn(*this) : true;
    if (ok) {
        // Counted before sending, because a handler may add or remove actions. The field gives up
        // focus only when something was registered for end-on-exit.
        bool endsOnExit = actionCount(ControlEventEditingDidEndOnExit) > 0;
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit |
                                    ControlEventPrimaryActionTriggered);
        if (endsOnExit) resignFirstResponder();
    }
    return ok;
}

bool TextField::clearButtonTapped() {
    auto keepAlive = weak_from_this().lock();
    // A tap on an idle field starts editing first, and a refusal there cancels the clear.
    if (!editing_ && !becomeFirstResponder()) return false;
    auto d = delegate();
    if (d && !d->textFieldShouldClear(*this)) return false;
    marked_.reset();
    // Beginning to edit may already have emptied the text through clearsOnBeginEditing_; no change
    // is announced then.
    if (text_.empty()) return true;
    text_.clear();
    selection_ = {0, 0};
    textDidChange();
    return true;
}

void TextField::setSelectedTextRange(TextRange r) { selection_ = clampRange(text_, r); }

std::string TextField::displayedText() const {
    if (text_.empty()) return placeholder_;
    // Counting code points, not UTF-16 units, gives one bullet for a character stored as a
    // surrogate pair. The placeholder above is never masked.
    if (secure_) return bullets(codePointCount(text_));
    return text_;
}

// ---- Layout

Rect TextField::leftViewRectForBounds(const Rect& b) const {
    if (!leftView_) return Rect{};
    Size s = leftView_->bounds().size;
    return Rect{b.x(), b.y() + (b.height() - s.height) / 2, s.width, s.height};
}

Rect TextField::rightViewRectForBounds(const Rect& b) const {
    if (!rightView_) return Rect{};
    Size s = rightView_->bounds().size;
    return Rect{b.maxX() - s.width, b.y() + (b.height() - s.height) / 2, s.width, s.height};
}

Rect TextField::clearButtonRectForBounds(const Rect& b) const {
    // In bounds 200 wide and 30 high at the origin, the button sits at x = 200 - 5 - 19 = 176 and
    // y = (30 - 19) / 2 = 5.5.
    return Rect{b.maxX() - kClearButtonMargin - kClearButtonSize,
                b.y() + (b.height() - kClearButtonSize) / 2, kClearButtonSize, kClearButtonSize};
}

// Starts from the border's insets and narrows past whichever side views show. A rounded field 200
// wide with its clear button visible runs from 7 to min(193, 176) = 176, so the text gets 169. The
// rectangle look-ups are virtual, so a subclass's override moves the text too.
Rect TextField::textRectForBounds(const Rect& b) const {
    double left = b.x(), right = b.maxX();
    if (borderStyle_ == TextBorderStyle::RoundedRect || borderStyle_ == TextBorderStyle::Bezel ||
        borderStyle_ == TextBorderStyle::Line) {
        left += 7;
        right -= 7;
    }
    if (isLeftViewVisible()) left = std::max(left, leftViewRectForBounds(b).maxX());
    if (isClearButtonVisible())
        right = std::min(right, clearButtonRectForBounds(b).minX());
    else if (isRightViewVisible())
        right = std::min(right, rightViewRectForBounds(b).minX());
    // Side views wider than the field would make the width negative, hence the floor at zero.
    return Rect{left, b.y(), std::max(0.0, right - left), b.height()};
}

Rect TextField::editingRectForBounds(const Rect& b) const { return textRectForBounds(b); }

Rect TextField::placeholderRectForBounds(const Rect& b) const { return textRectForBounds(b); }

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    Rect b = bounds();
    if (leftView_) {
        // Hidden views get their frame as well, so they are in place when shown.
        leftView_->setFrame(leftViewRectForBounds(b));
        leftView_->setHidden(!isLeftViewVisible());
    }
    if (rightView_) {
        rightView_->setFrame(rightViewRectForBounds(b));
        rightView_->setHidden(!isRightViewVisible());
    }
}

// Ignores the offered size and measures one unwrapped line of what is shown, bullets included for
// secure text.
Size TextField::sizeThatFits(Size size) const {
    (void)size;
    std::string shown = text_.empty() ? placeholder_ : displayedText();
    TextLayoutParams p;
    p.numberOfLines = 1;
    p.lineBreakMode = LineBreakMode::Clipping;
    TextMeasurement m = measureText(shown, font_, p);
    // An empty field still keeps one line of height.
    double h = std::max(m.size.height, font_.lineHeight());
    double w = m.size.width;
    // Room is reserved by mode, not by current visibility, so the size does not jump when editing
    // begins or ends.
    if (leftView_ && leftViewMode_ != TextFieldViewMode::Never) w += leftView_->bounds().width();
    if (rightView_ && rightViewMode_ != TextFieldViewMode::Never) w += rightView_->bounds().width();
    if (borderStyle_ != TextBorderStyle::None) {
        // 14 matches the 7-point insets on both sides in textRectForBounds(). Text measuring 50.2
        // by 20 becomes 64.2 by 32, rounded up to 65 by 32.
        w += 14;
        h += 12;
    }
    return {std::ceil(w), std::ceil(h)};
}

Size TextField::intrinsicContentSize() const { return sizeThatFits({0, 0}); }

std::vector<std::string> TextField::displayTexts() const {
    // Going through displayedText() keeps secure text out of the result.
    std::string shown = displayedText();
    if (shown.empty()) return {};
    return {shown};
}

std::string TextField::stateDescription() const {
    std::string s = Control::stateDescription();
    // Puts a comma before each word except when nothing precedes it, so an empty base description
    // leaves no leading separator.
    auto add = [&](const char* w) {
        if (!s.empty()) s += ", ";
        s += w;
    };
    if (editing_) add("editing");
    if (text_.empty() && !placeholder_.empty()) add("placeholder");
    if (secure_) add("secure");
    if (marked_) add("composing");
    return s;
}

void TextField::endTracking(Point location) {
    // Lifting the finger outside the field cancels the tap.
    if (!pointInside(location)) return;
    // Checked before focusing, since clearButtonTapped() begins editing itself when needed.
    if (isClearButtonVisible() && clearButtonRectForBounds(bounds()).contains(location)) {
        clearButtonTapped();
        return;
    }
    becomeFirstResponder();
}

}  // namespace platform::ui
