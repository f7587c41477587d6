#pragma once
// A stepped progress bar: a row of numbered dots joined by lines, the dots up to the current
// step filled. Moving a step animates with the bar's duration and curve (the model value is
// set at once).
//
// Main thread only.

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

class StepProgressBar : public View {
  public:
    StepProgressBar() = default;
    explicit StepProgressBar(const Rect& frame) : View(frame) {}
    void init() override;

    long numberOfSteps() const { return numberOfSteps_; }
    void setNumberOfSteps(long steps);
    double stepAnimationDuration() const { return stepAnimationDuration_; }
    void setStepAnimationDuration(double seconds) { stepAnimationDuration_ = seconds; }
    // A curve of ViewAnimationOptions (ViewAnimationOptionCurveLinear ...).
    unsigned stepAnimationCurve() const { return curve_; }
    void setStepAnimationCurve(unsigned curve) { curve_ = curve; }

    // 0-based; clamped to the steps.
    long currentStep() const { return currentStep_; }
    void setCurrentStep(long step);
    void nextStep() { setCurrentStep(currentStep_ + 1); }
    void previousStep() { setCurrentStep(currentStep_ - 1); }

    void layoutSubviews() override;
    std::string stateDescription() const override;

  private:
    void rebuild();
    void paint();

    long numberOfSteps_ = 0;
    long currentStep_ = 0;
    double stepAnimationDuration_ = 0.2;
    unsigned curve_ = 3u << 16;  // linear
    std::vector<std::shared_ptr<View>> dots_;
    std::vector<std::shared_ptr<View>> lines_;
};

}  // namespace platform::ui
