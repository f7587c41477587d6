#pragma once
// GestureViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature. handleDismissEvent stands for the
// screen closing itself once a pattern is confirmed: it dismisses the screen without
// animation and then runs dissmissBlock.
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class GestureViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "手势密码";

    void viewDidLoad() override;

    const std::function<void()>& dissmissBlock() const { return dissmissBlock_; }
    void setDissmissBlock(std::function<void()> block) { dissmissBlock_ = std::move(block); }
    void handleDismissEvent();

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::function<void()> dissmissBlock_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
};
