/*
 * Turns a progress fraction into motion, as a bar with a counting bubble and as a ring with a
 * travelling marker. For the bar, setProgressValue puts the target width into progressViewRect_,
 * then a view animation grows the bar while a separate repeating timer counts the bubble's text.
 * The ring needs setSquareWidth first, as that makes the path, layers, marker and timer the
 * setters work on. After that, setProgress starts a marker move and a stroke animation of equal
 * length, and animationDidStop settles the marker.
 */
#include "QVDreamPlan/View/QVDreamPlanProgressViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"

namespace {

using platform::ui::Color;
using platform::ui::Point;
using platform::ui::Rect;

// Takes percentage points, not a fraction: 47.6 gives "48%", as %.0f rounds to a whole number and
// %% prints one sign.
std::string dreamProgressPercentText(double percent) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f%%", percent);
    return buffer;
}

// NaN is turned into 0 first, because comparisons with NaN are false and clamp would let it
// through into widths and angles.
double dreamProgressClamp01(double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); }

}  // namespace

// ---- List bar

void QVDreamPlanListProgressView::init() {
    platform::ui::View::init();
    configUI();
}

QVDreamPlanListProgressView::~QVDreamPlanListProgressView() {
    if (timer_) timer_->invalidate();
}

void QVDreamPlanListProgressView::configUI() {
    setBackgroundColor(Color::clear());
    flickerNumber_ = 0;
    // Must be set before handleTipsViewEvent, which gives the new bar this colour.
    trackTintColor_ = QVColor::colorWithValue(0xFFC8A556);
    handleTipsViewEvent();
}

// Can run again: the subviews are made once, while the bubble's size (36 by 22 without the image)
// and the full width are measured anew. The full width comes from the screen, not from this view's
// bounds, so 100% reaches the view's end only if the host lays it out to that width.
void QVDreamPlanListProgressView::handleTipsViewEvent() {
    auto bubble = platform::media::Image::named(KQVDreamPlanListTipsImageName);
    tipsViewWidth_ = bubble ? bubble->size().width : 36;
    tipsViewHeight_ = bubble ? bubble->size().height : 22;
    totalWidth_ = QVDeviceInfo::screenWidth() - 22;
    if (!progressView_) {
        progressView_ = platform::ui::View::make<platform::ui::View>(progressViewRect_);
        progressView_->setBackgroundColor(trackTintColor_);
        addSubview(progressView_);
    }
    if (!tipsView_) {
        tipsView_ = platform::ui::View::make<platform::ui::View>();
        tipsView_->setBackgroundColor(Color::clear());
        backgroundImageView_ = platform::ui::View::make<platform::ui::ImageView>();
        backgroundImageView_->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
        backgroundImageView_->setImage(bubble);
        tipsView_->addSubview(backgroundImageView_);
        tipsLabel_ = platform::ui::View::make<platform::ui::Label>();
        tipsLabel_->setFont(QVFont::fontSize(10));
        tipsLabel_->setTextColor(QVColor::colorWithValue(0xFF2E0B08));
        tipsLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
        tipsLabel_->setText("0%");
        tipsView_->addSubview(tipsLabel_);
        addSubview(tipsView_);
    }
    setTipsViewFrame();
}

void QVDreamPlanListProgressView::setProgressHeight(double height) {
    progressHeight_ = height;
    // The height goes into the stored rect as well, because later progress changes set the bar's
    // frame from that rect and would undo a change made to the frame alone.
    progressViewRect_.size.height = height;
    progressView_->setFrame(progressViewRect_);
    setTipsViewFrame();
}

void QVDreamPlanListProgressView::setTrackTintColor(const Color& color) {
    trackTintColor_ = color;
    progressView_->setBackgroundColor(color);
}

void QVDreamPlanListProgressView::setProgressTintColor(const Color& color) {
    progressTintColor_ = color;
    setBackgroundColor(color);
}

// Reads the bar's present frame, so the bar must be resized before this call. The bubble is
// centred on the bar's end and kept within the full width: with a width of 300 and a bubble of 36,
// a bar of 100 gives x = 82, a bar of 10 gives 0 instead of -8, and a bar of 290 gives 264.
void QVDreamPlanListProgressView::setTipsViewFrame() {
    const Rect bar = progressView_->frame();
    double x = bar.origin.x + bar.size.width - tipsViewWidth_ / 2;
    if (x < 0) x = 0;
    if (totalWidth_ - bar.size.width <= tipsViewWidth_ / 2) x = totalWidth_ - tipsViewWidth_;
    // The negative y puts the bubble above this view with a gap of 5, so clipping this view to its
    // bounds would hide it.
    tipsView_->setFrame(Rect{x, -tipsViewHeight_ - 5, tipsViewWidth_, tipsViewHeight_});
    tipsLabel_->setFrame(Rect{0, 0, tipsViewWidth_, tipsViewHeight_});
    backgroundImageView_->setFrame(Rect{0, 2, tipsViewWidth_, tipsViewHeight_});
}

