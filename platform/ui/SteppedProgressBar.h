#pragma once
// A stepped progress bar: a row of step dots joined by a line, filled up to the current
// step. The owner moves it one step at a time; the fill animates over animationDuration.
//
// Guarantees:
//  - Main thread only. currentStep stays within 0 ... numberOfSteps − 1.
//  - nextStep / previousStep at an end do nothing.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace platform::ui {

enum class SteppedProgressBarCurve { Linear, EaseInOut };

class SteppedProgressBar : public View {
  public:
    SteppedProgressBar() = default;
    explicit SteppedProgressBar(const Rect& frame) : View(frame) {}
    void init() override;

    long numberOfSteps() const { return numberOfSteps_; }
    void setNumberOfSteps(long steps);
    long currentStep() const { return currentStep_; }
    void setCurrentStep(long step);
    void nextStep();
    void previousStep();

    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    SteppedProgressBarCurve animationCurve() const { return curve_; }
    void setAnimationCurve(SteppedProgressBarCurve curve) { curve_ = curve; }
    const Color& activeColor() const { return activeColor_; }
    void setActiveColor(const Color& c);
    const Color& inactiveColor() const { return inactiveColor_; }
    void setInactiveColor(const Color& c);

    void layoutSubviews() override;
    std::string stateDescription() const override;

  private:
    void rebuild();
    void paint(bool animated);

    long numberOfSteps_ = 3;
    long currentStep_ = 0;
    double animationDuration_ = 0.2;
    SteppedProgressBarCurve curve_ = SteppedProgressBarCurve::Linear;
    Color activeColor_ = Color::white();
    Color inactiveColor_ = Color::white(1.0, 0.4);
    std::shared_ptr<View> track_;
    std::shared_ptr<View> fill_;
    std::vector<std::shared_ptr<View>> dots_;
};

}  // namespace platform::ui
