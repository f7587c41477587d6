/*
 * Runs the launch cover from showing to fading out, and lays a plain launch picture over the
 * window while the app is in the background. A showing picks video or still picture, puts the
 * cover on the window at once and decodes its picture on a background queue. A timer then counts
 * the still cover down, and handleDelayHideEvent, reached from that countdown or from the cover's
 * own dismiss block, fades it and runs the caller's completion. One cover controller is reused for
 * all showings, so hiding must restore whatever it changed. The installed application steps are
 * the way in from outside.
 */
#include "QVLaunch/Controller/QVLaunchMgr.h"

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVLaunch/Controller/QVLaunchDataMgr.h"
#include "QVLaunch/Model/QVLoadRedDotStatusReply.h"
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateMgr.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"

namespace {

// The view's appearance steps run around adding and removing it, as on the phone.
void addCover(const std::shared_ptr<QVLaunchViewController>& vc,
              const std::shared_ptr<platform::ui::Window>& window) {
    // A view already on this window has had its appearance steps, so they are skipped. Otherwise
    // begin comes before the view is added and end after it, and both tests use the value taken
    // here, because superview changes in between.
    const bool onWindow = vc->view()->superview() == window;
    if (!onWindow) vc->beginAppearanceTransition(true, false);
    // The cover fills the window it is laid on, whatever size its view was made at.
    vc->view()->setFrame(window->bounds());
    vc->layoutCover();
    window->addSubview(vc->view());
    window->bringSubviewToFront(vc->view());
    window->makeKeyAndVisible();
    if (!onWindow) vc->endAppearanceTransition();
}

}  // namespace

std::shared_ptr<QVLaunchMgr> QVLaunchMgr::sharedInstance() {
    // Dropped with its timer stopped and its cover taken off the window.
    return platform::sharedInstance<QVLaunchMgr>(
        "QVLaunchMgr", [] { return std::shared_ptr<QVLaunchMgr>(new QVLaunchMgr()); },
        [](QVLaunchMgr& mgr) {
            if (mgr.timer_) mgr.timer_->invalidate();
            if (mgr.launchViewController_) mgr.launchViewController_->view()->removeFromSuperview();
            if (mgr.launchImageView_) mgr.launchImageView_->removeFromSuperview();
        });
}

QVLaunchMgr::~QVLaunchMgr() {
    if (timer_) timer_->invalidate();
    // The connection is removed by raw pointer, so this has to happen while the object still
    // exists.
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}

std::string QVLaunchMgr::launchImageName() {
    switch (static_cast<long>(QVDeviceInfo::deviceScreenSizeType())) {
        case 1:
            return "LaunchImage-700";
        case 2:
            return "LaunchImage-700-568h";
        case 4:
            return "LaunchImage-800-Portrait-736h";
        case 5:
            return "LaunchImage-1100-Portrait-2436h";
        // Class 3 and any unlisted class take this picture.
        default:
            return "LaunchImage-800-667h";
    }
}

std::shared_ptr<platform::ui::Window> QVLaunchMgr::window() const {
    return QVAppRoutes::shared().window();
}

// Makes the controller on first use and returns the same one afterwards. Its skip button starts
// hidden, and each showing decides whether to reveal it.
std::shared_ptr<QVLaunchViewController> QVLaunchMgr::launchViewController() {
    if (!launchViewController_) {
        launchViewController_ = platform::ui::ViewController::make<QVLaunchViewController>();
        if (auto w = window()) launchViewController_->view()->setFrame(w->bounds());
        launchViewController_->jumpButton()->setHidden(true);
        // The manager owns the controller and the controller holds this block, so a strong
        // reference here would keep both alive for good.
        std::weak_ptr<QVLaunchMgr> weak = weak_from_this();
        launchViewController_->setLaunchDismissBlock([weak](double duration) {
            if (auto self = weak.lock()) self->handleDelayHideEvent(duration);
        });
    }
    return launchViewController_;
}

// This is the picture laid over the app in the background, not the image view inside the cover.
// Without a window it is made with an empty frame.
std::shared_ptr<platform::ui::ImageView> QVLaunchMgr::launchImageView() {
    if (!launchImageView_) {
        auto w = window();
        launchImageView_ = platform::ui::View::make<platform::ui::ImageView>(
            w ? w->bounds() : platform::ui::Rect{});
        launchImageView_->setImage(platform::media::Image::named(launchImageName()));
        launchImageView_->setAccessibilityIdentifier("launchBackgroundImageView");
    }
    return launchImageView_;
}

