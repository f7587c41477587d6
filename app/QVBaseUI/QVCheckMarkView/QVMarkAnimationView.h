#pragma once
// A tick that writes itself in, optionally inside a circle that draws at the same time.
//
// Main thread only. The tick layer is made, and its stroke animation (0 to 1 over 0.6 s,
// linear) started, as soon as the view exists (init). The circle is made and animated each
// time showBorderCircle is set to true. Paths follow the bounds at the moment their layer
// is made; a later resize does not redraw them.

#include <memory>
#include <string>

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

class QVMarkAnimationView : public platform::ui::View {
  public:
    static constexpr double kStrokeDuration = 0.6;
    static constexpr const char* kMarkAnimationKey = "markAnimation";
    static constexpr const char* kCircleAnimationKey = "circleAnimation";

    QVMarkAnimationView();
    // The frame the interface file gives the view.
    explicit QVMarkAnimationView(const platform::ui::Rect& frame);
    void init() override;

    std::shared_ptr<platform::ui::ShapeLayer> markLayer() const { return markLayer_; }
    // nullptr until the circle is asked for.
    std::shared_ptr<platform::ui::ShapeLayer> circleLayer() const { return circleLayer_; }

    const platform::ui::Color& markColor() const { return markColor_; }
    void setMarkColor(const platform::ui::Color& color);
    double markLineWidth() const { return markLineWidth_; }
    void setMarkLineWidth(double width);
    double circleLineWidth() const { return circleLineWidth_; }
    void setCircleLineWidth(double width);
    bool showBorderCircle() const { return showBorderCircle_; }
    // true draws (another) circle and animates it; false only stores the flag.
    void setShowBorderCircle(bool show);

    void drawMarkView();
    void drawMarkLayer();
    platform::ui::BezierPath drawMarkPath() const;
    void drawCircleLayer();
    std::shared_ptr<platform::ui::BasicAnimation> getBasicAnimation() const;
    void addMarkAnimation();
    void addCircleAnimation();

  private:
    std::shared_ptr<platform::ui::ShapeLayer> markLayer_;
    std::shared_ptr<platform::ui::ShapeLayer> circleLayer_;
    platform::ui::Color markColor_ = platform::ui::Color::black();
    double markLineWidth_ = 1;
    double circleLineWidth_ = 1;
    bool showBorderCircle_ = false;
};