// The argument sets only the text; the bar takes its width from progressViewRect_, which the
// caller must have updated first.
void QVDreamPlanListProgressView::handleNoAnimationEvent(double progress) {
    tipsLabel_->setText(dreamProgressPercentText(100 * progress));
    progressView_->setFrame(progressViewRect_);
    setTipsViewFrame();
}

void QVDreamPlanListProgressView::setProgressValue(double beginProgress, double endProgress,
                                                   bool animation) {
    const double b = dreamProgressClamp01(beginProgress);
    const double e = dreamProgressClamp01(endProgress);
    tipsLabel_->setText("0%");
    progressViewRect_.size.width = std::min(b * totalWidth_, totalWidth_);
    handleNoAnimationEvent(b);
    // The target width is stored only after the bar was placed at the begin width, so the
    // animation below has a start to grow from.
    progressViewRect_.size.width = std::min(e * totalWidth_, totalWidth_);
    if (!animation) {
        handleNoAnimationEvent(e);
        return;
    }
    const double duration = kFullBarDuration * (e - b);
    handlePercentAnimationBeginPercent(b, e, duration, true);
    // When the end is not past the begin, the duration is zero or negative and the bar jumps to
    // its new width; the count started above then shows the end value on its first tick.
    if (duration <= 0) {
        progressView_->setFrame(progressViewRect_);
        setTipsViewFrame();
        return;
    }
    auto self = std::static_pointer_cast<QVDreamPlanListProgressView>(shared_from_this());
    platform::ui::View::animateWithDuration(
        duration, 0, platform::ui::ViewAnimationOptionCurveLinear, [self] {
            self->progressView_->setFrame(self->progressViewRect_);
            self->setTipsViewFrame();
        });
}

void QVDreamPlanListProgressView::resetProgressValue() { setProgressValue(0, 0, false); }

void QVDreamPlanListProgressView::handlePercentAnimationBeginPercent(double begin, double end,
                                                                     double duration,
                                                                     bool animation) {
    // Stops a count that is still running, or two timers would write to the same label.
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    flickerNumber_ = 0;
    begin = std::max(begin, 0.0);
    end = std::min(end, 1.0);
    duration = std::fabs(duration);
    // The floor keeps the division below away from zero. It lengthens the count only: from 0.5 to
    // 0.55 the bar still takes 0.1 s, the count 0.3 s.
    if (duration < 0.3) duration = 0.3;
    flickerNumber_ = 100 * begin;
    beginProgessValue_ = 100 * begin;
    endProgessValue_ = 100 * end;
    // Percentage points added on each tick. From 0 to 0.5 over 1 s this is 50 * 0.05 / 1 = 2.5,
    // which reaches 50 after 20 ticks. A falling range gives 0, so the count ends on its first
    // tick.
    rangeNumber_ = (end - begin) * 100 * kCountInterval / duration;
    if (rangeNumber_ < 0) rangeNumber_ = 0;
    if (!animation) return;
    // The timer keeps the view alive until it stops, as the count's owner expects.
    auto self = std::static_pointer_cast<QVDreamPlanListProgressView>(shared_from_this());
    timer_ = platform::Timer::scheduledTimer(kCountInterval, true, [self](platform::Timer&) {
        self->handlePercentLabelAnimationEvent();
    });
}

// Shows the value before adding the step, so the first tick shows the begin percentage. A step
// past the end does no harm, as resetTimer writes the exact end value.
void QVDreamPlanListProgressView::handlePercentLabelAnimationEvent() {
    tipsLabel_->setText(dreamProgressPercentText(flickerNumber_));
    flickerNumber_ += rangeNumber_;
    if (flickerNumber_ >= endProgessValue_) resetTimer();
}

void QVDreamPlanListProgressView::resetTimer() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    tipsLabel_->setText(dreamProgressPercentText(endProgessValue_));
}

// ---- Ring

void QVDreamPlanProgressView::init() {
    platform::ui::View::init();
    setBackgroundColor(Color::clear());
}

QVDreamPlanProgressView::~QVDreamPlanProgressView() {
    if (timer_) timer_->setIsOpen(false);
}

void QVDreamPlanProgressView::setSquareWidth(double width) {
    width_ = width;
    height_ = width;
    drawArcProgressView();
}

// The path comes first because both layers take a copy or reference of it, and the track layer is
// added before the progress layer so that the progress is drawn over it.
void QVDreamPlanProgressView::drawArcProgressView() {
    setBazierPath();
    drawStrokeLayer();
    drawProgressLayer();
    configImageView();
    makeTimer();
}

