/*
 * Builds the cover's views, then runs either the still picture or a video whose layer goes
 * directly beneath that picture. Once the player reports ready, the picture gives way to the skip
 * button and a countdown in its title; a tap, the end of play and a failure all lead to
 * handleJumpButtonEvent. That method takes the video down and calls the dismiss block.
 * playerLayer_ marks a running video: it is set when the video starts, cleared when it ends, and
 * tested before the player is paused, resumed or listened to.
 */
#include "QVLaunch/Controller/QVLaunchViewController.h"

#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVGuide/QVGuideMgr.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

namespace ui = platform::ui;

void QVLaunchViewController::loadView() {
    // The root gets the screen's size here because viewDidLoad calls layoutCover, which computes
    // every frame from the view's bounds.
    auto root = platform::ui::View::make<ui::View>(
        ui::Rect{0, 0, QVDeviceInfo::screenWidth(), QVDeviceInfo::screenHeight()});
    root->setBackgroundColor(ui::Color::white());
    root->setAccessibilityIdentifier("QVLaunchViewController");
    setView(root);
}

void QVLaunchViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    launchImageView_ = platform::ui::View::make<ui::ImageView>();
    launchImageView_->setAccessibilityIdentifier("launchImageView");
    // The shipped pictures are drawn for two shapes of screen: fill and cut the overhang
    // rather than squash them.
    launchImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    launchImageView_->setClipsToBounds(true);
    view()->addSubview(launchImageView_);

    birthdayView_ = platform::ui::View::make<ui::View>();
    birthdayView_->setAccessibilityIdentifier("birthdayView");
    // Nothing in this class unhides the greeting, so a still cover has none until a caller shows
    // it through birthdayView().
    birthdayView_->setHidden(true);
    birthdayImageView_ = platform::ui::View::make<ui::ImageView>();
    birthdayDescLabel_ = platform::ui::View::make<ui::Label>();
    birthdaySubDescLabel_ = platform::ui::View::make<ui::Label>();
    for (auto& label : {birthdayDescLabel_, birthdaySubDescLabel_}) {
        label->setTextColor(QVColor::mainColor());
        label->setTextAlignment(ui::TextAlignment::Center);
    }
    birthdayView_->addSubview(birthdayImageView_);
    birthdayView_->addSubview(birthdayDescLabel_);
    birthdayView_->addSubview(birthdaySubDescLabel_);
    view()->addSubview(birthdayView_);

    jumpButton_ = platform::ui::View::make<ui::Button>(ui::ButtonType::Custom);
    jumpButton_->setAccessibilityIdentifier("jumpButton");
    jumpButton_->setHidden(true);
    // The button is held by this controller and holds the closure, so a strong capture would form
    // a cycle and keep both alive.
    std::weak_ptr<QVLaunchViewController> weak = weakSelf();
    jumpButton_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->handleJumpButtonEvent();
        },
        ui::ControlEventTouchUpInside);
    // Added last, the button lies above the picture and the greeting and can still be tapped.
    view()->addSubview(jumpButton_);
    layoutCover();
}

