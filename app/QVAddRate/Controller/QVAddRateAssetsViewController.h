#pragma once
// QVAddRateAssetsViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: addRateAssets.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVAddRateAssetsViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "加息计划资产";

    void viewDidLoad() override;
    const std::string& addRateAssets() const { return addRateAssets_; }
    void setAddRateAssets(std::string v) { addRateAssets_ = std::move(v); }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::string addRateAssets_;
};
