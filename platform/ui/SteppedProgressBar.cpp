/*
 * Draws a track, a fill over part of it and a row of dots, with paint() setting every frame and
 * colour. Setters and layout call it without animation, while nextStep and previousStep ask it to
 * animate the fill. Dots change colour at once in either case.
 */
#include "platform/ui/SteppedProgressBar.h"

#include <algorithm>

namespace platform::ui {

namespace {

constexpr double kSteppedBarDot = 8;
constexpr double kSteppedBarLine = 2;

}  // namespace

void SteppedProgressBar::init() {
    setBackgroundColor(Color::clear());
    rebuild();
}

void SteppedProgressBar::setNumberOfSteps(long steps) {
    // At least one step is kept, so the upper bound of the clamps, numberOfSteps_ - 1, cannot be
    // negative.
    numberOfSteps_ = std::max(1L, steps);
    currentStep_ = std::clamp(currentStep_, 0L, numberOfSteps_ - 1);
    rebuild();
}

void SteppedProgressBar::setCurrentStep(long step) {
    currentStep_ = std::clamp(step, 0L, numberOfSteps_ - 1);
    paint(false);
}

void SteppedProgressBar::nextStep() {
    if (currentStep_ + 1 >= numberOfSteps_) return;
    ++currentStep_;
    paint(true);
}

void SteppedProgressBar::previousStep() {
    if (currentStep_ <= 0) return;
    --currentStep_;
    paint(true);
}

void SteppedProgressBar::setActiveColor(const Color& c) {
    activeColor_ = c;
    paint(false);
}

void SteppedProgressBar::setInactiveColor(const Color& c) {
    inactiveColor_ = c;
    paint(false);
}

void SteppedProgressBar::rebuild() {
    for (auto& dot : dots_) dot->removeFromSuperview();
    dots_.clear();
    // The track and fill are made once and reused. They are added before the first dots, and each
    // rebuild adds its dots after them.
    if (!track_) {
        track_ = View::make<View>();
        addSubview(track_);
        fill_ = View::make<View>();
        addSubview(fill_);
    }
    for (long i = 0; i < numberOfSteps_; ++i) {
        auto dot = View::make<View>();
        dot->layer().setCornerRadius(kSteppedBarDot / 2);
        addSubview(dot);
        dots_.push_back(dot);
    }
    setNeedsLayout();
    paint(false);
}

void SteppedProgressBar::layoutSubviews() {
    View::layoutSubviews();
    // Frames depend on bounds, so a new size needs a full repaint, without animation.
    paint(false);
}

void SteppedProgressBar::paint(bool animated) {
    // Nothing can be painted until rebuild() has made the views; colours and steps set earlier are
    // stored and used then.
    if (!track_) return;
    const Rect b = bounds();
    const double midY = b.size.height / 2;
    // The span runs from the first dot's centre to the last one's. A width of 108 with three steps
    // gives 100 and a gap of 50, so at step 1 the fill runs from x = 4 to 54, the middle dot's
    // centre.
    const double span = std::max(0.0, b.size.width - kSteppedBarDot);
    const double gap = numberOfSteps_ > 1 ? span / static_cast<double>(numberOfSteps_ - 1) : 0;
    track_->setFrame(Rect{kSteppedBarDot / 2, midY - kSteppedBarLine / 2, span, kSteppedBarLine});
    track_->setBackgroundColor(inactiveColor_);
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        dots_[i]->setFrame(Rect{gap * static_cast<double>(i), midY - kSteppedBarDot / 2,
                                kSteppedBarDot, kSteppedBarDot});
        dots_[i]->setBackgroundColor(static_cast<long>(i) <= currentStep_ ? activeColor_
                                                                          : inactiveColor_);
    }
    fill_->setBackgroundColor(activeColor_);
    const Rect filled{kSteppedBarDot / 2, midY - kSteppedBarLine / 2,
                      gap * static_cast<double>(currentStep_), kSteppedBarLine};
    if (animated && animationDuration_ > 0) {
        // The block holds its own reference to the fill and a copy of the target frame, so it does
        // not need this object.
        auto fill = fill_;
        View::animateWithDuration(animationDuration_, [fill, filled] { fill->setFrame(filled); });
    } else {
        fill_->setFrame(filled);
    }
}

std::string SteppedProgressBar::stateDescription() const {
    return "step " + std::to_string(currentStep_ + 1) + "/" + std::to_string(numberOfSteps_);
}

}  // namespace platform::ui
