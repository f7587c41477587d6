/*
 * Two shape layers share one square frame: a thin ring that stays still and a filled half disc
 * that turns inside it. init() builds both and must run before the loading calls, which use the
 * wave layer directly. No separate flag records loading; the animation's presence on the wave
 * layer is the state.
 */
#include "QVBaseUI/QVWaveLoadingView.h"

#include <cmath>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/ui/Animation.h"

using namespace platform::ui;

QVWaveLoadingView::QVWaveLoadingView() : View(Rect{0, 0, kSide, kSide}) {}

void QVWaveLoadingView::init() {
    View::init();
    const Point c{kSide / 2, kSide / 2};
    ringLayer_ = std::make_shared<ShapeLayer>();
    ringLayer_->setFrame(Rect{0, 0, kSide, kSide});
    // Radius 17 plus half the 1.5 stroke reaches 17.75, just inside the 18-point half side.
    ringLayer_->path = BezierPath::arc(c, kSide / 2 - 1, 0, 2 * M_PI, true);
    ringLayer_->fillColor = Color::clear();
    ringLayer_->strokeColor = QVColor::colorWithValue(0xFFC8A556);
    ringLayer_->lineWidth = 1.5;
    layer().addSublayer(ringLayer_);

    // The lower half of the circle filled, its top edge one gentle wave.
    waveLayer_ = std::make_shared<ShapeLayer>();
    waveLayer_->setFrame(Rect{0, 0, kSide, kSide});
    BezierPath wave;
    const double r = kSide / 2 - 3;
    wave.moveTo(Point{c.x - r, c.y});
    // With r = 15 the edge runs from (3, 18) to (33, 18), pulled up towards y 14 first and down
    // towards y 22 after the centre.
    wave.quadTo(Point{c.x, c.y}, Point{c.x - r / 2, c.y - 4});
    wave.quadTo(Point{c.x + r, c.y}, Point{c.x + r / 2, c.y + 4});
    wave.addArc(c, r, 0, M_PI, true);
    wave.close();
    waveLayer_->path = wave;
    waveLayer_->fillColor = QVColor::colorWithValue(0xFFC8A556).withAlpha(0.8);
    layer().addSublayer(waveLayer_);
}

void QVWaveLoadingView::startLoading() {
    // A repeated start leaves the running roll alone, so the wave does not jump back to angle 0.
    if (isLoading()) return;
    auto roll = BasicAnimation::animationWithKeyPath("transform.rotation.z");
    roll->setFromValue(0.0);
    roll->setToValue(2 * M_PI);
    roll->setDuration(1.2);
    roll->setRepeatCount(Animation::kRepeatForever);
    waveLayer_->addAnimation(roll, kWaveAnimationKey);
}

void QVWaveLoadingView::stopLoading() { waveLayer_->removeAnimationForKey(kWaveAnimationKey); }

bool QVWaveLoadingView::isLoading() const {
    return waveLayer_->animationForKey(kWaveAnimationKey) != nullptr;
}