void QVLaunchViewController::layoutCover() {
    // The spacings follow the screen the cover is on.
    const long type = static_cast<long>(QVDeviceInfo::deviceScreenSizeType());
    jumpButtonTopConstraint_ = type == 5 ? 39 : 15;
    launchImageViewBottomConstraint_ = type == 5 ? 31 : 0;
    const bool small = type == 1 || type == 2;
    // Only types 1 and 2 scale with the width: at a scale of 0.85 the 60-point picture becomes 51,
    // while every other type keeps the fixed values.
    const double s = small ? QVDeviceInfo::uiScaleForWidth() : 1;
    birthdayViewTopConstraint_ = small ? 60 * s : 100;
    birthdayImageViewHeight_ = small ? 60 * s : 80;
    birthdayDescLabelTopConstraint_ = small ? 12 * s : 20;
    birthdaySubDescLabelTopConstraint_ = small ? 8 * s : 12;
    for (auto& label : {birthdayDescLabel_, birthdaySubDescLabel_}) {
        label->setFont(ui::Font::systemFont(small ? 18 : 20));
    }
    const auto bounds = view()->bounds();
    const double w = bounds.size.width;
    launchImageView_->setFrame({0, 0, w, bounds.size.height - launchImageViewBottomConstraint_});
    birthdayView_->setFrame({0, birthdayViewTopConstraint_, w, 200});
    birthdayImageView_->setFrame({(w - birthdayImageViewHeight_) / 2, 0, birthdayImageViewHeight_,
                                  birthdayImageViewHeight_});
    // The labels stack below the picture: with the values 80, 20 and 12 the first starts at 100
    // and the second at 100 + 24 + 12 = 136. It ends at 160, inside the greeting's height of 200.
    const double descY = birthdayImageViewHeight_ + birthdayDescLabelTopConstraint_;
    birthdayDescLabel_->setFrame({0, descY, w, 24});
    birthdaySubDescLabel_->setFrame({0, descY + 24 + birthdaySubDescLabelTopConstraint_, w, 24});
    // Keeps 15 points free at the right of a 70-point button: a width of 375 gives x = 290.
    jumpButton_->setFrame({w - 15 - 70, jumpButtonTopConstraint_, 70, 30});
}

void QVLaunchViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    // layoutCover does not touch the video's layer, so it follows a change of the view's size only
    // through this line.
    if (playerLayer_) playerLayer_->setFrame(view()->bounds());
}

void QVLaunchViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    QVLayerMgr::shareInstance().setIsPreventedBirthdayLayerShow(true);
}

void QVLaunchViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // When a lock or guide is up, the flag set in viewWillAppear stays true, and this class does
    // not clear it later.
    if (!QVGuideMgr::lockScreenWillReleaseLayers() &&
        !QVGuideMgr::sharedInstance().existGuideView()) {
        QVLayerMgr::shareInstance().setIsPreventedBirthdayLayerShow(false);
        platform::NotificationCenter::defaultCenter().postNotificationName(
            KQVNewUserTransformStatusCheckNotification);
    }
    const auto& lockExists =
        QVApplicationSteps::shared().existTouchIDViewcontrollerOrGestureViewcontroller;
    // The step may not be installed; an empty one counts as no lock screen, so the notification is
    // still posted.
    if (!(lockExists && lockExists()))
        platform::NotificationCenter::defaultCenter().postNotificationName(
            LaunchViewControllerWillDisappearNotification);
}

std::shared_ptr<platform::media::MediaPlayer> QVLaunchViewController::player() {
    // Made on first use and again after a cover has dropped its player. Code that only wants to
    // know whether one exists must read player_, since calling this creates it.
    if (!player_) {
        player_ = platform::media::MediaPlayer::create();
        player_->setVolume(1.0f);
    }
    return player_;
}

void QVLaunchViewController::configAVPlayerView() {
    // Loads the view first, because launchImageView_ is dereferenced below and is null until
    // viewDidLoad has run.
    view();
    playerItem_ = platform::FileUtil::join(platform::Sandbox::resourcesPath(), "intro_video.mp4");
    auto p = player();
    p->load(playerItem_);
    p->play();
    playerLayer_ = std::make_shared<ui::Layer>();
    playerLayer_->setFrame(view()->bounds());
    auto& root = view()->layer();
    std::size_t index = 0;
    const auto& subs = root.sublayers();
    for (std::size_t i = 0; i < subs.size(); ++i)
        if (subs[i].get() == &launchImageView_->layer()) index = i;
    // Inserting at the picture's own index pushes the picture one place up, so it covers the
    // video's layer until the player is ready.
    root.insertSublayer(playerLayer_, index);

    addNotification();
}

