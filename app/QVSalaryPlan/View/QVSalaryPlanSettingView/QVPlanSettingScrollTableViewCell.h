#pragma once
// QVPlanSettingScrollTableViewCell: the set-up page's one row, 460 points high: a strip with
// the two-step progress bar and the previous button over a horizontal pager holding the
// amount page and the day page side by side. QVSteppedProgressBar is the strip's indicator.
//
// Main thread only.

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

// A row of numbered steps; the current step and those before it are lit.
class QVSteppedProgressBar : public platform::ui::View {
  public:
    using View::View;
    void init() override;
    long numberOfSteps() const { return numberOfSteps_; }
    void setNumberOfSteps(long n);
    long currentStep() const { return currentStep_; }
    void setCurrentStep(long step);
    void nextStep() { setCurrentStep(currentStep_ + 1); }
    void previousStep() { setCurrentStep(currentStep_ - 1); }
    double stepAnimationDuration() const { return stepAnimationDuration_; }
    void setStepAnimationDuration(double d) { stepAnimationDuration_ = d; }

  private:
    void rebuild();
    long numberOfSteps_ = 2;
    long currentStep_ = 0;
    double stepAnimationDuration_ = 0.2;
};

class QVPlanSettingScrollTableViewCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVPlanSettingScrollTableViewCell";
    static constexpr double kCellHeight = 460;
    static constexpr double kTopHeight = 45;
    static double cellHeight() { return kCellHeight; }

    QVPlanSettingScrollTableViewCell();
    void init() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<platform::ui::Button> previousButton() const { return previousButton_; }
    std::shared_ptr<QVSteppedProgressBar> steppedProgressBar() const { return steppedProgressBar_; }
    std::shared_ptr<platform::ui::View> planScrollCellTopView() const { return topView_; }
    // The page asked for scrollToIndex(0) by the previous button.
    void setPreviousBlock(std::function<void()> b) { previousBlock_ = std::move(b); }

    void handlePreviousButtonEvent();
    // One step forward when index is beyond the current step, else one back.
    void handleGoToStepEvent(long index);

  private:
    std::shared_ptr<platform::ui::View> topView_;
    std::shared_ptr<platform::ui::Label> captionLabel_;
    std::shared_ptr<QVSteppedProgressBar> steppedProgressBar_;
    std::shared_ptr<platform::ui::Button> previousButton_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::function<void()> previousBlock_;
};
