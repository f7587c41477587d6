#pragma once
// QVDreamPlanAssetsViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: planAmount, selectedIndex.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVDreamPlanAssetsViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "梦想计划记录";

    void viewDidLoad() override;
    const std::string& planAmount() const { return planAmount_; }
    void setPlanAmount(std::string v) { planAmount_ = std::move(v); }
    long selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(long v) { selectedIndex_ = v; }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::string planAmount_;
    long selectedIndex_ = 0;
};
