/*
 * Builds two identical circle layers that grow and fade without end, half a period apart, inside
 * one container layer. Each start discards the old container and builds a new one from the view's
 * current bounds, so a change of size shows only after the next start.
 */
#include "QVBaseUI/QVRadarView/QVRadarView.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"

using namespace platform::ui;

void QVRadarView::init() {
    View::init();
    auto self = std::static_pointer_cast<QVRadarView>(shared_from_this());
    platform::NotificationCenter::defaultCenter().addObserver<QVRadarView>(
        self, ApplicationDidBecomeActiveNotification,
        [](QVRadarView& view, const platform::Notification&) {
            // Layer animations do not survive the app's stay in the background, so the pulse is
            // built anew here.
            view.handleRararViewStartAnimation(true);
        });
}

void QVRadarView::handleRararViewStartAnimation(bool filled) {
    handleRararViewStopAnimation();
    handleSetupAnimationLayerEvent(filled);
}

void QVRadarView::handleRararViewStopAnimation() {
    // The pointer is kept, so animationLayer() still returns the detached layer after a stop.
    if (animationLayer_) animationLayer_->removeFromSuperlayer();
}

// Goes through the start method in normal use: called alone it replaces animationLayer_ while the
// earlier container stays in the view's layer, out of reach of a later stop.
void QVRadarView::handleSetupAnimationLayerEvent(bool filled) {
    double width = bounds().width(), height = bounds().height();
    animationLayer_ = std::make_shared<Layer>();
    for (int number = 0; number < 2; ++number) {
        auto circle = std::make_shared<Layer>();
        circle->setFrame(Rect(0, 0, width, height));
        circle->setBackgroundColor(Color::clear());
        // Half the height gives a true circle only when the view is square.
        circle->setCornerRadius(height / 2);
        if (filled) {
            circle->setBorderColor(Color::white(1.0, 0.7));
            // A border grows inwards, so at half the height it reaches the centre and fills the
            // disc although the background is clear.
            circle->setBorderWidth(height / 2);
        } else {
            circle->setBorderColor(QVColor::colorWithValue(0xFFC8A556));
            circle->setBorderWidth(1.5);
        }

        auto scale = BasicAnimation::animationWithKeyPath("transform.scale");
        scale->setFromValue(0.2);
        scale->setToValue(1.0);
        scale->setAutoreverses(false);

        auto opacity = KeyframeAnimation::animationWithKeyPath("opacity");
        opacity->setValues({1.0, 0.5, 1.0, 0.0});
        // Opacity is 0 just as the scale reaches 1, so the jump back to 0.2 is not seen.
        opacity->setKeyTimes({0.0, 0.25, 0.5, 1.0});

        // The children span the whole period (a child without a duration of its own would
        // run the default quarter second).
        scale->setDuration(1.5);
        opacity->setDuration(1.5);

        auto group = AnimationGroup::animation();
        group->setAnimations({scale, opacity});
        group->setTimingFunction(MediaTimingFunction::functionWithName(kMediaTimingFunctionLinear));
        group->setFillMode(FillMode::Both);
        group->setDuration(1.5);
        group->setRepeatCount(Animation::kRepeatForever);
        // The first circle begins now and the second 0.75 s later, half of the 1.5 s period. While
        // it waits, FillMode::Both holds it at its first frame, scale 0.2 and opacity 1.
        group->setBeginTime(mediaTime() + number * 0.75);
        circle->addAnimation(group, "pulsing");
        animationLayer_->addSublayer(circle);
    }
    layer().addSublayer(animationLayer_);
}
