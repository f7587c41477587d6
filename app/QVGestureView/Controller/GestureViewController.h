#pragma once
// GestureViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed; the full screen comes with its feature. handleDismissEvent stands for the
// screen closing itself once a pattern is confirmed: it dismisses the screen without
// animation and then runs dissmissBlock.
//
// What the session manager's lock timing uses: the gesture type it was made with, the
// wrong-drawing count it refreshes, the shake index it resets when the shake result is
// removed, and first-responder status (so that shakes reach it) with the top-area refresh.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVGestureView/View/GestureView.h"
#include "platform/ui/Label.h"

class GestureViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "手势密码";

    // gestureType: 1 while a set-up is due after a login, else 0.
    static std::shared_ptr<GestureViewController> initWithType(GestureViewType gestureType);

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }

    GestureViewType gestureType() const { return gestureType_; }
    std::int64_t currentWrongNumber() const { return currentWrongNumber_; }
    void setCurrentWrongNumber(std::int64_t number) { currentWrongNumber_ = number; }
    // 1: a new shake may start.
    std::int64_t index() const { return index_; }
    void setIndex(std::int64_t index) { index_ = index; }
    // Refreshes the top area (head image, earnings); the least screen has none yet.
    virtual void updateGestureTopViewData() {}

    const std::function<void()>& dissmissBlock() const { return dissmissBlock_; }
    void setDissmissBlock(std::function<void()> block) { dissmissBlock_ = std::move(block); }
    void handleDismissEvent();

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }

  private:
    std::function<void()> dissmissBlock_;
    GestureViewType gestureType_ = GestureViewTypeVerify;
    std::int64_t currentWrongNumber_ = 0;
    std::int64_t index_ = 0;
    std::shared_ptr<platform::ui::Label> titleLabel_;
};
