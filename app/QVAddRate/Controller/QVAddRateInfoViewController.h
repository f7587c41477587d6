#pragma once
// QVAddRateInfoViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: experienceGoldListItem, fromWhichViewController.
//
// Main thread only.

#include <memory>

#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVAddRateInfoViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "加息计划";

    void viewDidLoad() override;
    const std::shared_ptr<QVAddRateExperienceGoldListItem>& experienceGoldListItem() const {
        return experienceGoldListItem_;
    }
    void setExperienceGoldListItem(std::shared_ptr<QVAddRateExperienceGoldListItem> v) {
        experienceGoldListItem_ = std::move(v);
    }
    long fromWhichViewController() const { return fromWhichViewController_; }
    void setFromWhichViewController(long v) { fromWhichViewController_ = v; }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<QVAddRateExperienceGoldListItem> experienceGoldListItem_;
    long fromWhichViewController_ = 0;
};
