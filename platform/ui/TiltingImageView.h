#pragma once
// A tilting image view: shows a picture a little larger than its frame and shifts it against
// the device's tilt, so the picture seems to lie behind the screen. The phone's motion
// readings arrive through tilt(); while motion is off they are ignored and the picture
// stays centred.
//
// Guarantees:
//  - Main thread only. The picture never leaves a gap at the view's edges: the shift is at
//    most the overscan on each side.

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace platform::ui {

class TiltingImageView : public View {
  public:
    // Points the picture reaches past each edge.
    static constexpr double kOverscan = 20;

    TiltingImageView() = default;
    explicit TiltingImageView(const Rect& frame) : View(frame) {}
    void init() override;

    ImagePtr image() const;
    void setImage(ImagePtr image);
    bool isMotionEnabled() const { return motionEnabled_; }
    // Off puts the picture back in the centre.
    void setMotionEnabled(bool enabled);
    // A motion reading: x and y from −1 (tilted fully left / up) to 1.
    void tilt(double x, double y);
    Point shift() const { return shift_; }

    std::shared_ptr<ImageView> imageView() const { return imageView_; }
    void layoutSubviews() override;
    std::string stateDescription() const override;

  private:
    void place();

    std::shared_ptr<ImageView> imageView_;
    bool motionEnabled_ = false;
    Point shift_{0, 0};
};

}  // namespace platform::ui
