/*
 * Draws the tick and the circle as two shape layers and reveals each by animating how much of its
 * path is stroked. init builds the tick at once, so its colour and width arrive later through the
 * setters. A circle is built on request and takes the stored colour and width at that moment. The
 * setters store their value and pass it on to whichever layers exist.
 */
#include "QVBaseUI/QVCheckMarkView/QVMarkAnimationView.h"

#include <cmath>
#include <numbers>

using namespace platform::ui;

QVMarkAnimationView::QVMarkAnimationView() = default;

// Pass the final size here: init draws the tick from the bounds it finds.
QVMarkAnimationView::QVMarkAnimationView(const Rect& frame) : View(frame) {}

void QVMarkAnimationView::init() {
    View::init();
    drawMarkView();
}

void QVMarkAnimationView::drawMarkView() {
    drawMarkLayer();
    addMarkAnimation();
}

// The points are fractions of the bounds. In a 40 × 40 view the tick runs from about (10.8, 21.7)
// down to (16.7, 27.5) and up to (30, 14.2).
BezierPath QVMarkAnimationView::drawMarkPath() const {
    Rect b = bounds();
    double x0 = b.x(), y0 = b.y(), w = b.width(), h = b.height();
    BezierPath path;
    path.moveTo({x0 + 0.27083 * w, y0 + 0.54167 * h});
    path.lineTo({x0 + 0.41667 * w, y0 + 0.6875 * h});
    path.lineTo({x0 + 0.75 * w, y0 + 0.35417 * h});
    return path;
}

void QVMarkAnimationView::drawMarkLayer() {
    markLayer_ = std::make_shared<ShapeLayer>();
    markLayer_->path = drawMarkPath();
    markLayer_->fillColor = Color::clear();
    markLayer_->lineCap = "square";
    markLayer_->setFrame(bounds());
    layer().addSublayer(markLayer_);
}

void QVMarkAnimationView::drawCircleLayer() {
    Rect b = bounds();
    circleLayer_ = std::make_shared<ShapeLayer>();
    // Starts and ends at the left, drawn clockwise.
    circleLayer_->path = BezierPath::arc({b.width() / 2, b.height() / 2}, b.width() / 2,
                                         -std::numbers::pi, std::numbers::pi, true);
    circleLayer_->fillColor = Color::clear();
    circleLayer_->setFrame(b);
    circleLayer_->lineWidth = circleLineWidth_;
    circleLayer_->strokeColor = markColor_;
    layer().addSublayer(circleLayer_);
}

// strokeEnd is the fraction of the path that is drawn, so the line grows from the path's first
// point to its last.
std::shared_ptr<BasicAnimation> QVMarkAnimationView::getBasicAnimation() const {
    auto animation = BasicAnimation::animationWithKeyPath("strokeEnd");
    animation->setFromValue(0.0);
    animation->setToValue(1.0);
    animation->setDuration(kStrokeDuration);
    return animation;
}

void QVMarkAnimationView::addMarkAnimation() {
    if (markLayer_) markLayer_->addAnimation(getBasicAnimation(), kMarkAnimationKey);
}

void QVMarkAnimationView::addCircleAnimation() {
    if (circleLayer_) circleLayer_->addAnimation(getBasicAnimation(), kCircleAnimationKey);
}

void QVMarkAnimationView::setMarkColor(const Color& color) {
    markColor_ = color;
    if (markLayer_) markLayer_->strokeColor = color;
    if (circleLayer_) circleLayer_->strokeColor = color;
}

void QVMarkAnimationView::setMarkLineWidth(double width) {
    markLineWidth_ = width;
    if (markLayer_) markLayer_->lineWidth = width;
}

void QVMarkAnimationView::setCircleLineWidth(double width) {
    circleLineWidth_ = width;
    if (circleLayer_) circleLayer_->lineWidth = width;
}

void QVMarkAnimationView::setShowBorderCircle(bool show) {
    showBorderCircle_ = show;
    if (!show) return;
    // The layer has to exist first, since addCircleAnimation does nothing without one.
    drawCircleLayer();
    addCircleAnimation();
}
