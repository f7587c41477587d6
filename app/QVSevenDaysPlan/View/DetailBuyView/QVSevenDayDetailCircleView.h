#pragma once
// QVSevenDayDetailCircleView
// The gauge of today's sold share: a fixed 200° track open at the bottom, over which a
// gradient arc and a dot sweep in proportion to the share (2 s for the whole arc).
//
// Guarantees:
//  - Main thread only.
//  - A share equal to the one last drawn changes nothing; a share of 0 puts the dot at the
//    left end without an animation or a block call.
//  - gestureRecognizerEventBlock is told false when a sweep starts and true when it stops.

#include <functional>
#include <memory>

#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

// The radius of the gauge's arcs, in points.
inline constexpr double circleRadius = 92;

class QVSevenDayDetailCircleView : public platform::ui::View,
                                   public platform::ui::AnimationDelegate {
  public:
    using GestureRecognizerEventBlock = std::function<void(bool enabled)>;

    QVSevenDayDetailCircleView() = default;
    explicit QVSevenDayDetailCircleView(const platform::ui::Rect& frame);
    void init() override;

    // startAngle in radians (the page passes 170°), rate 0 to 1.
    void createCircle(float startAngle, float rate);
    void setGestureRecognizerEventBlock(GestureRecognizerEventBlock block) {
        gestureRecognizerEventBlock_ = std::move(block);
    }

    double rate() const { return rate_; }
    std::shared_ptr<platform::ui::ShapeLayer> trackLayer() const { return trackLayer_; }
    std::shared_ptr<platform::ui::ShapeLayer> progressLayer() const { return progressLayer_; }
    std::shared_ptr<platform::ui::GradientLayer> gradientLayer();
    std::shared_ptr<platform::ui::Layer> customLayer();
    std::shared_ptr<platform::ui::ImageView> circleView();
    // The point of the track at an angle (radians, clockwise from three o'clock).
    platform::ui::Point pointAtAngle(double angle) const;

    void animationDidStart(platform::ui::Animation& animation) override;
    void animationDidStop(platform::ui::Animation& animation, bool finished) override;
    void layoutSubviews() override;

  private:
    double rate_ = 0;
    platform::ui::Point dotEnd_{};
    std::shared_ptr<platform::ui::ShapeLayer> trackLayer_;
    std::shared_ptr<platform::ui::ShapeLayer> progressLayer_;
    std::shared_ptr<platform::ui::GradientLayer> gradientLayer_;
    std::shared_ptr<platform::ui::Layer> customLayer_;
    std::shared_ptr<platform::ui::ImageView> circleView_;
    GestureRecognizerEventBlock gestureRecognizerEventBlock_;
};