bool QVLaunchMgr::coverIsTopmost() const {
    auto w = window();
    if (!w || !launchViewController_ || w->subviews().empty()) return false;
    // The last subview is the one in front. A cover with another view above it therefore counts as
    // not topmost and is shown again.
    return w->subviews().back() == launchViewController_->view();
}

// ---- Choice

void QVLaunchMgr::showLaunchWithRequestOpration(bool requestOpration,
                                                CompletionBlock launchCompletionBlock) {
    // The version check runs on each call, before the choice and whatever its outcome.
    const bool isNewVersion =
        QVLayerVersionUpdateMgr::shareInstance().handleCheckLaunchNewVersion();
    // The video needs a cold-start request and a logged-out user. A new version then plays it even
    // if it was shown before; otherwise the stored flag decides. So a logged-out user on the same
    // version with the flag set gets the still picture.
    bool video = requestOpration && !QVUserAccount::sharedUserAccount().isLoginned();
    if (video && !isNewVersion)
        video =
            !platform::UserDefaults::standardUserDefaults().boolForKey(KQVLaunchVideoHasShownKey);
    if (video)
        showVideoWithRequestOpration(std::move(launchCompletionBlock));
    else
        showImageWithRequestOpration(std::move(launchCompletionBlock));
    if (requestOpration) launchNetRequest();
}

void QVLaunchMgr::showVideoWithRequestOpration(CompletionBlock block) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // The flag is saved before the video starts, so a showing that is cut short still counts as
    // shown.
    defaults.setBool(true, KQVLaunchVideoHasShownKey);
    defaults.synchronize();
    if (!coverIsTopmost()) showLaunchVideoView();
    // The block is replaced even when the cover is already in front, so the latest caller is the
    // one told when it ends.
    launchCompletionBlock_ = std::move(block);
}

void QVLaunchMgr::showLaunchVideoView() {
    auto vc = launchViewController();
    auto w = window();
    if (!w) return;
    QVBaseUICommon::setStatusBarStyleHide(true);
    vc->configAVPlayerView();
    addCover(vc, w);
    vc->launchImageView()->setHidden(false);
    // The reused image view may still hold an earlier cover's picture, so it is emptied until the
    // new one is decoded.
    vc->launchImageView()->setImage(nullptr);
    showCoverPictureWhenDecoded(
        [name = launchImageName()] { return platform::media::Image::named(name); });
    vc->jumpButton()->setHidden(true);
}

void QVLaunchMgr::showImageWithRequestOpration(CompletionBlock block) {
    // This has to come before the reads below, because choosing the picture is what sets the
    // countdown and skip status. When the cover is already in front no new choice is made and the
    // earlier values are used.
    if (!coverIsTopmost()) showLaunchView();
    launchCompletionBlock_ = std::move(block);
    // Lets handleDelayHideEvent work again after an earlier showing has completed.
    isJumpIndex_ = false;
    const auto duration = QVLaunchDataMgr::sharedInstance()->duration();
    // A missing, zero or negative duration becomes 2.
    jumpDuration_ = duration > 0 ? static_cast<double>(duration) : 2;
    // The title is set at once, since the timer first fires a second later.
    handleInitJmupButtonAttributeTitleEvent();
    startTimer();
    // The skip button shows for status 1 and stays hidden for any other value.
    launchViewController()->jumpButton()->setHidden(
        QVLaunchDataMgr::sharedInstance()->jumpOverStatus() != 1);
}

