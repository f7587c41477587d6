#pragma once
// QVSalaryPlanAlreadySettingViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: salaryPlanId, detailPlanId.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVSalaryPlanAlreadySettingViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "工资计划";

    void viewDidLoad() override;
    const std::string& salaryPlanId() const { return salaryPlanId_; }
    void setSalaryPlanId(std::string v) { salaryPlanId_ = std::move(v); }
    const std::string& detailPlanId() const { return detailPlanId_; }
    void setDetailPlanId(std::string v) { detailPlanId_ = std::move(v); }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::string salaryPlanId_;
    std::string detailPlanId_;
};
