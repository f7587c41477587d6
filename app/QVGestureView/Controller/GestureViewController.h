#pragma once
// The full-screen gesture screen. GestureBaseViewController hosts a GestureView for one road
// (verify, set, modify) and is its delegate; GestureViewController turns the view's outcomes
// into session events and handles the shake:
//  - unlock: clears the stored wrong count, posts KQVLoginSuccessNotification with the screen
//    as object, asks the session manager to close the lock screens and opens the page of a
//    shake event chosen meanwhile;
//  - confirmed set-up: turns the shake switch on when it was never written, dismisses the
//    screen without animation, then runs dissmissBlock (the lock presenter closes the login
//    flow there);
//  - log in again (five wrong drawings, a forgotten or missing pattern, another account):
//    closes the lock screens, logs out, shows home and opens login.
// While it shows, the pop-up layers are held back. When it goes away after an unlock it posts
// KQVNewUserTransformStatusCheckNotification once; after it has gone it asks the session
// manager to drop its lock screens, so a dismissed screen is never reused.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVGestureView/View/GestureView.h"
#include "platform/ui/Responder.h"

class GestureViewController;

// The saying the top area shows when the account page left no tip.
inline constexpr const char KQVUserHeadTipDefaultDescription[] = "时间是一切财富中最宝贵的财富。";

class GestureBaseViewController : public QVBaseViewController, public GestureViewDelegate {
  public:
    // Creates the screen and its view for the road.
    static std::shared_ptr<GestureBaseViewController> initWithType(GestureViewType gestureType);

    std::shared_ptr<GestureView> gestureView() const { return gestureView_; }
    std::int64_t currentWrongNumber() const;
    // Starts the view's wrong count (its initWrongNumber).
    void setCurrentWrongNumber(std::int64_t number);

    platform::ui::StatusBarStyle preferredStatusBarStyle() const override {
        return platform::ui::StatusBarStyle::LightContent;
    }

  protected:
    // Builds the hosted view for the road; initWithType of each class calls it once.
    void setupWithType(GestureViewType gestureType);
    // Places the grid's square for the view's current size.
    void layoutGestureSquare();

  private:
    std::shared_ptr<GestureView> gestureView_;
};

class GestureViewController : public GestureBaseViewController {
  public:
    static constexpr const char* kTitle = "手势密码";

    // gestureType: the road; the presenter and the session manager pass the stored type.
    static std::shared_ptr<GestureViewController> initWithType(GestureViewType gestureType);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }
    void motionBegan(platform::ui::MotionType motion) override;
    void motionEnded(platform::ui::MotionType motion) override;
    // The platform reports no cancelled shake yet; a cancelled one lets a new shake start.
    void motionCancelled(platform::ui::MotionType motion);

    GestureViewType gestureType() const;
    // 1: a new shake may start; 0: a shake is under way.
    std::int64_t index() const { return index_; }
    void setIndex(std::int64_t index) { index_ = index; }
    const std::string& eventLinkUrl() const { return eventLinkUrl_; }
    void setEventLinkUrl(std::string url) { eventLinkUrl_ = std::move(url); }
    // 1 after an unlock until the screen goes away, else 0.
    std::int64_t userTransformIndex() const { return userTransformIndex_; }

    // Refills the top area: the date, the head image and the tip line.
    void updateGestureTopViewData();

    // Puts the shake reward over the app window; the block gets (closed, event page): closed
    // NO when the user asked for the detail. Installed by the shake feature; unset, a shake
    // only vibrates.
    using ShakeResultBlock = std::function<void(bool closed, const std::string& link)>;
    static std::function<void(ShakeResultBlock)>& showShakeResultView();

    const std::function<void()>& dissmissBlock() const { return dissmissBlock_; }
    void setDissmissBlock(std::function<void()> block) { dissmissBlock_ = std::move(block); }
    // Dismisses the screen without animation, then runs dissmissBlock.
    void handleDismissEvent();

    void settingPasswordSuccess(GestureView& view) override;
    void inputPasswordSuccess(GestureView& view) override;
    void makeAccountLogout(GestureView& view) override;

  private:
    bool shakeAllowed() const;

    std::function<void()> dissmissBlock_;
    std::int64_t index_ = 0;
    std::string eventLinkUrl_;
    std::int64_t userTransformIndex_ = 0;
};
