#pragma once
// The biometric unlock screen. The session manager puts it over the app when biometric
// unlock is on and the lock is due, and starts the prompt. The screen shows the user's head
// image over a light vertical gradient, a button that prompts again and, by the gesture
// switch read when the view loads, either a gesture button and a log-in-again button side by
// side or one log-in-again button in the middle.
//
// Guarantees (main thread only):
//  - While it shows, the pop-up layers are held back: held before every appearance,
//    released before every disappearance, which also posts
//    "KQVNewUserTransformStatusCheckNotification" (no object), unlocked or not.
//  - The button layout is fixed when the view loads; a later change of the gesture switch
//    shows on the next screen.

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class QVTouchIDViewController : public QVBaseViewController {
  public:
    // The prompt button's title on Touch ID devices (Face ID: "点击进行面容解锁").
    static constexpr const char* kTouchIDButtonTitle = "点击进行指纹解锁";
    static constexpr const char* kFaceIDButtonTitle = "点击进行面容解锁";
    // Posted whenever the screen goes away; home checks its new-user guide again.
    static constexpr const char* kNewUserTransformStatusCheckNotification =
        "KQVNewUserTransformStatusCheckNotification";

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Button actions
    void handleTouchIDButtonEvent(QVSender sender);
    void handleGestureButtonEvent(QVSender sender);
    void handleReloginButtonEvent(QVSender sender);

    // ---- Outlets
    std::shared_ptr<platform::ui::View> middleLineView() const { return middleLineView_; }
    std::shared_ptr<platform::ui::ImageView> headImageView() const { return headImageView_; }
    std::shared_ptr<platform::ui::Button> leftGestureButton() const { return leftGestureButton_; }
    std::shared_ptr<platform::ui::Button> middleReloginButton() const {
        return middleReloginButton_;
    }
    std::shared_ptr<platform::ui::Button> rightReloginButton() const { return rightReloginButton_; }
    std::shared_ptr<platform::ui::Button> touchIdButton() const { return touchIdButton_; }

  private:
    std::shared_ptr<platform::ui::View> middleLineView_;
    std::shared_ptr<platform::ui::ImageView> headImageView_;
    std::shared_ptr<platform::ui::Button> leftGestureButton_;
    std::shared_ptr<platform::ui::Button> middleReloginButton_;
    std::shared_ptr<platform::ui::Button> rightReloginButton_;
    std::shared_ptr<platform::ui::Button> touchIdButton_;
};
