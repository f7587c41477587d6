#pragma once
// QVSetPayPasswordController
// The set-password screen. For now a base screen whose bar and body show its title and
// that keeps what it was opened for; the full screen comes with its feature.
// Main thread only.

#include <cstdint>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

// What the set-password screen was opened for.
using QVSetPayPasswordFromType = std::int64_t;
constexpr QVSetPayPasswordFromType QVSetPayPasswordFromTypeFirst = 0;
constexpr QVSetPayPasswordFromType QVSetPayPasswordFromTypeModify = 1;
constexpr QVSetPayPasswordFromType QVSetPayPasswordFromTypeReset = 2;

class QVSetPayPasswordController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "设置支付密码";

    void viewDidLoad() override;

    QVSetPayPasswordFromType setPayPasswordFromType() const { return setPayPasswordFromType_; }
    void setSetPayPasswordFromType(QVSetPayPasswordFromType type) {
        setPayPasswordFromType_ = type;
    }

  private:
    QVSetPayPasswordFromType setPayPasswordFromType_ = QVSetPayPasswordFromTypeFirst;
    std::shared_ptr<platform::ui::Label> titleLabel_;
};
