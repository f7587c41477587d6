#pragma once
// The update offer as the About screen and the badges see it: a copy of the layer reply's
// offer, the red tip for a new version (account tab and the About row), and the About
// screen's version check.
//
// Versions are compared numerically part by part: the installed version must be older
// than the offered one for an offer or a tip.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QVVersionUpdateViewController;

// The offered version the user last saw on the About screen.
inline constexpr const char KQVShowVersionUpdateRedTip[] = "KQVShowVersionUpdateRedTip";

// The About screen's copy of the offer.
struct QVVersionUpdateInfo {
    std::string latestVersion;            // empty until an offer was copied
    std::uint64_t versionUpdateType = 0;  // 0 none, 2 forced, other values optional
    std::vector<std::string> versionUpdateContentArray;
};

class QVVerstionUpdateMgr {
  public:
    static QVVerstionUpdateMgr& sharedInstance();

    // Created empty on first read.
    std::shared_ptr<QVVersionUpdateInfo> versionUpdateInfo();

    // Copies the layer record (QVLayerVersionUpdateMgr) when it carries a version and at
    // least one change line; otherwise keeps the previous copy. Called by the layer queue
    // after each successful reply.
    void updateVersionUpdateInfo();

    // The About screen's check: keeps the block, marks the offered version as seen (the
    // red tip goes), then shows the offer and runs the block, or says the app is up to
    // date.
    void checkTolvarVerstionUpdate(bool isFromAbout,
                                   std::function<void()> showVersionUpdateViewControllerCompletion);
    // YES when the red tip is to be hidden.
    bool checkVersionUpdateRedTipStatus();
    // Stores the offered version under "KQVShowVersionUpdateRedTip".
    void handleSaveLatestVersionForRedTipEvent();
    // The offer screen from the About copy (no close block: the queue is not involved).
    void showVersionUpdateViewController();
    // The "up to date" alert over the top screen of the root stack.
    void handleNotHasUpdateVersionEvent();

    std::shared_ptr<QVVersionUpdateViewController> versionUpdateViewController() const {
        return viewController_;
    }
    void setVersionUpdateViewController(std::shared_ptr<QVVersionUpdateViewController> vc) {
        viewController_ = std::move(vc);
    }
    const std::function<void()>& showVersionUpdateViewControllerBlock() const { return block_; }

    // Installs the main frame's red-tip question (QVApplicationSteps).
    static void installApplicationSteps();

  private:
    QVVerstionUpdateMgr() = default;
    // The installed version is older than the copied offer and an update type is set.
    bool hasNewerOffer();

    std::shared_ptr<QVVersionUpdateInfo> info_;
    std::shared_ptr<QVVersionUpdateViewController> viewController_;
    std::function<void()> block_;
};