// Starts at the top (-pi/2) and runs clockwise for one full turn, so a strokeEnd of 0.25 stops at
// the right-hand side. The radius is half the side, so half of the line's width falls outside the
// square.
void QVDreamPlanProgressView::setBazierPath() {
    const double pi = std::numbers::pi;
    progressPath_ = platform::ui::BezierPath::arc(Point{width_ / 2, height_ / 2}, width_ / 2,
                                                  -pi / 2, 3 * pi / 2, true);
}

void QVDreamPlanProgressView::drawStrokeLayer() {
    if (!trackLayer_) {
        trackLayer_ = std::make_shared<platform::ui::ShapeLayer>();
        layer().addSublayer(trackLayer_);
    }
    trackLayer_->setFrame(Rect{0, 0, width_, height_});
    trackLayer_->fillColor = Color::clear();
    trackLayer_->strokeColor = trackColor_;
    trackLayer_->lineWidth = progressWidth_;
    trackLayer_->path = progressPath_;
}

void QVDreamPlanProgressView::drawProgressLayer() {
    if (!progressLayer_) {
        progressLayer_ = std::make_shared<platform::ui::ShapeLayer>();
        // Set only on creation, so drawing again keeps a colour given through setProgressColor.
        progressLayer_->strokeColor = Color::rgba(0.6, 0.4, 0.2);  // the platform's brown
        layer().addSublayer(progressLayer_);
    }
    progressLayer_->setFrame(Rect{0, 0, width_, height_});
    progressLayer_->fillColor = Color::clear();
    progressLayer_->lineWidth = progressWidth_;
    progressLayer_->path = progressPath_;
    progressLayer_->strokeEnd = 0;
}

void QVDreamPlanProgressView::configImageView() {
    if (!lightImageView_) {
        lightImageView_ = platform::ui::View::make<platform::ui::ImageView>();
        addSubview(lightImageView_);
    }
    auto image = platform::media::Image::named(KQVDreamPlanLightGoldImageName);
    lightImageView_->setImage(image);
    const double w = image ? image->size().width : 14;
    const double h = image ? image->size().height : 14;
    lightImageView_->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    lightImageView_->setHidden(true);
    lightImageView_->setFrame(Rect{0, 0, w, h});
    lightImageView_->setCenter(markerCenterForProgress(0));
}

void QVDreamPlanProgressView::makeTimer() {
    if (timer_) return;
    timer_ = std::make_unique<QVCountTimeTimer>();
    timer_->setTimeInterval(1.0);
    // A weak reference, because the view owns the timer: a strong one would form a cycle and the
    // destructor, which closes the timer, would not run.
    std::weak_ptr<platform::ui::View> weak = weak_from_this();
    timer_->setCountTimeCallBackBlock([weak](QVCountTimeTimer&, double) {
        if (auto self = std::static_pointer_cast<QVDreamPlanProgressView>(weak.lock()))
            self->startAnimation();
    });
}

// Uses the same start and direction as the ring's path: for a width of 100, progress 0 lies at
// about (50, 0) and 0.25 at (100, 50).
Point QVDreamPlanProgressView::markerCenterForProgress(double progress) const {
    // Single precision, as the marker's resting place has always been computed.
    const float angle = static_cast<float>(2 * std::numbers::pi * progress - std::numbers::pi / 2);
    const float r = static_cast<float>(width_ / 2);
    return Point{width_ / 2 + r * std::cos(angle), height_ / 2 + r * std::sin(angle)};
}

void QVDreamPlanProgressView::setProgressWidth(double width) {
    progressWidth_ = width;
    if (trackLayer_) trackLayer_->lineWidth = width;
    if (progressLayer_) progressLayer_->lineWidth = width;
}

void QVDreamPlanProgressView::setTrackColor(const Color& color) {
    trackColor_ = color;
    if (trackLayer_) trackLayer_->strokeColor = color;
}

void QVDreamPlanProgressView::setProgressColor(const Color& color) {
    if (progressLayer_) progressLayer_->strokeColor = color;
}

void QVDreamPlanProgressView::setProgress(double progress) {
    // Must run before progress_ is overwritten, since the old value is the start of the marker's
    // move and part of its duration.
    addAnimationWithProgress(progress);
    progress_ = progress;
}

void QVDreamPlanProgressView::addAnimationWithProgress(double x) {
    if (!progressLayer_ || !lightImageView_) return;
    const double p = dreamProgressClamp01(progress_);
    // Both animations share this time: 0.2 to 0.5 takes 1.5 s, while 0.5 to 0.52 would take 0.1 s
    // and is raised to 0.3 s.
    moveDuration_ = std::max(std::fabs(kFullTurnDuration * (x - p)), kShortestMove);
    movingTo_ = x;
    createAnimation(x);
    circleAnimation(x);
}

