/*
 * Shows progress with one subview per dot and one per joining line. Changing the number of steps
 * rebuilds these views, layoutSubviews places them, and paint() colours them from currentStep_.
 * Moving the current step leaves the views in place and only repaints them inside an animation.
 */
#include "platform/ui/StepProgressBar.h"

#include <algorithm>

namespace platform::ui {

namespace {

constexpr double kStepDotSize = 10;
const Color kStepOnColour = Color::fromRGB(0xC8A556);
const Color kStepOffColour = Color::fromRGB(0xDDDDDD);

}  // namespace

void StepProgressBar::init() {
    View::init();
    setBackgroundColor(Color::clear());
}

void StepProgressBar::setNumberOfSteps(long steps) {
    numberOfSteps_ = std::max(0L, steps);
    // The inner max keeps the range valid with zero steps, when the current step becomes 0.
    currentStep_ = std::clamp(currentStep_, 0L, std::max(0L, numberOfSteps_ - 1));
    rebuild();
}

void StepProgressBar::setCurrentStep(long step) {
    const long clamped = std::clamp(step, 0L, std::max(0L, numberOfSteps_ - 1));
    if (clamped == currentStep_) return;
    // Stored before the animation because paint() reads it.
    currentStep_ = clamped;
    animateWithDuration(stepAnimationDuration_, 0, curve_, [this] { paint(); });
}

void StepProgressBar::rebuild() {
    for (auto& v : dots_) v->removeFromSuperview();
    for (auto& v : lines_) v->removeFromSuperview();
    dots_.clear();
    lines_.clear();
    for (long i = 0; i < numberOfSteps_; ++i) {
        // No line precedes the first dot, so lines_[i - 1] joins dots i - 1 and i. layoutSubviews
        // relies on this pairing.
        if (i > 0) {
            auto line = View::make<View>(Rect{});
            lines_.push_back(line);
            addSubview(line);
        }
        auto dot = View::make<View>(Rect{0, 0, kStepDotSize, kStepDotSize});
        dot->layer().setCornerRadius(kStepDotSize / 2);
        dots_.push_back(dot);
        addSubview(dot);
    }
    paint();
    setNeedsLayout();
}

void StepProgressBar::paint() {
    for (std::size_t i = 0; i < dots_.size(); ++i)
        dots_[i]->setBackgroundColor(static_cast<long>(i) <= currentStep_ ? kStepOnColour
                                                                          : kStepOffColour);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        lines_[i]->setBackgroundColor(static_cast<long>(i) < currentStep_ ? kStepOnColour
                                                                          : kStepOffColour);
}

void StepProgressBar::layoutSubviews() {
    View::layoutSubviews();
    const auto size = bounds().size;
    if (dots_.empty()) return;
    // The gap runs from one dot's left edge to the next. A width of 110 with three dots gives 50,
    // so dots sit at 0, 50 and 100 and the lines, 40 wide, start at 10 and 60. A single dot stays
    // at the left.
    const double gap =
        dots_.size() > 1 ? (size.width - kStepDotSize) / static_cast<double>(dots_.size() - 1) : 0;
    const double y = (size.height - kStepDotSize) / 2;
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        dots_[i]->setFrame(Rect{gap * static_cast<double>(i), y, kStepDotSize, kStepDotSize});
        if (i > 0)
            lines_[i - 1]->setFrame(Rect{gap * static_cast<double>(i - 1) + kStepDotSize,
                                         size.height / 2 - 0.5, gap - kStepDotSize, 1});
    }
}

std::string StepProgressBar::stateDescription() const {
    return "step " + std::to_string(currentStep_ + 1) + "/" + std::to_string(numberOfSteps_);
}

}  // namespace platform::ui
