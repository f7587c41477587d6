#pragma once
// The push service's client as the app uses it: registration and start, alias and tags,
// the badge, the registration id, the notification-centre callbacks, and the one message
// the user tapped while the app was not active, kept until the app is.
//
// Main thread only. Only one message is kept: a later tap replaces it. The 0.2 s hop of
// a tap that finds the app already active is a main-loop task.

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/services/PushService.h"

class QVPushConfigMgr : public platform::services::PushNotificationCenterDelegate,
                        public std::enable_shared_from_this<QVPushConfigMgr> {
  public:
    static std::shared_ptr<QVPushConfigMgr> sharedInstance();

    // Registers for badge, sound and alert with this manager as the notification-centre
    // delegate, then starts the client (no advertising identifier).
    static void setupWithAppKey(const std::string& appKey, const std::string& channel,
                                bool apsForProduction, const nlohmann::json& launchOptions);
    // No completion, sequence number 0.
    static void setAlias(const std::string& alias);
    static void setTags(const std::set<std::string>& tags);
    static void resetBadge();

    // The client's registration id, "" while it has none.
    std::string clientId() const;
    // The delay before the kept message runs on activation: 2 s below iOS 9, 3 s on 9,
    // 1 s on 10 and later.
    double delayTimeSecond() const;

    // A message the user tapped (the app inactive).
    void handleReceivedRemoteNotification(const nlohmann::json& userInfo);
    // Routes the kept message, if any, and forgets it.
    void handleRemoteNotificationEvent();
    const nlohmann::json& userInfo() const { return userInfo_; }

    // ---- Notification centre
    void willPresentNotification(const platform::services::PushNotification& notification,
                                 std::function<void(int options)> completionHandler) override;
    void didReceiveNotificationResponse(const platform::services::PushNotification& notification,
                                        std::function<void()> completionHandler) override;

    // Installs the push calls of start-up, activation and AppDelegate's delivery, and the
    // advert strip's notice screen (QVApplicationSteps).
    static void installApplicationSteps();

  private:
    nlohmann::json userInfo_ = nlohmann::json::object();
};
