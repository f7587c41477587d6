/*
 * Draws a 200-degree gauge: a track, a gradient arc over it for the current rate, and a dot that
 * travels with the arc's tip. init builds the track and the mask shape, and createCircle sets up
 * the arc and starts two animations of equal length. animationDidStart and animationDidStop then
 * report to the event block, and the stop fixes the final state. init must come before
 * createCircle, which relies on the layers it makes.
 */
#include "QVSevenDaysPlan/View/DetailBuyView/QVSevenDayDetailCircleView.h"

#include <cmath>
#include <numbers>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr double kCircleSweep = 200.0 * std::numbers::pi / 180.0;
// The track runs from 170 to 370 degrees, that is from just below the centre line on the left,
// over the top, to the same height on the right, as y grows downwards.
constexpr double kCircleTrackStart = 170.0 * std::numbers::pi / 180.0;
constexpr const char* kCircleStrokeKey = "checkAnimation";
constexpr const char* kCircleDotKey = "moveTheCircleOne";

}  // namespace

QVSevenDayDetailCircleView::QVSevenDayDetailCircleView(const Rect& frame) : View(frame) {}

void QVSevenDayDetailCircleView::init() {
    setBackgroundColor(Color::clear());
    trackLayer_ = std::make_shared<ShapeLayer>();
    trackLayer_->fillColor = Color::clear();
    trackLayer_->strokeColor = QVColor::colorWithValue(0xFFE5D8BE);
    trackLayer_->lineWidth = 4;
    trackLayer_->lineCap = "round";
    trackLayer_->lineJoin = "round";
    layer().addSublayer(trackLayer_);
    // Not added to the view's layer: createCircle uses it as the mask of customLayer_, so its
    // stroke decides where the gradient shows.
    progressLayer_ = std::make_shared<ShapeLayer>();
    progressLayer_->fillColor = Color::clear();
    progressLayer_->strokeColor = QVColor::colorWithValue(0xFFDCBE7B);
    progressLayer_->lineWidth = 4;
    progressLayer_->lineCap = "round";
    layoutSubviews();
}

void QVSevenDayDetailCircleView::layoutSubviews() {
    const Point c{bounds().size.width / 2, bounds().size.height / 2};
    trackLayer_->setFrame(bounds());
    trackLayer_->path =
        BezierPath::arc(c, circleRadius, kCircleTrackStart, kCircleTrackStart + kCircleSweep, true);
    progressLayer_->setFrame(bounds());
}

Point QVSevenDayDetailCircleView::pointAtAngle(double angle) const {
    const Point c{bounds().size.width / 2, bounds().size.height / 2};
    return {c.x + circleRadius * std::cos(angle), c.y + circleRadius * std::sin(angle)};
}

std::shared_ptr<GradientLayer> QVSevenDayDetailCircleView::gradientLayer() {
    if (!gradientLayer_) {
        gradientLayer_ = std::make_shared<GradientLayer>();
        gradientLayer_->startPoint = {0, 0};
        gradientLayer_->endPoint = {1, 0};
        gradientLayer_->colors = {QVColor::colorWithValue(0xFFE6CF9E),
                                  QVColor::colorWithValue(0xFFDBAA3E)};
        gradientLayer_->locations = {0, 1};
    }
    return gradientLayer_;
}

std::shared_ptr<Layer> QVSevenDayDetailCircleView::customLayer() {
    if (!customLayer_) customLayer_ = std::make_shared<Layer>();
    return customLayer_;
}

std::shared_ptr<ImageView> QVSevenDayDetailCircleView::circleView() {
    if (!circleView_) {
        circleView_ = View::make<ImageView>(Rect{0, 0, 15, 15});
        circleView_->setImage(platform::media::Image::named("sevendayplan_progressdot"));
        circleView_->layer().setCornerRadius(5);
        // A gold dot where the resources have no picture of one.
        if (!circleView_->image()) {
            circleView_->setBackgroundColor(QVColor::colorWithValue(0xFFDBAA3E));
            // Half of the 15-point side, which turns the square into a full circle.
            circleView_->layer().setCornerRadius(7.5);
        }
    }
    return circleView_;
}