// Watches the end of play and the item's status of the running video.
void QVLaunchViewController::addNotification() {
    auto p = player_;
    std::weak_ptr<QVLaunchViewController> weak = weakSelf();
    p->onPlaybackEnd = [weak] {
        if (auto self = weak.lock()) self->playbackFinished();
    };
    p->onStatusChange = [weak](platform::media::PlayerStatus status) {
        auto self = weak.lock();
        // A status that arrives after the cover has ended finds no layer and is dropped, so it
        // cannot touch the button or end the cover again.
        if (!self || !self->playerLayer_) return;
        if (status == platform::media::PlayerStatus::ReadyToPlay) {
            self->launchImageView_->setHidden(true);
            self->jumpButton_->setHidden(false);
            self->monitoringPlayback(std::trunc(self->player_->duration()));
        } else if (status == platform::media::PlayerStatus::Failed) {
            self->handleJumpButtonEvent();
        }
    };
}

void QVLaunchViewController::monitoringPlayback(double totalDuration) {
    std::weak_ptr<QVLaunchViewController> weak = weakSelf();
    auto render = [weak, totalDuration](double played) {
        auto self = weak.lock();
        if (!self) return;
        // Both times are cut to whole seconds: a 12.8 s video counts from 12, and at 3.7 s played
        // the title shows 12 - 3 = 9. At 12.1 s the result would be 0 and is raised to 1.
        double left = totalDuration - std::trunc(played);
        if (left < 1) left = 1;
        self->handleJmupButtonAttributeTitleEvent(left);
    };
    // Sets the title at once instead of waiting for the observer's first tick.
    render(player_->currentTime());
    timeObserver_ = player_->addPeriodicTimeObserver(1.0, render);
}

void QVLaunchViewController::playbackFinished() { handleJumpButtonEvent(); }

void QVLaunchViewController::removeNotification() {
    if (!player_) return;
    player_->onPlaybackEnd = nullptr;
    player_->onStatusChange = nullptr;
    // The id belongs to this player, so the observer must be removed before player_ is reset; 0
    // stands for no observer.
    if (timeObserver_) player_->removeTimeObserver(timeObserver_);
    timeObserver_ = 0;
}

void QVLaunchViewController::handleJumpButtonEvent() {
    // A still cover passes a fade of 0.5 s, a video passes 0. The choice rests on playerLayer_, so
    // it has to be made before the layer is reset.
    double duration = 0.5;
    if (playerLayer_) {
        duration = 0;
        // The callbacks are cleared before stop(), so that stopping the player cannot lead back
        // into this method.
        removeNotification();
        playerLayer_->removeFromSuperlayer();
        playerLayer_.reset();
        if (player_) player_->stop();
        player_.reset();
    }
    if (launchDismissBlock_) launchDismissBlock_(duration);
}

void QVLaunchViewController::handlePauseVideo() {
    if (player_ && playerLayer_) player_->pause();
}

void QVLaunchViewController::handlePlayVideo() {
    if (player_ && playerLayer_) player_->play();
}

std::optional<ui::AttributedString> QVLaunchViewController::jumpButtonTitle(double seconds) {
    char number[64];
    // Rounds to a whole number, so 2.6 seconds reads as 3.
    std::snprintf(number, sizeof number, "%.0f", seconds);
    const std::string prefix = "跳过 ";
    ui::AttributedString jumpButtonAttributeString(prefix + number);
    if (jumpButtonAttributeString.empty()) return std::nullopt;
    ui::TextAttributes head;
    head.foregroundColor = QVColor::colorWithValue(0xFF976A01);
    ui::TextAttributes tail;
    tail.foregroundColor = QVColor::colorWithValue(0xFFC8A556);
    // The ranges count the prefix as 3 characters, two ideographs and a space, not as its UTF-8
    // bytes. For 12 seconds the number gets start 3 and length 2; a change to the prefix must
    // change these numbers too.
    jumpButtonAttributeString.addAttributes(head, {0, 3});
    jumpButtonAttributeString.addAttributes(tail, {3, jumpButtonAttributeString.length() - 3});
    return jumpButtonAttributeString;
}

void QVLaunchViewController::handleJmupButtonAttributeTitleEvent(double seconds) {
    auto title = jumpButtonTitle(seconds);
    if (!title) return;
    jumpButton()->setAttributedTitle(*title, ui::ControlStateNormal);
}
