#pragma once
// QVRentOrMortgagePlanSettingViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: planSettingType, planId.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVRentOrMortgagePlanSettingViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "房租房贷计划设置";

    void viewDidLoad() override;
    long planSettingType() const { return planSettingType_; }
    void setPlanSettingType(long v) { planSettingType_ = v; }
    const std::string& planId() const { return planId_; }
    void setPlanId(std::string v) { planId_ = std::move(v); }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    long planSettingType_ = 0;
    std::string planId_;
};