void QVSevenDayDetailCircleView::createCircle(float startAngle, float rate) {
    const Point start = pointAtAngle(kCircleTrackStart);
    // A rate of 0 leaves the dot at the start with no arc. Taking customLayer_ off here makes the
    // next non-zero rate attach it again below.
    if (rate == 0) {
        rate_ = 0;
        circleView()->setCenter(start);
        circleView_->layer().removeAllAnimations();
        progressLayer_->removeAllAnimations();
        if (customLayer_) customLayer_->removeFromSuperlayer();
        addSubview(circleView_);
        return;
    }
    // Repeating the current rate does not replay the sweep. A float widens to double exactly, so
    // an equal rate compares equal.
    if (static_cast<double>(rate) == rate_) return;
    rate_ = rate;
    circleView()->setCenter(start);
    // A rate of 0.5 takes 1 second and ends 100 degrees past startAngle, which is in radians.
    const double duration = 2.0 * rate;
    const double end = startAngle + kCircleSweep * rate;

    auto stroke = BasicAnimation::animationWithKeyPath("strokeStart");
    stroke->setFromValue(1.0);
    stroke->setToValue(0.0);
    stroke->setDuration(duration);
    stroke->setFillMode(FillMode::Forwards);
    stroke->setRemovedOnCompletion(false);

    auto dot = KeyframeAnimation::animationWithKeyPath("position");
    dot->setCalculationMode(kAnimationPaced);
    dot->setFillMode(FillMode::Forwards);
    dot->setRemovedOnCompletion(false);
    dot->setDuration(duration);
    const Point c{bounds().size.width / 2, bounds().size.height / 2};
    dot->setPath(BezierPath::arc(c, circleRadius, startAngle, end, true));

    // Drawn backwards so that the shrinking stroke start reveals it from the start point.
    BezierPath progress = BezierPath::arc(c, circleRadius, end, startAngle, false);
    const Rect box = progress.boundingBox();
    // The left, top and right sides gain 3 points, more than half the line width of 4, and the
    // bottom gains 27, so the stroke's edge still has gradient behind it.
    gradientLayer()->setFrame(
        {{box.origin.x - 3, box.origin.y - 3}, {box.size.width + 6, box.size.height + 30}});
    if (!customLayer()->superlayer()) {
        customLayer_->setFrame(bounds());
        customLayer_->setMask(progressLayer_);
        if (gradientLayer_->superlayer() != customLayer_) customLayer_->addSublayer(gradientLayer_);
        layer().addSublayer(customLayer_);
    }
    addSubview(circleView_);
    progressLayer_->path = progress;
    // The layer's own value is already the final one, so the arc stays whole once animationDidStop
    // removes the animation.
    progressLayer_->strokeStart = 0;
    // shared_from_this requires that a shared_ptr already owns this view.
    auto self = std::static_pointer_cast<QVSevenDayDetailCircleView>(shared_from_this());
    stroke->setDelegate(self);
    dot->setDelegate(self);
    progressLayer_->addAnimation(stroke, kCircleStrokeKey);
    circleView_->layer().addAnimation(dot, kCircleDotKey);
    // Where the dot rests once the sweep ends.
    dotEnd_ = pointAtAngle(end);
}

void QVSevenDayDetailCircleView::animationDidStart(Animation&) {
    if (gestureRecognizerEventBlock_) gestureRecognizerEventBlock_(false);
}

// Both animations have this view as delegate, so the block may be called more than once per sweep.
void QVSevenDayDetailCircleView::animationDidStop(Animation&, bool) {
    if (circleView_) {
        // The centre must move to the end before the animations go, or the dot would fall back to
        // the start point set in createCircle.
        circleView_->setCenter(dotEnd_);
        circleView_->layer().removeAllAnimations();
    }
    progressLayer_->removeAllAnimations();
    if (gestureRecognizerEventBlock_) gestureRecognizerEventBlock_(true);
}
