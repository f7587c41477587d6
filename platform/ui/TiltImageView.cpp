/*
 * Turns device tilt into a clamped picture offset, kept only while motion is on; switching motion
 * off returns it to zero.
 */
#include "platform/ui/TiltImageView.h"

#include <algorithm>

namespace platform::ui {

void TiltImageView::init() {
    ImageView::init();
    setClipsToBounds(true);
}

void TiltImageView::setMotionEnabled(bool enabled) {
    motionEnabled_ = enabled;
    if (!enabled) offset_ = Point{};
}

void TiltImageView::setTilt(double x, double y) {
    if (!motionEnabled_) return;
    // A tilt of 0.5 gives 10 points; 3 counts as 1 and gives 20.
    offset_ = Point{std::clamp(x, -1.0, 1.0) * kTiltRange, std::clamp(y, -1.0, 1.0) * kTiltRange};
}

std::string TiltImageView::stateDescription() const {
    return motionEnabled_ ? "motion on" : "motion off";
}

}  // namespace platform::ui
