#pragma once
// QVSevenDaysPlanPurchaseInfoViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: amount, experienceGoldId.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVSevenDaysPlanPurchaseInfoViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "加入七天计划";

    void viewDidLoad() override;
    const std::string& amount() const { return amount_; }
    void setAmount(std::string v) { amount_ = std::move(v); }
    const std::string& experienceGoldId() const { return experienceGoldId_; }
    void setExperienceGoldId(std::string v) { experienceGoldId_ = std::move(v); }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::string amount_;
    std::string experienceGoldId_;
};
