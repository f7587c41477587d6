#pragma once
// QVBuyViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature.
// It keeps what its callers set: tradeResultSucceedType.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVBuyViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "买入";

    void viewDidLoad() override;
    std::int64_t tradeResultSucceedType() const { return tradeResultSucceedType_; }
    void setTradeResultSucceedType(std::int64_t v) { tradeResultSucceedType_ = v; }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::int64_t tradeResultSucceedType_ = 0;
};
