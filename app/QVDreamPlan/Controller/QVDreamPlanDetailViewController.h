#pragma once
// QVDreamPlanDetailViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: dreamPlanId, dreamPlanAssetsDetailListType.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVDreamPlanDetailViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "梦想计划详情";

    void viewDidLoad() override;
    const std::string& dreamPlanId() const { return dreamPlanId_; }
    void setDreamPlanId(std::string v) { dreamPlanId_ = std::move(v); }
    long dreamPlanAssetsDetailListType() const { return dreamPlanAssetsDetailListType_; }
    void setDreamPlanAssetsDetailListType(long v) { dreamPlanAssetsDetailListType_ = v; }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::string dreamPlanId_;
    long dreamPlanAssetsDetailListType_ = 0;
};
