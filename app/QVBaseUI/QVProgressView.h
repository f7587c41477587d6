#pragma once
// A circular loading indicator: an arc on a 54-point circle that grows, shrinks and spins
// around a picture in its centre.
//
// Main thread only. Idle (only the centre picture shows; the arc's stroke start and end
// are both 0) until startProgressAnimating; its animations are built on the first start
// and reused: the arc's head runs to 95 % of the circle in the first second of each
// 2-second cycle, the tail follows in the second, and the layer turns once a second.

#include <memory>

#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

class QVProgressView : public platform::ui::View {
  public:
    static constexpr const char* kGroupKey = "group";
    static constexpr const char* kRotateKey = "rotate";

    // (0, 0, 54, 54)
    QVProgressView();
    explicit QVProgressView(const platform::ui::Rect& frame);
    void init() override;

    const platform::ui::Color& strokeColor() const { return strokeColor_; }
    void setStrokeColor(const platform::ui::Color& color);
    void setCenterImage(platform::ui::ImagePtr image);
    void startProgressAnimating();
    void stopProgressAnimating();
    bool progressAnimating() const;

    std::shared_ptr<platform::ui::ShapeLayer> progressLayer() const { return progressLayer_; }
    std::shared_ptr<platform::ui::ImageView> centerImageView() const { return centerImageView_; }

    // Built on the first start, then reused (null before).
    std::shared_ptr<platform::ui::BasicAnimation> rotateAnimation() const {
        return rotateAnimation_;
    }
    std::shared_ptr<platform::ui::BasicAnimation> strokeAnimatinStart() const {
        return strokeAnimatinStart_;
    }
    std::shared_ptr<platform::ui::BasicAnimation> strokeAnimatinEnd() const {
        return strokeAnimatinEnd_;
    }
    std::shared_ptr<platform::ui::AnimationGroup> animationGroup() const { return animationGroup_; }

  private:
    void buildAnimations();

    std::shared_ptr<platform::ui::ShapeLayer> progressLayer_;
    std::shared_ptr<platform::ui::ImageView> centerImageView_;
    platform::ui::Color strokeColor_ = platform::ui::Color::lightGray();
    std::shared_ptr<platform::ui::BasicAnimation> rotateAnimation_;
    std::shared_ptr<platform::ui::BasicAnimation> strokeAnimatinStart_;
    std::shared_ptr<platform::ui::BasicAnimation> strokeAnimatinEnd_;
    std::shared_ptr<platform::ui::AnimationGroup> animationGroup_;
};
