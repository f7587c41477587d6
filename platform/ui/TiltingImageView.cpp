/*
 * Shows a picture in a child image view larger than this view and moves that child against the
 * tilt. Tilts, motion changes and layout passes all end in place(), which computes the child's
 * frame from the bounds and the current shift.
 */
#include "platform/ui/TiltingImageView.h"

#include <algorithm>

namespace platform::ui {

void TiltingImageView::init() {
    setClipsToBounds(true);
    imageView_ = View::make<ImageView>();
    imageView_->setContentMode(ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    addSubview(imageView_);
    place();
}

ImagePtr TiltingImageView::image() const { return imageView_ ? imageView_->image() : nullptr; }

void TiltingImageView::setImage(ImagePtr image) {
    if (imageView_) imageView_->setImage(std::move(image));
}

void TiltingImageView::setMotionEnabled(bool enabled) {
    motionEnabled_ = enabled;
    if (!enabled) shift_ = {0, 0};
    place();
}

void TiltingImageView::tilt(double x, double y) {
    if (!motionEnabled_) return;
    shift_ = {-std::clamp(x, -1.0, 1.0) * kOverscan, -std::clamp(y, -1.0, 1.0) * kOverscan};
    place();
}

void TiltingImageView::layoutSubviews() {
    View::layoutSubviews();
    place();
}

void TiltingImageView::place() {
    // The child exists only after init(), and a layout pass may come earlier.
    if (!imageView_) return;
    const Rect b = bounds();
    // In a view 100 wide, a full right tilt shifts by -20: the child starts at -40, is 140 wide
    // and ends exactly at 100.
    imageView_->setFrame(Rect{-kOverscan + shift_.x, -kOverscan + shift_.y,
                              b.size.width + 2 * kOverscan, b.size.height + 2 * kOverscan});
}

std::string TiltingImageView::stateDescription() const {
    return motionEnabled_ ? "motion on" : "motion off";
}

}  // namespace platform::ui
