/*
 * Keeps a label's text and style settings and turns them into attributed text plus layout
 * parameters, which the shared text measuring functions use for sizes, truncation and the shrink
 * factor. text_ holds the plain string even when attributed text is set, so the checks for empty
 * text need to look only there. Setters that can change the measured size go through textChanged
 * to invalidate the intrinsic size; text colour and alignment do not.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::textChanged() { invalidateIntrinsicContentSize(); }

void Label::setText(std::string text) {
    text_ = std::move(text);
    attributed_.reset();
    textChanged();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributed_ = std::move(text);
    text_ = attributed_ ? attributed_->string() : std::string();
    // An empty attributed text is dropped only after text_ has been taken from it, so the label
    // ends up with empty plain text and hasAttributedText() is false.
    if (attributed_ && attributed_->empty()) attributed_.reset();
    textChanged();
}

AttributedString Label::attributedText() const {
    TextAttributes base;
    base.font = font_;
    base.foregroundColor =
        (highlighted_ && highlightedTextColor_) ? *highlightedTextColor_ : textColor_;
    if (!attributed_) return AttributedString(text_, base);
    // Runs keep their own attributes; the label's fill in what they leave unset.
    AttributedString out(attributed_->string(), base);
    for (auto& r : attributed_->runs()) out.addAttributes(r.attributes, r.range);
    return out;
}

void Label::setFont(const Font& font) {
    font_ = font;
    textChanged();
}

void Label::setTextColor(const Color& color) { textColor_ = color; }

void Label::setTextAlignment(TextAlignment a) { alignment_ = a; }

void Label::setNumberOfLines(int n) {
    // Negative counts become 0.
    numberOfLines_ = std::max(0, n);
    textChanged();
}

void Label::setLineBreakMode(LineBreakMode m) {
    lineBreakMode_ = m;
    textChanged();
}

void Label::setAdjustsFontSizeToFitWidth(bool v) {
    adjustsFontSize_ = v;
    textChanged();
}

void Label::setMinimumScaleFactor(double f) {
    // Both ends of the range, 0 and 1, turn shrinking off in fontScale.
    minimumScaleFactor_ = std::clamp(f, 0.0, 1.0);
    textChanged();
}

void Label::setPreferredMaxLayoutWidth(double w) {
    preferredMaxLayoutWidth_ = w;
    textChanged();
}

// Missing or negative dimensions become 0, which sizeThatFits uses to leave a dimension
// unconstrained.
TextLayoutParams Label::layoutParams(Size bounds) const {
    TextLayoutParams p;
    p.width = bounds.width > 0 ? bounds.width : 0;
    p.height = bounds.height > 0 ? bounds.height : 0;
    p.numberOfLines = numberOfLines_;
    p.lineBreakMode = lineBreakMode_;
    p.alignment = alignment_;
    p.defaultFont = font_;
    return p;
}

double Label::fontScale() const {
    // The phone shrinks only single-line labels, and only with a minimum factor below 1.
    if (!adjustsFontSize_ || numberOfLines_ != 1 || minimumScaleFactor_ <= 0 ||
        minimumScaleFactor_ >= 1)
        return 1.0;
    // Before layout there is no width to fit the text to.
    if (bounds().width() <= 0) return 1.0;
    TextLayoutParams p = layoutParams(bounds().size);
    return fitFontScale(attributedText(), p, minimumScaleFactor_);
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
    TextLayoutParams p = layoutParams(bounds.size);
    p.numberOfLines = numberOfLines;
    // The factor comes from the label's current bounds, not from the rectangle passed in.
    p.fontScale = fontScale();
    TextMeasurement m = measureText(attributedText(), p);
    // Rounding up could exceed the bounds, hence the cap. Text measuring 40.3 by 20.2 in a 100 by
    // 50 rectangle becomes 41 by 21; centred, it starts 29.5 from the left and 14.5 from the top.
    double w = std::min(std::ceil(m.size.width), bounds.width());
    double h = std::min(std::ceil(m.size.height), bounds.height());
    // Where the lines are drawn: an attributed text's own alignment wins over the label's.
    const TextAlignment align = drawnAlignment(attributedText(), alignment_);
    double x = bounds.x();
    // Any other alignment keeps the text at the left edge.
    if (align == TextAlignment::Center)
        x += (bounds.width() - w) / 2;
    else if (align == TextAlignment::Right)
        x += bounds.width() - w;
    return Rect{x, bounds.y() + (bounds.height() - h) / 2, w, h};
}

bool Label::isTruncated() const {
    if (text_.empty() || bounds().isEmpty()) return false;
    TextLayoutParams p = layoutParams(bounds().size);
    // Measured at the shrunken size, so text that fits only after shrinking does not count as
    // truncated.
    p.fontScale = fontScale();
    return measureText(attributedText(), p).truncated;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    // A single line is as wide as its text, whatever width is offered.
    TextLayoutParams p = layoutParams({numberOfLines_ == 1 ? 0 : size.width, 0});
    // fontScale() plays no part here: the wanted size must not depend on the bounds the label has
    // now. The offered height is ignored too.
    TextMeasurement m = measureText(attributedText(), p);
    return {std::ceil(m.size.width), std::ceil(m.size.height)};
}

Size Label::intrinsicContentSize() const {
    if (text_.empty()) return {0, 0};
    // Only a label that may wrap uses the preferred width; with 0 the lines are not limited in
    // width.
    double width =
        (numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0) ? preferredMaxLayoutWidth_ : 0;
    return sizeThatFits({width, 0});
}

std::vector<std::string> Label::displayTexts() const {
    if (text_.empty()) return {};
    return {text_};
}

std::string Label::stateDescription() const {
    std::string s;
    if (highlighted_) s = "highlighted";
    // Both flags together read "highlighted, disabled".
    if (!enabled_) s += s.empty() ? "disabled" : ", disabled";
    return s;
}

}  // namespace platform::ui
