/*
 * Draws a spinner as one stroked circle layer whose strokeStart and strokeEnd are animated while
 * the layer itself rotates. init creates the picture and the layer, and must run before the
 * setters, start, stop or progressAnimating, which dereference them. Starting attaches cached
 * animations to the layer under two keys; stopping detaches them, and the layer falls back to its
 * own values, an empty arc.
 */
#include "QVBaseUI/QVProgressView.h"

#include <cmath>
#include <limits>

using namespace platform::ui;

QVProgressView::QVProgressView() : View(Rect{0, 0, 54, 54}) {}

QVProgressView::QVProgressView(const Rect& frame) : View(frame) {}

void QVProgressView::init() {
    View::init();
    const Size s = frame().size;
    centerImageView_ = View::make<ImageView>(Rect{0, 0, 53, 53});
    centerImageView_->setCenter(Point{s.width / 2, s.height / 2});
    addSubview(centerImageView_);

    progressLayer_ = std::make_shared<ShapeLayer>();
    // Subtracting half of 54 centres the layer: in a 100 by 80 view its origin is (23, 13). The
    // radius of 26 plus half the 2-point line reaches 27, just touching the layer's edge.
    progressLayer_->setFrame(Rect{s.width / 2 - 27, s.height / 2 - 27, 54, 54});
    progressLayer_->path = BezierPath::arc(Point{27, 27}, 26, 0, 2 * M_PI, true);
    progressLayer_->fillColor = Color::clear();
    progressLayer_->lineWidth = 2;
    progressLayer_->strokeColor = strokeColor_;
    progressLayer_->lineCap = "round";
    progressLayer_->strokeStart = 0;
    progressLayer_->strokeEnd = 0;
    layer().addSublayer(progressLayer_);
}

void QVProgressView::setStrokeColor(const Color& color) {
    strokeColor_ = color;
    progressLayer_->strokeColor = color;
}

void QVProgressView::setCenterImage(ImagePtr image) {
    centerImageView_->setImage(std::move(image));
}

void QVProgressView::buildAnimations() {
    // The group is assigned last, so its presence means that the other animations exist too.
    if (animationGroup_) return;
    const float forever = std::numeric_limits<float>::max();
    const auto easeInOut = MediaTimingFunction::functionWithName(kMediaTimingFunctionEaseInEaseOut);

    rotateAnimation_ = BasicAnimation::animationWithKeyPath("transform.rotation.z");
    rotateAnimation_->setFromValue(0.0);
    // A full turn ends at the angle it began with, so the repeats join without a jump.
    rotateAnimation_->setToValue(2 * M_PI);
    rotateAnimation_->setDuration(1);
    rotateAnimation_->setRepeatCount(forever);
    rotateAnimation_->setTimingFunction(easeInOut);

    strokeAnimatinEnd_ = BasicAnimation::animationWithKeyPath("strokeEnd");
    strokeAnimatinEnd_->setFromValue(0.0);
    strokeAnimatinEnd_->setToValue(0.95);
    // The head spends the whole 2-second cycle on its way to 0.95; half-way through it is at 0.475
    // while the tail is still at 0.
    strokeAnimatinEnd_->setDuration(2);
    strokeAnimatinEnd_->setRepeatCount(forever);
    strokeAnimatinEnd_->setTimingFunction(easeInOut);
    strokeAnimatinEnd_->setFillMode(FillMode::Forwards);
    strokeAnimatinEnd_->setRemovedOnCompletion(false);

    strokeAnimatinStart_ = BasicAnimation::animationWithKeyPath("strokeStart");
    strokeAnimatinStart_->setFromValue(0.0);
    strokeAnimatinStart_->setToValue(0.95);
    strokeAnimatinStart_->setDuration(1);
    // Counted in the group's own time: the tail waits one second, then covers in one second what
    // the head does in two, so both reach 0.95 as the cycle ends.
    strokeAnimatinStart_->setBeginTime(1);
    strokeAnimatinStart_->setRepeatCount(forever);
    strokeAnimatinStart_->setTimingFunction(easeInOut);
    strokeAnimatinStart_->setFillMode(FillMode::Forwards);
    strokeAnimatinStart_->setRemovedOnCompletion(false);

    animationGroup_ = AnimationGroup::animation();
    animationGroup_->setAnimations({strokeAnimatinStart_, strokeAnimatinEnd_});
    // The group cuts its children off at 2 seconds, so it is the group's own repeat that restarts
    // head and tail together.
    animationGroup_->setDuration(2);
    animationGroup_->setRepeatCount(forever);
    animationGroup_->setTimingFunction(easeInOut);
}

void QVProgressView::startProgressAnimating() {
    buildAnimations();
    progressLayer_->addAnimation(animationGroup_, kGroupKey);
    progressLayer_->addAnimation(rotateAnimation_, kRotateKey);
}

void QVProgressView::stopProgressAnimating() { progressLayer_->removeAllAnimations(); }

// Asks the layer rather than a flag, so animations the layer has lost in any way count as stopped.
bool QVProgressView::progressAnimating() const {
    return progressLayer_->animationForKey(kGroupKey) &&
           progressLayer_->animationForKey(kRotateKey);
}
