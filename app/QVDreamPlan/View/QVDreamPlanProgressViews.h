#pragma once
// How far a dream plan has come, animated:
//  - QVDreamPlanListProgressView: a horizontal bar whose percentage bubble rides on the
//    bar's end and counts up while the bar grows (each card of the dream plan list);
//  - QVDreamPlanProgressView: a ring with a marker picture that travels along it to the new
//    value and can pulse (the detail page's header).
//
// Plain views, no requests, no stored state. Main thread only; both timers tick on the main
// run loop (the manual clock in tests) and stop when their view goes.

#include <memory>
#include <string>

#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

inline constexpr const char KQVDreamPlanListTipsImageName[] = "dreamPlan_list_tips";
inline constexpr const char KQVDreamPlanLightGoldImageName[] = "dreamPlan_lightgold";
inline constexpr const char KQVDreamPlanGrayGoldImageName[] = "dreamPlan_gray_gold";

class QVDreamPlanListProgressView : public platform::ui::View {
  public:
    // The count's tick (0.05 s) and a full bar's duration (2 s).
    static constexpr double kCountInterval = 0.05;
    static constexpr double kFullBarDuration = 2.0;

    using platform::ui::View::View;
    void init() override;
    ~QVDreamPlanListProgressView() override;

    double progressHeight() const { return progressHeight_; }
    // Stores the height, resizes the bar (width kept) and re-places the bubble.
    void setProgressHeight(double height);
    // The filled bar's colour.
    platform::ui::Color trackTintColor() const { return trackTintColor_; }
    void setTrackTintColor(const platform::ui::Color& color);
    // This view's colour behind the bar (the unfilled track).
    platform::ui::Color progressTintColor() const { return progressTintColor_; }
    void setProgressTintColor(const platform::ui::Color& color);

    // Shows begin at once, then moves to end: animated over 2 s per full bar with the
    // bubble's percentage counting up, or at once. Both are clamped into [0, 1].
    void setProgressValue(double beginProgress, double endProgress, bool animation);
    // The same with 0 and 0, at once.
    void resetProgressValue();
    // Stops a running count and shows the end percentage.
    void resetTimer();

    std::shared_ptr<platform::ui::View> progressView() const { return progressView_; }
    platform::ui::Rect progressViewRect() const { return progressViewRect_; }
    std::shared_ptr<platform::ui::View> tipsView() const { return tipsView_; }
    std::shared_ptr<platform::ui::ImageView> backgroundImageView() const {
        return backgroundImageView_;
    }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }
    double totalWidth() const { return totalWidth_; }
    double tipsViewWidth() const { return tipsViewWidth_; }
    double tipsViewHeight() const { return tipsViewHeight_; }
    double flickerNumber() const { return flickerNumber_; }
    double rangeNumber() const { return rangeNumber_; }
    double beginProgessValue() const { return beginProgessValue_; }
    double endProgessValue() const { return endProgessValue_; }
    bool isCounting() const { return timer_ != nullptr; }

    void configUI();
    void handleTipsViewEvent();
    void setTipsViewFrame();
    void handleNoAnimationEvent(double progress);
    void handlePercentAnimationBeginPercent(double begin, double end, double duration,
                                            bool animation);
    void handlePercentLabelAnimationEvent();

  private:
    std::shared_ptr<platform::ui::View> progressView_;
    platform::ui::Rect progressViewRect_;
    std::shared_ptr<platform::ui::View> tipsView_;
    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    platform::ui::Color trackTintColor_;
    platform::ui::Color progressTintColor_ = platform::ui::Color::clear();
    double progressHeight_ = 0;
    double totalWidth_ = 0;
    double tipsViewWidth_ = 0;
    double tipsViewHeight_ = 0;
    double flickerNumber_ = 0;
    double rangeNumber_ = 0;
    double beginProgessValue_ = 0;
    double endProgessValue_ = 0;
    std::shared_ptr<platform::Timer> timer_;
};

class QVDreamPlanProgressView : public platform::ui::View, public platform::ui::AnimationDelegate {
  public:
    // A full turn of the ring takes 5 s; no move is shorter than 0.3 s.
    static constexpr double kFullTurnDuration = 5.0;
    static constexpr double kShortestMove = 0.3;
    static constexpr const char* kMoveMarkerKey = "moveMarker";

    using platform::ui::View::View;
    void init() override;
    ~QVDreamPlanProgressView() override;

    // Sets the side and builds the ring path, both ring layers, the marker and the pulse
    // timer; called once, before the other operations.
    void setSquareWidth(double width);
    void setProgressWidth(double width);
    void setTrackColor(const platform::ui::Color& color);
    void setProgressColor(const platform::ui::Color& color);
    // Animates ring and marker from the stored value to the new one; stores the new value.
    void setProgress(double progress);
    void setDotImageName(const std::string& name);
    void setIsShowDotImage(bool show);
    void setIsDotScaling(bool scaling);
    // YES removes the marker's animations and detaches its path animation.
    void setIsCloseAnimation(bool close);

    double width() const { return width_; }
    double height() const { return height_; }
    double progress() const { return progress_; }
    double progressWidth() const { return progressWidth_; }
    const std::string& dotImageName() const { return dotImageName_; }
    bool isShowDotImage() const { return isShowDotImage_; }
    bool isDotScaling() const { return isDotScaling_; }
    bool isCloseAnimation() const { return isCloseAnimation_; }
    const platform::ui::BezierPath& progressPath() const { return progressPath_; }
    std::shared_ptr<platform::ui::ShapeLayer> trackLayer() const { return trackLayer_; }
    std::shared_ptr<platform::ui::ShapeLayer> progressLayer() const { return progressLayer_; }
    std::shared_ptr<platform::ui::ImageView> lightImageView() const { return lightImageView_; }
    std::shared_ptr<platform::ui::KeyframeAnimation> keyframeAnimation() const {
        return keyframeAnimation_;
    }
    QVCountTimeTimer* timer() const { return timer_.get(); }

    // The marker's centre at a fraction of the ring.
    platform::ui::Point markerCenterForProgress(double progress) const;

    void drawArcProgressView();
    void setBazierPath();
    void drawStrokeLayer();
    void drawProgressLayer();
    void configImageView();
    void makeTimer();
    void addAnimationWithProgress(double progress);
    // The marker's path animation to the new value, and the ring's redraw.
    void createAnimation(double progress);
    void circleAnimation(double progress);
    void startAnimation();
    void animationDidStop(platform::ui::Animation& anim, bool finished) override;

  private:
    double width_ = 0;
    double height_ = 0;
    double progress_ = 0;
    double progressWidth_ = 0;
    double movingTo_ = 0;
    double moveDuration_ = 0;
    platform::ui::BezierPath progressPath_;
    std::shared_ptr<platform::ui::ShapeLayer> trackLayer_;
    std::shared_ptr<platform::ui::ShapeLayer> progressLayer_;
    platform::ui::Color trackColor_ = platform::ui::Color::clear();
    std::shared_ptr<platform::ui::ImageView> lightImageView_;
    std::string dotImageName_;
    bool isShowDotImage_ = false;
    bool isDotScaling_ = false;
    bool isCloseAnimation_ = false;
    std::unique_ptr<QVCountTimeTimer> timer_;
    std::shared_ptr<platform::ui::KeyframeAnimation> keyframeAnimation_;
};
