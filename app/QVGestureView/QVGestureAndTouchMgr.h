#pragma once
// The lock presenter a login screen uses right after a login: it puts the gesture set-up
// screen (type 1, built from the stored gesture type) or the Touch ID screen (type 2) over
// the login screen. When the gesture screen has closed itself, the whole login flow is
// dismissed without animation, the login background ends and the pop-up layers are asked
// for again, now considering every kind but the open-notice prompt.
//
// Main thread only. One presenter per login screen; its screens are made on first use and
// reused while it lives.

#include <cstdint>
#include <memory>

class GestureViewController;
class QVTouchIDViewController;

namespace platform::ui {
class ViewController;
}

enum QVGestureOrTouchType : std::int64_t {
    QVGestureOrTouchTypeGesture = 1,
    QVGestureOrTouchTypeTouchID = 2,
};

// The layer kinds considered after the lock set-up: version update, birthday,
// notification and rate-app.
inline constexpr std::uint64_t KQVLayerDealingTypeAfterLockSetup = 0x35;

class QVGestureAndTouchMgr : public std::enable_shared_from_this<QVGestureAndTouchMgr> {
  public:
    QVGestureOrTouchType gestureOrTouchType() const { return gestureOrTouchType_; }
    void setGestureOrTouchType(QVGestureOrTouchType type) { gestureOrTouchType_ = type; }

    std::shared_ptr<GestureViewController> gestureViewController();
    std::shared_ptr<QVTouchIDViewController> touchIDViewController();

    // Type 1 / 2: the screen is brought to the front when it is up already, else presented
    // over the given screen, animated. Any other type: nothing.
    void handleShowViewController(const std::shared_ptr<platform::ui::ViewController>& vc);

  private:
    QVGestureOrTouchType gestureOrTouchType_{};
    std::shared_ptr<GestureViewController> gestureViewController_;
    std::shared_ptr<QVTouchIDViewController> touchIDViewController_;
};