void QVLaunchMgr::showLaunchView() {
    auto data = QVLaunchDataMgr::sharedInstance();
    // The cover shows at once; its full-screen picture is decoded off the main loop and set
    // when ready (decoding it took most of a launch).
    handleShowLaunchViewEvent(nullptr);
    if (auto path = data->getLaunchImagePath()) {
        showCoverPictureWhenDecoded(
            [file = *path] { return platform::media::Image::imageWithContentsOfFile(file); });
    } else {
        ++coverPictureGeneration_;  // whatever an earlier showing decodes stays out
    }
    auto vc = launchViewController();
    if (!data->isBirthday()) {
        vc->birthdayView()->setHidden(true);
        return;
    }
    vc->birthdayView()->setHidden(false);
    // Splits the text at each "##". "A##B##C" gives A, B and C, of which the first two are shown;
    // text without a mark gives one part and leaves the second label alone. An empty text yields
    // one empty part, which the test on desc keeps out of the first label.
    std::vector<std::string> parts;
    const std::string& desc = data->birthdayLaunchDesc();
    std::size_t start = 0;
    while (true) {
        const auto at = desc.find("##", start);
        parts.push_back(
            desc.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        // Steps over the two characters of the mark.
        start = at + 2;
    }
    if (!desc.empty() && !parts.empty()) vc->birthdayDescLabel()->setText(parts[0]);
    if (parts.size() >= 2) vc->birthdaySubDescLabel()->setText(parts[1]);
}

// Lets the latest showing win. If a second showing starts while the first is decoding, the counter
// moves from 1 to 2, and the first picture arrives carrying 1 and is dropped. The decode function
// runs on a background thread, so it must not touch views or this manager; the counter is compared
// and the picture set back on the main loop.
void QVLaunchMgr::showCoverPictureWhenDecoded(std::function<platform::media::ImagePtr()> decode) {
    const unsigned generation = ++coverPictureGeneration_;
    std::weak_ptr<QVLaunchMgr> weak = weak_from_this();
    platform::DispatchQueue::globalQueue()->async([weak, generation, decode = std::move(decode)] {
        auto picture = decode();
        platform::RunLoop::main().post([weak, generation, picture] {
            auto self = weak.lock();
            if (!self || generation != self->coverPictureGeneration_) return;
            self->launchViewController()->launchImageView()->setImage(picture);
        });
    });
}

void QVLaunchMgr::handleShowLaunchViewEvent(const platform::media::ImagePtr& image) {
    auto vc = launchViewController();
    QVBaseUICommon::setStatusBarStyleHide(true);
    vc->launchImageView()->setHidden(false);
    vc->launchImageView()->setImage(image);
    // Without a window the cover is prepared but not laid on anything.
    if (auto w = window()) addCover(vc, w);
}

// ---- Countdown

void QVLaunchMgr::startTimer() {
    // Stops an earlier timer first; two running at once would count down twice as fast.
    if (timer_) timer_->invalidate();
    std::weak_ptr<QVLaunchMgr> weak = weak_from_this();
    timer_ = platform::Timer::scheduledTimer(1.0, true, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->handleJmupButtonAttributeTitleEvent();
    });
}

// Shows the current number and then lowers it, so the first tick repeats the title already on
// screen. From 3, the ticks show 3, 2 and 1, and the third reaches 0; the fade begins 0.6 seconds
// later, about 3.6 seconds after the start.
void QVLaunchMgr::handleJmupButtonAttributeTitleEvent() {
    handleInitJmupButtonAttributeTitleEvent();
    jumpDuration_ -= 1;
    // The exact comparison works because the countdown starts from a whole number and drops by 1.
    // The 0.6 second delay is shorter than a tick, so hiding normally stops the timer before it
    // fires again.
    if (jumpDuration_ == 0) {
        std::weak_ptr<QVLaunchMgr> weak = weak_from_this();
        platform::RunLoop::main().postDelayed(0.6, [weak] {
            if (auto self = weak.lock()) self->handleDelayHideEvent(0.5);
        });
    }
}

void QVLaunchMgr::handleInitJmupButtonAttributeTitleEvent() {
    auto title = QVLaunchViewController::jumpButtonTitle(jumpDuration_);
    // When there is no title for this number, the button keeps the one it has.
    if (title)
        launchViewController()->jumpButton()->setAttributedTitle(*title,
                                                                 platform::ui::ControlStateNormal);
}

// ---- Hiding

void QVLaunchMgr::handleDelayHideEvent(double duration) {
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (isJumpIndex_) return;
    auto vc = launchViewController();
    auto view = vc->view();
    // The completion is held by the view's layer until the fade ends; weak references keep
    // it from holding the cover (and this manager) alive in a cycle.
    std::weak_ptr<QVLaunchViewController> weakVc = vc;
    std::weak_ptr<platform::ui::View> weakView = view;
    platform::ui::View::animateWithDuration(
        duration, [view] { view->setAlpha(0); },
        [weakVc, weakView](bool) {
            auto vc = weakVc.lock();
            auto view = weakView.lock();
            // If the cover or its view has gone by the time the fade ends, there is nothing left
            // to take down.
            if (!vc || !view) return;
            vc->beginAppearanceTransition(false, false);
            view->removeFromSuperview();
            vc->endAppearanceTransition();
            // The same view is shown again next time, so its opacity has to be put back after it
            // is off the window.
            view->setAlpha(1);
            // The notification is posted for logged-out users only, once the cover is gone.
            if (!QVUserAccount::sharedUserAccount().isLoginned())
                platform::NotificationCenter::defaultCenter().postNotificationName(
                    KQVSevenDayYieldAnimationNotification);
        });
    if (launchCompletionBlock_) {
        // The block runs as soon as the fade has been started, without waiting for its end. It is
        // called through a local copy, so it stays alive even if the call replaces the stored
        // block.
        auto block = launchCompletionBlock_;
        block();
        isJumpIndex_ = true;
    }
    QVBaseUICommon::setStatusBarStyleHide(false);
}

