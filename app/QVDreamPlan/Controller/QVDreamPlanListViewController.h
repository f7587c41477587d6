#pragma once
// QVDreamPlanListViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVDreamPlanListViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "梦想计划";

    void viewDidLoad() override;

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

    // Where the list was opened from (1: the plans tab; 0 when not told).
    std::uint64_t planListControllerFromType() const { return planListControllerFromType_; }
    void setPlanListControllerFromType(std::uint64_t type) { planListControllerFromType_ = type; }

  private:
    std::uint64_t planListControllerFromType_ = 0;
    std::shared_ptr<platform::ui::Label> titleLabel_;
};
