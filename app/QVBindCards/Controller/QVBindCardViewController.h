#pragma once
// QVBindCardViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: bindBankcardType.
//
// Main thread only.

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVBindCardViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "绑定银行卡";

    void viewDidLoad() override;
    long bindBankcardType() const { return bindBankcardType_; }
    void setBindBankcardType(long v) { bindBankcardType_ = v; }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    long bindBankcardType_ = 0;
};
