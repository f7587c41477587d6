#pragma once
// The launch cover's screen: a full-screen picture (with an optional birthday greeting) or
// the introduction video, and the skip button. The cover manager adds its view to the
// window for each cover and runs the appearance transitions around it; the screen ends a
// cover only through launchDismissBlock, with the fade duration in seconds.
//
// Guarantees:
//  - Main thread only.
//  - About to appear: the pop-up layers are held back. About to disappear: they are
//    released (and "KQVNewUserTransformStatusCheckNotification" posted) only when no lock
//    is on and no guide is up; "LaunchViewControllerWillDisappearNotification" is posted
//    whenever no lock screen exists.
//  - The video's countdown never shows 0; a video that fails ends the cover at once.

#include <functional>
#include <memory>
#include <string>

#include "platform/media/MediaPlayer.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewController.h"

inline constexpr const char LaunchViewControllerWillDisappearNotification[] =
    "LaunchViewControllerWillDisappearNotification";

class QVLaunchViewController : public platform::ui::ViewController {
  public:
    using LaunchDismissBlock = std::function<void(double duration)>;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    // Places the picture, greeting and skip button for the view's size and the screen's
    // type; the cover manager calls it each time it lays the cover on the window.
    void layoutCover();

    void configAVPlayerView();
    void handleJumpButtonEvent();
    void handlePauseVideo();
    void handlePlayVideo();
    void handleJmupButtonAttributeTitleEvent(double seconds);
    // "跳过 %.0f": "跳过 " in the main colour, the number in gold; nullopt for no text.
    static std::optional<platform::ui::AttributedString> jumpButtonTitle(double seconds);

    std::shared_ptr<platform::ui::ImageView> launchImageView() {
        return (view(), launchImageView_);
    }
    std::shared_ptr<platform::ui::View> birthdayView() { return (view(), birthdayView_); }
    std::shared_ptr<platform::ui::Label> birthdayDescLabel() {
        return (view(), birthdayDescLabel_);
    }
    std::shared_ptr<platform::ui::Label> birthdaySubDescLabel() {
        return (view(), birthdaySubDescLabel_);
    }
    std::shared_ptr<platform::ui::Button> jumpButton() { return (view(), jumpButton_); }
    const LaunchDismissBlock& launchDismissBlock() const { return launchDismissBlock_; }
    void setLaunchDismissBlock(LaunchDismissBlock block) { launchDismissBlock_ = std::move(block); }

    std::shared_ptr<platform::media::MediaPlayer> player();
    std::shared_ptr<platform::ui::Layer> playerLayer() const { return playerLayer_; }
    // File of the introduction video once it was started.
    const std::string& playerItem() const { return playerItem_; }

    // Layout constants set by screen size when the view loads.
    double jumpButtonTopConstraint() const { return jumpButtonTopConstraint_; }
    double launchImageViewBottomConstraint() const { return launchImageViewBottomConstraint_; }
    double birthdayViewTopConstraint() const { return birthdayViewTopConstraint_; }
    double birthdayImageViewHeight() const { return birthdayImageViewHeight_; }
    double birthdayDescLabelTopConstraint() const { return birthdayDescLabelTopConstraint_; }
    double birthdaySubDescLabelTopConstraint() const { return birthdaySubDescLabelTopConstraint_; }

  private:
    std::weak_ptr<QVLaunchViewController> weakSelf() {
        return std::static_pointer_cast<QVLaunchViewController>(shared_from_this());
    }
    void playbackFinished();
    void monitoringPlayback(double totalDuration);
    void addNotification();
    void removeNotification();

    std::shared_ptr<platform::ui::ImageView> launchImageView_;
    std::shared_ptr<platform::ui::View> birthdayView_;
    std::shared_ptr<platform::ui::ImageView> birthdayImageView_;
    std::shared_ptr<platform::ui::Label> birthdayDescLabel_;
    std::shared_ptr<platform::ui::Label> birthdaySubDescLabel_;
    std::shared_ptr<platform::ui::Button> jumpButton_;
    LaunchDismissBlock launchDismissBlock_;
    std::shared_ptr<platform::media::MediaPlayer> player_;
    std::shared_ptr<platform::ui::Layer> playerLayer_;
    std::string playerItem_;
    platform::media::MediaPlayer::ObserverId timeObserver_ = 0;

    // Values of the interface file, changed by screen size.
    double jumpButtonTopConstraint_ = 15;
    double launchImageViewBottomConstraint_ = 0;
    double birthdayViewTopConstraint_ = 100;
    double birthdayImageViewHeight_ = 80;
    double birthdayDescLabelTopConstraint_ = 20;
    double birthdaySubDescLabelTopConstraint_ = 12;
};
