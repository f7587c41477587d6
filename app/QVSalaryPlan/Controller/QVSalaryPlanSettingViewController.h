#pragma once
// QVSalaryPlanSettingViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: planId, salaryPlanSettingType.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVSalaryPlanSettingViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "工资计划设置";

    void viewDidLoad() override;
    const std::string& planId() const { return planId_; }
    void setPlanId(std::string v) { planId_ = std::move(v); }
    long salaryPlanSettingType() const { return salaryPlanSettingType_; }
    void setSalaryPlanSettingType(long v) { salaryPlanSettingType_ = v; }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::string planId_;
    long salaryPlanSettingType_ = 0;
};
