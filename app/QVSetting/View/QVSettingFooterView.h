#pragma once
// The settings list's footer: the log-out button (QVCommonButton, style 0), which calls
// handleUserLoginOutBlock when set.
//
// Main thread only.

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class QVCommonButton;

inline constexpr const char KQVSettingQuitTitle[] = "退出登录";

class QVSettingFooterView : public platform::ui::View {
  public:
    using UserLoginOutBlock = std::function<void()>;

    void init() override;
    void layoutSubviews() override;

    // By screen-size class: 1 and 2, width × 92 / 600 + 18; 4, 120; others 80.
    static double settingFooterViewHeight();

    void setHandleUserLoginOutBlock(UserLoginOutBlock block) {
        handleUserLoginOutBlock_ = std::move(block);
    }
    void handleUserLoginOutEvent();
    std::shared_ptr<QVCommonButton> quitButton() const { return quitButton_; }

  private:
    UserLoginOutBlock handleUserLoginOutBlock_;
    std::shared_ptr<QVCommonButton> quitButton_;
};
