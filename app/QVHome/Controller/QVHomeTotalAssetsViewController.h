#pragma once
// QVHomeTotalAssetsViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
//
// Main thread only.

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVHomeTotalAssetsViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "总资产";

    void viewDidLoad() override;

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
};
