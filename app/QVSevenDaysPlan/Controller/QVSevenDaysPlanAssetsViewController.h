#pragma once
// QVSevenDaysPlanAssetsViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
//
// Main thread only.

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVSevenDaysPlanAssetsViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "七天计划资产";

    void viewDidLoad() override;

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
};
