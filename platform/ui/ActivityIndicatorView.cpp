/*
 * Keeps the running state, tint and natural size of a spinner. Starting and stopping flip a flag
 * and, while hidesWhenStopped is on, the view's hidden state; nothing is timed or drawn here.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace platform::ui {

namespace {
bool isLarge(ActivityIndicatorViewStyle s) {
    return s == ActivityIndicatorViewStyle::WhiteLarge || s == ActivityIndicatorViewStyle::Large;
}
Color defaultColor(ActivityIndicatorViewStyle s) {
    return (s == ActivityIndicatorViewStyle::Gray || s == ActivityIndicatorViewStyle::Medium ||
            s == ActivityIndicatorViewStyle::Large)
               ? Color::gray()
               : Color::white();
}
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : style_(style), color_(defaultColor(style)) {
    // During construction this class's own sizeThatFits runs, even for a subclass. It reads
    // style_, which the initialiser list has already set.
    Size s = sizeThatFits({});
    setFrame(Rect{0, 0, s.width, s.height});
    setHidden(true);
    setUserInteractionEnabled(false);
}

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame)
    : View(frame), style_(ActivityIndicatorViewStyle::White), color_(Color::white()) {
    setHidden(true);
    setUserInteractionEnabled(false);
}

void ActivityIndicatorView::setHidesWhenStopped(bool v) {
    hidesWhenStopped_ = v;
    // A running indicator is left visible; the new setting then takes effect at the next stop.
    if (!animating_) setHidden(v);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    if (hidesWhenStopped_) setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return isLarge(style_) ? Size{37, 37} : Size{20, 20};
}

std::string ActivityIndicatorView::stateDescription() const {
    return animating_ ? "animating" : "stopped";
}

}  // namespace platform::ui