// ---- Background and foreground

void QVLaunchMgr::applicationDidEnterBackgroundForLaunchView() {
    showTempLaunchImageView();
    if (launchViewController_) launchViewController_->handlePauseVideo();
    // The time is noted so that the return to the foreground can tell how long the app was away.
    indexDate_ = platform::RunLoop::main().now();
}

bool QVLaunchMgr::applicationWillEnterForegroundShowLaunchView() {
    hideTempLaunchImageView();
    if (launchViewController_) launchViewController_->handlePlayVideo();
    // True when the app was away for more than 300 on the run loop's clock; exactly 300 is not
    // enough. Without a recorded time the answer is false.
    return indexDate_ && platform::RunLoop::main().now() - *indexDate_ > 300;
}

void QVLaunchMgr::showTempLaunchImageView() {
    auto w = window();
    if (!w) return;
    auto image = launchImageView();
    // The picture is added last and brought to the front, so it covers the launch cover as well
    // when that is still showing.
    w->addSubview(image);
    w->bringSubviewToFront(image);
    w->makeKeyAndVisible();
}

void QVLaunchMgr::hideTempLaunchImageView() {
    // Returns early when the picture was never made or isn't on a window, so a foreground step
    // without a background step starts no animation.
    if (!launchImageView_ || !launchImageView_->superview()) return;
    auto image = launchImageView_;
    platform::ui::View::animateWithDuration(
        0.3, [image] { image->setAlpha(0); },
        [image](bool) {
            image->removeFromSuperview();
            // Restores the opacity, because the same image view is used the next time the app goes
            // to the background.
            image->setAlpha(1);
        });
}

// ---- Red-dot status at a cold start

void QVLaunchMgr::launchNetRequest() { QVSendLoadRedDotStatusRequest(weak_from_this()); }

void QVLaunchMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                   const std::optional<QVNetworkError>& error) {
    // The helper gives no value when the item has no usable reply, and then nothing is updated.
    if (auto response = QVLoadRedDotStatusReplyOfItem(item, error)) handleLaunchResponse(*response);
}

void QVLaunchMgr::handleLaunchResponse(const nlohmann::json& response) {
    auto parser = QVLoadRedDotStatusParserOfReply(response);
    if (!parser) return;
    auto& routes = QVAppRoutes::shared();
    // The tips and badge belong to the main page, so they are skipped until it exists. The
    // experience gold id is passed on either way.
    const bool hasMain = routes.mainViewController() != nullptr;
    if (hasMain) {
        routes.updateEventTipViewWithEventId(parser->discoveryEventItem()->eventId,
                                             KQVBaseViewTypeDiscovery);
        routes.updateEventTipViewWithEventId(parser->planListEventItem()->updateTagId,
                                             KQVBaseViewTypePlanList);
        routes.updateRightBadgeWithAnnouncementId(parser->announcementEventItem()->announcementId);
    }
    routes.handleSetMyExperienceGoldIdEvent(parser->accountEventItem()->experienceGoldId);
    // Comes after the gold id has been handed over and passes no event id of its own.
    if (hasMain) routes.updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeAccount);
}

// ---- Start-up

void QVLaunchMgr::installApplicationSteps() {
    auto& steps = QVApplicationSteps::shared();
    steps.showLaunchWithRequestOpration = [](bool requestOperation,
                                             std::function<void()> completion) {
        QVLaunchMgr::sharedInstance()->showLaunchWithRequestOpration(requestOperation,
                                                                     std::move(completion));
    };
    steps.launchApplicationDidEnterBackground = [] {
        QVLaunchMgr::sharedInstance()->applicationDidEnterBackgroundForLaunchView();
    };
    steps.launchApplicationWillEnterForegroundShowLaunchView = [] {
        return QVLaunchMgr::sharedInstance()->applicationWillEnterForegroundShowLaunchView();
    };
}
