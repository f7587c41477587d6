#pragma once
// The launch cover manager: puts the cover over the whole window at a cold start and when
// the app comes back after more than 300 s in the background, chooses the introduction
// video or the still cover, runs the still cover's 1 s skip countdown, hides the cover and
// runs the start-up's completion block. At a cold start it also sends the red-dot status
// request and hands its ids to the main frame's badges and the experience-gold tip.
//
// Guarantees:
//  - Main thread only; one manager for the process.
//  - One countdown at a time; a cover hides once (isJumpIndex), so the completion block
//    runs once per cover, when the fade starts; the view leaves the window when it ends.
//  - "KQVSevenDayYieldAnimationNotification" is posted after the fade, for a visitor only.
//  - Showing never waits for the network: the picture comes from the advert store.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVLaunch/Controller/QVLaunchViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/ImageView.h"

inline constexpr const char KQVLaunchVideoHasShownKey[] = "KQVLaunchVideoHasShownKey";
inline constexpr const char KQVSevenDayYieldAnimationNotification[] =
    "KQVSevenDayYieldAnimationNotification";

class QVLaunchMgr : public QVConnectionItemDelegate,
                    public std::enable_shared_from_this<QVLaunchMgr> {
  public:
    using CompletionBlock = std::function<void()>;

    static std::shared_ptr<QVLaunchMgr> sharedInstance();
    ~QVLaunchMgr() override;

    void showLaunchWithRequestOpration(bool requestOpration, CompletionBlock launchCompletionBlock);
    void applicationDidEnterBackgroundForLaunchView();
    bool applicationWillEnterForegroundShowLaunchView();
    void handleDelayHideEvent(double duration);
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;

    // ---- Steps
    void showVideoWithRequestOpration(CompletionBlock block);
    void showImageWithRequestOpration(CompletionBlock block);
    void showLaunchVideoView();
    void showLaunchView();
    void handleShowLaunchViewEvent(const platform::media::ImagePtr& image);
    void startTimer();
    void handleJmupButtonAttributeTitleEvent();
    void handleInitJmupButtonAttributeTitleEvent();
    void showTempLaunchImageView();
    void hideTempLaunchImageView();
    void launchNetRequest();
    void handleLaunchResponse(const nlohmann::json& response);

    // ---- Fields
    std::shared_ptr<QVLaunchViewController> launchViewController();
    std::shared_ptr<platform::ui::ImageView> launchImageView();
    bool isJumpIndex() const { return isJumpIndex_; }
    double jumpDuration() const { return jumpDuration_; }
    std::shared_ptr<platform::Timer> timer() const { return timer_; }
    std::optional<double> indexDate() const { return indexDate_; }

    // The launch picture asset of the current screen-size class.
    static std::string launchImageName();

    // Puts the cover's calls into the start-up steps.
    static void installApplicationSteps();

  private:
    QVLaunchMgr() = default;
    std::shared_ptr<platform::ui::Window> window() const;
    void putCoverOnWindow();
    bool coverIsTopmost() const;

    std::shared_ptr<QVLaunchViewController> launchViewController_;
    std::shared_ptr<platform::ui::ImageView> launchImageView_;
    CompletionBlock launchCompletionBlock_;
    bool isJumpIndex_ = false;
    std::optional<double> indexDate_;
    std::shared_ptr<platform::Timer> timer_;
    // Decodes the cover's full-screen picture off the main loop and shows it when ready,
    // unless the cover was shown again meanwhile.
    void showCoverPictureWhenDecoded(std::function<platform::media::ImagePtr()> decode);
    // Each showing of the cover counts up, so a picture decoded for an earlier showing is
    // dropped.
    unsigned coverPictureGeneration_ = 0;
    double jumpDuration_ = 0;
};
