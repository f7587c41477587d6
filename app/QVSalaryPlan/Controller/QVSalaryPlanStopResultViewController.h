#pragma once
// QVSalaryPlanStopResultViewController: after a stop, the server's four texts and one finish
// button that returns to the root of the stack. It has no back item and the edge swipe is
// off while it shows; the finish button switches the swipe on again.
//
// Main thread only.

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVCommonButton;
struct QVSalaryPlanStopPlanItem;

inline constexpr const char KQVSalaryPlanStopResult[] = "计划详情";

class QVSalaryPlanStopResultViewController : public QVBaseViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<QVSalaryPlanStopPlanItem> salaryPlanStopPlanItem() const { return item_; }
    void setSalaryPlanStopPlanItem(std::shared_ptr<QVSalaryPlanStopPlanItem> item) {
        item_ = std::move(item);
    }
    void handleFinishedButtonEvent();
    // Fonts by the width factor, distances by the height factor.
    void adaptationInDifferentDevice();
    void adaptFontSizeScale(double widthFactor);
    void adaptConstraintScale(double heightFactor);

    std::shared_ptr<QVCommonButton> completionButton;
    std::shared_ptr<platform::ui::Label> stopTitleLabel, stopSubTitleLabel, stopDescriptionLabel,
        stopBottomTipsLabel;
    double finishedButtonHeightConstraint = 57;

  private:
    std::shared_ptr<QVSalaryPlanStopPlanItem> item_;
};
