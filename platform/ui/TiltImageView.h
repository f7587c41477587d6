#pragma once
// A tilting image view: shows a picture a little larger than its frame and shifts it as the
// device tilts. Motion is off until switched on; the stand-in device reports tilts through
// setTilt (tests, the simulator).
//
// Main thread only.

#include "platform/ui/ImageView.h"

namespace platform::ui {

class TiltImageView : public ImageView {
  public:
    // How far the picture may shift each way, in points.
    static constexpr double kTiltRange = 20;

    TiltImageView() = default;
    explicit TiltImageView(const Rect& frame) : ImageView(frame) {}
    void init() override;

    bool isMotionEnabled() const { return motionEnabled_; }
    void setMotionEnabled(bool enabled);
    // A tilt from -1 to 1 on each axis; ignored while motion is off.
    void setTilt(double x, double y);
    Point pictureOffset() const { return offset_; }

    std::string stateDescription() const override;

  private:
    bool motionEnabled_ = false;
    Point offset_{};
};

}  // namespace platform::ui
