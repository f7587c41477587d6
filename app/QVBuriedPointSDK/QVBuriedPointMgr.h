#pragma once
// Fills the collector's configuration and starts its client, keeps the network type
// current, renews the analytics session after more than 60 s in the background and closes
// the open page records when the app terminates.
//
// Threading: configBuriedPointSettings may run on a background queue (start-up) or the
// main thread (login). It fills the configuration at once; reading the reachability
// manager, watching it and starting the client's requests happen on the main run loop (its
// next turn). Every other call is main-thread only.

#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"

class QVBuriedPointMgr {
  public:
    static QVBuriedPointMgr& sharedBuriedPointMgr();

    // userId: the user of a login that has just succeeded, or none at start-up.
    void configBuriedPointSettings(const std::optional<std::string>& userId = std::nullopt);

    // Seconds since 1970 on the run loop's clock; none until the first background entry.
    std::optional<double> enterBackgroundDate() const { return enterBackgroundDate_; }
    void handleAppEnterBackgroundEvent();
    // New session ids after strictly more than 60 s away.
    void handleAppWillEnterForeground();
    // Closes every open page record, oldest first.
    void handleBuriedPointAppWillTerminateEvent();
    // The reachability manager's "netType" changed.
    void observeValueForKeyPath(const std::string& keyPath, const void* ofObject);
    void handleSettingNetTypeEvent();

    std::string handleGetIdentifierForAdvertising();

    // "" when not reachable, else the reachability manager's type.
    static std::string currentNetType();
    // Writes new tranceId / tempUid into the configuration.
    void makeSessionIds();

  private:
    QVBuriedPointMgr() = default;

    std::optional<double> enterBackgroundDate_;
    platform::ObserverToken netTypeObserver_;
    bool openRecorded_ = false;
};
