#pragma once
// QVFindPasswordViewController
// The reset of a forgotten payment password. For now a base screen whose bar and body show
// its title and that keeps the block to call when the reset road reports back; the full
// screen comes with its feature.
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVFindPasswordViewController : public QVBaseViewController {
  public:
    using FindPasswordCallBackBlock = std::function<void()>;
    static constexpr const char* kTitle = "找回支付密码";

    void viewDidLoad() override;

    const FindPasswordCallBackBlock& findPasswordCallBackBlock() const {
        return findPasswordCallBackBlock_;
    }
    void setFindPasswordCallBackBlock(FindPasswordCallBackBlock block) {
        findPasswordCallBackBlock_ = std::move(block);
    }

  private:
    FindPasswordCallBackBlock findPasswordCallBackBlock_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
};