void QVDreamPlanProgressView::createAnimation(double x) {
    const double p = dreamProgressClamp01(progress_);
    const double pi = std::numbers::pi;
    // The marker travels clockwise along the ring from the old angle to the new one.
    const double startAngle = 2 * pi * p - pi / 2;
    double endAngle = 2 * pi * x - pi / 2;
    // Keeps the move clockwise when the value falls: from 0.75 to 0.25 the angles are pi and 0, so
    // the end becomes 2 * pi and the marker passes over the top.
    if (endAngle < startAngle) endAngle += 2 * pi;
    auto move = platform::ui::KeyframeAnimation::animationWithKeyPath("position");
    move->setPath(platform::ui::BezierPath::arc(Point{width_ / 2, height_ / 2}, width_ / 2,
                                                startAngle, endAngle, true));
    move->setCalculationMode(platform::ui::kAnimationPaced);
    move->setDuration(moveDuration_);
    move->setRepeatCount(1);
    // Together with the next line this holds the marker at the path's end; otherwise it would jump
    // back to its layer's own position.
    move->setFillMode(platform::ui::FillMode::Forwards);
    move->setRemovedOnCompletion(false);
    move->setDelegate(std::dynamic_pointer_cast<platform::ui::AnimationDelegate>(
        std::static_pointer_cast<QVDreamPlanProgressView>(shared_from_this())));
    // Detaches the old move before it is replaced under the same key, or its stop could reach
    // animationDidStop, which would place the marker at the new target early. The layer is asked
    // too, in case it holds another object than keyframeAnimation_.
    if (keyframeAnimation_) keyframeAnimation_->setDelegate(nullptr);
    if (auto running = lightImageView_->layer().animationForKey(kMoveMarkerKey))
        running->setDelegate(nullptr);
    keyframeAnimation_ = move;
    lightImageView_->layer().addAnimation(move, kMoveMarkerKey);
}

void QVDreamPlanProgressView::circleAnimation(double x) {
    // The ring redraws from 0 to the new value over the marker's time.
    auto stroke = platform::ui::BasicAnimation::animationWithKeyPath("strokeEnd");
    stroke->setFromValue(0.0);
    stroke->setToValue(x);
    stroke->setDuration(moveDuration_);
    // The layer's own value is set to the target, so the ring stays there once the animation is
    // gone.
    progressLayer_->strokeEnd = x;
    progressLayer_->strokeStart = 0;
    progressLayer_->addAnimation(stroke, "strokeEnd");
}

// By the time a move ends, progress_ holds the new value, so a full ring hides the marker and
// stops its pulse.
void QVDreamPlanProgressView::animationDidStop(platform::ui::Animation&, bool) {
    if (!lightImageView_) return;
    lightImageView_->setCenter(markerCenterForProgress(movingTo_));
    if (progress_ == 1) {
        lightImageView_->setHidden(true);
        setIsDotScaling(false);
    }
}

void QVDreamPlanProgressView::setDotImageName(const std::string& name) {
    dotImageName_ = name;
    if (lightImageView_) lightImageView_->setImage(platform::media::Image::named(name));
}

void QVDreamPlanProgressView::setIsShowDotImage(bool show) {
    isShowDotImage_ = show;
    if (lightImageView_) lightImageView_->setHidden(!show);
}

// Call after setSquareWidth: without a timer only the flag is stored.
void QVDreamPlanProgressView::setIsDotScaling(bool scaling) {
    isDotScaling_ = scaling;
    if (timer_) timer_->setIsOpen(scaling);
}

void QVDreamPlanProgressView::setIsCloseAnimation(bool close) {
    // Only a change from false to true acts, so repeated calls leave later animations alone.
    const bool changedToYes = close && !isCloseAnimation_;
    isCloseAnimation_ = close;
    if (!changedToYes || !lightImageView_) return;
    if (keyframeAnimation_) keyframeAnimation_->setDelegate(nullptr);
    if (auto running = lightImageView_->layer().animationForKey(kMoveMarkerKey))
        running->setDelegate(nullptr);
    lightImageView_->layer().removeAllAnimations();
    keyframeAnimation_.reset();
}

// One pulse for each timer tick: half a second up to full size, then half a second down to 0.9,
// which together fill the one-second interval.
void QVDreamPlanProgressView::startAnimation() {
    if (!isDotScaling_ || !lightImageView_) return;
    auto marker = lightImageView_;
    platform::ui::View::animateWithDuration(
        0.5, [marker] { marker->setTransform(platform::ui::AffineTransform::scale(1.0, 1.0)); },
        [marker](bool) {
            platform::ui::View::animateWithDuration(0.5, [marker] {
                marker->setTransform(platform::ui::AffineTransform::scale(0.9, 0.9));
            });
        });
}
