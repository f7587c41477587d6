#pragma once
// QVRentOrMortgagePlanStopPlanViewController
// "终止计划", shown once a stop was confirmed: the server's three result texts and a finish
// button, the only way on (no back item, no back swipe). Finish goes to the root
// (completeJumpType 0 or 1) or back to the plan list, and turns the back swipe on again.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanDetailModel/QVRentOrMortgagePlanDetailItems.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class QVCommonButton;

inline constexpr const char KQVRentOrMortgagePlanStopPlan[] = "终止计划";

class QVRentOrMortgagePlanStopPlanViewController : public QVBaseViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void adaptationInDifferentDevice();
    void handleFinishedButtonEvent(QVSender sender);

    std::int64_t planType() const { return planType_; }
    void setPlanType(std::int64_t v) { planType_ = v; }
    std::shared_ptr<QVRentOrMortgagePlanStopPlanItem> stopPlanItem() const { return stopPlanItem_; }
    void setStopPlanItem(std::shared_ptr<QVRentOrMortgagePlanStopPlanItem> v) {
        stopPlanItem_ = std::move(v);
    }

    std::shared_ptr<platform::ui::Label> endPlanLabel;
    std::shared_ptr<platform::ui::Label> endPlanSubtitleLabel;
    std::shared_ptr<platform::ui::Label> endPlanDescriptionLabel;
    std::shared_ptr<QVCommonButton> confirmButton;
    std::shared_ptr<platform::ui::ImageView> successImageView;
    double finishedButtonHeightConstraint = 57;
    double successImageTopConstraint = 40;

  private:
    std::int64_t planType_ = 0;
    std::shared_ptr<QVRentOrMortgagePlanStopPlanItem> stopPlanItem_;
};
