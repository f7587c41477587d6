/*
 * Converts between a value and a horizontal thumb position, in both directions. The touch methods
 * all pass through track(), which turns the point into a value with valueForLocation and stores
 * it, while thumbRect does the reverse for drawing. Both directions take the thumb's width off the
 * track, so they must change together. changedWhileTracking_ carries the fact of a change from the
 * first touch to the lift.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cstdio>

namespace platform::ui {

namespace {
constexpr double kThumbSize = 31;
}

Slider::Slider() = default;

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setValue(double v, bool animated) {
    (void)animated;
    // std::clamp needs its lower bound not to exceed the upper one, hence the inner max.
    value_ = std::clamp(v, min_, std::max(min_, max_));
}

void Slider::setMinimumValue(double v) {
    min_ = v;
    // A minimum above the maximum pulls the maximum up with it, then the value is clamped again
    // without an event.
    if (max_ < min_) max_ = min_;
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

void Slider::setThumbImage(ImagePtr image, unsigned state) {
    if (image)
        thumbImages_[state] = std::move(image);
    else
        thumbImages_.erase(state);
}

ImagePtr Slider::thumbImageForState(unsigned state) const {
    // A state without its own image falls back to the normal one, then to null, which callers read
    // as the default thumb size.
    if (auto it = thumbImages_.find(state); it != thumbImages_.end()) return it->second;
    if (auto it = thumbImages_.find(ControlStateNormal); it != thumbImages_.end())
        return it->second;
    return nullptr;
}

void Slider::setMinimumTrackImage(ImagePtr image, unsigned state) {
    if (image)
        minTrackImages_[state] = std::move(image);
    else
        minTrackImages_.erase(state);
}

void Slider::setMaximumTrackImage(ImagePtr image, unsigned state) {
    if (image)
        maxTrackImages_[state] = std::move(image);
    else
        maxTrackImages_.erase(state);
}

double Slider::thumbWidth() const {
    if (auto img = thumbImageForState(state())) return img->size().width;
    return kThumbSize;
}

Rect Slider::thumbRect() const {
    Rect b = bounds();
    double tw = thumbWidth();
    double span = max_ - min_;
    // An empty range puts the thumb at the left end and avoids dividing by zero.
    double f = span > 0 ? (value_ - min_) / span : 0;
    double x = b.x() + f * std::max(0.0, b.width() - tw);
    double th = kThumbSize;
    if (auto img = thumbImageForState(state())) th = img->size().height;
    return Rect{x, b.y() + (b.height() - th) / 2, tw, th};
}

double Slider::valueForLocation(Point p) const {
    Rect b = bounds();
    double tw = thumbWidth();
    double track = b.width() - tw;
    if (track <= 0) return min_;
    // The finger marks the thumb's centre. With a width of 231, a thumb of 31 and a range of 0 to
    // 1, x = 65.5 gives (65.5 - 15.5) / 200 = 0.25.
    double f = std::clamp((p.x - b.x() - tw / 2) / track, 0.0, 1.0);
    return min_ + f * (max_ - min_);
}

void Slider::track(Point location) {
    double v = std::clamp(valueForLocation(location), min_, max_);
    if (v == value_) return;
    value_ = v;
    changedWhileTracking_ = true;
    if (continuous_) sendActionsForControlEvents(ControlEventValueChanged);
}

bool Slider::beginTracking(Point location) {
    changedWhileTracking_ = false;
    track(location);
    return true;
}

bool Slider::continueTracking(Point location) {
    track(location);
    return true;
}

void Slider::endTracking(Point location) {
    // Runs before the check below so that a change made by the lift itself counts.
    track(location);
    if (!continuous_ && changedWhileTracking_)
        sendActionsForControlEvents(ControlEventValueChanged);
    changedWhileTracking_ = false;
}

Size Slider::sizeThatFits(Size size) const { return {std::max(size.width, 0.0), kThumbSize}; }

std::string Slider::stateDescription() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "value=%g", value_);
    std::string c = Control::stateDescription();
    return c.empty() ? std::string(buf) : std::string(buf) + ", " + c;
}

}  // namespace platform::ui
