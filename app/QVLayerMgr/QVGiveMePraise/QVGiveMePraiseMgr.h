#pragma once
// The rate-app kind of the pop-up layer queue: once per app version a logged-in user is
// asked to rate the app, seven days (of server time) after the version was first seen, or
// at once when the user has just completed the new-user task. The server chooses between
// the system's rating prompt and the app's own layer; the config center's switch
// ("KQVShowPraiseKey") turns the feature off.
//
// Main thread only. The layer screen's block holds the manager weakly (it is process-wide).

#include <cstdint>
#include <memory>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "platform/ui/ViewController.h"

class QVGiveMePraiseController;

inline constexpr const char KQVGiveMePraiseVersionKey[] = "KQVGiveMePraiseVersionKey";
inline constexpr const char KQVGiveMePraiseServerTimeKey[] = "KQVGiveMePraiseServerTimeKey";

class QVGiveMePraiseMgr {
  public:
    static constexpr double kPraiseDelayMs = 604800000.0;  // seven days

    static QVGiveMePraiseMgr& shareInstance();

    // Set by the layer queue after each successful reply: the envelope's server time (ms)
    // and "giveMePraiseInfo"."reviewStatus" (1: the system's prompt where there is one).
    void setServerTime(double serverTime) { serverTime_ = serverTime; }
    double serverTime() const { return serverTime_; }
    void setGiveMePraiseInAppShowStatus(std::int64_t status) { inAppShowStatus_ = status; }
    std::int64_t giveMePraiseInAppShowStatus() const { return inAppShowStatus_; }

    // The queue's due check (kind bit 0x20). Starts the version's timer on its first call
    // in a new app version.
    bool isShowGiveMePraiseView();
    // The queue's show operation.
    void showGiveMePraiseViewController();

    // The stored version is the installed one and the home tab is selected.
    bool isWillShowLayer();
    // Shown for this version: task flag 0, stored time -1.
    void setGiveMePraiseShowFlag();
    // Made on first use and kept.
    std::shared_ptr<QVGiveMePraiseController> giveMePraiseController();
    std::shared_ptr<platform::ui::ViewController> mainViewController();
    // The user's choice on the app's layer: YES rate, NO cancel.
    void handleGiveMePraiseControllerClickEvent(bool isPraise);

  private:
    QVGiveMePraiseMgr() = default;

    double serverTime_ = 0;
    std::int64_t inAppShowStatus_ = 0;
    std::shared_ptr<QVGiveMePraiseController> controller_;
    std::weak_ptr<platform::ui::ViewController> mainViewController_;
};
