#pragma once
// The push service's client library: notification registration, start, device token,
// messages handed over, alias and tags, badge reset, the registration id, and the
// notification-centre callbacks of messages that arrive.
//
// Ordering and threading (main thread):
//  - After setupWithOption the client signs in to its server asynchronously; on success it
//    gets a registration id and then calls the network-did-login handler, on the main loop.
//    Until then (and for ever after a failed sign-in) registrationID() is "".
//  - setAlias/setTags answer their completion (when one is given) once, on the main loop.
//  - Injected messages (deliverForegroundNotification, deliverNotificationResponse) reach
//    the registered delegate on the main loop, in injection order; they are not held.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "platform/services/StandIn.h"

namespace platform::services {

// Notification types and presentation options (bit mask): badge 1, sound 2, alert 4.
enum PushNotificationOptions : int {
    PushNotificationBadge = 1,
    PushNotificationSound = 2,
    PushNotificationAlert = 4,
};

inline constexpr const char* kPushErrorDomain = "PushService";

struct PushNotification {
    nlohmann::json userInfo = nlohmann::json::object();
    bool isRemote = true;  // triggered by a remote push (not a local notification)
};

// The notification-centre callbacks the push client forwards to the app.
class PushNotificationCenterDelegate {
  public:
    virtual ~PushNotificationCenterDelegate() = default;
    // A notification arrives while the app is in the foreground; the completion takes the
    // presentation options.
    virtual void willPresentNotification(const PushNotification& notification,
                                         std::function<void(int options)> completionHandler) = 0;
    // The user acted on a notification.
    virtual void didReceiveNotificationResponse(const PushNotification& notification,
                                                std::function<void()> completionHandler) = 0;
};

using PushAliasCompletion = std::function<void(int resCode, const std::string& alias, int seq)>;
using PushTagsCompletion =
    std::function<void(int resCode, const std::set<std::string>& tags, int seq)>;

class PushService {
  public:
    virtual ~PushService() = default;
    virtual void registerForRemoteNotificationConfig(
        int types, std::weak_ptr<PushNotificationCenterDelegate> delegate) = 0;
    virtual void setupWithOption(const nlohmann::json& launchOptions, const std::string& appKey,
                                 const std::string& channel, bool apsForProduction,
                                 const std::optional<std::string>& advertisingIdentifier) = 0;
    virtual void registerDeviceToken(const std::string& deviceToken) = 0;
    virtual void handleRemoteNotification(const nlohmann::json& userInfo) = 0;
    // Completions may be empty.
    virtual void setAlias(const std::string& alias, PushAliasCompletion completion, int seq) = 0;
    virtual void setTags(const std::set<std::string>& tags, PushTagsCompletion completion,
                         int seq) = 0;
    virtual void resetBadge() = 0;
    virtual std::string registrationID() = 0;
    // The client's notice that it has signed in to the push server.
    virtual void setNetworkDidLoginHandler(std::function<void()> handler) = 0;
};

class PushServiceStandIn : public StandIn, public PushService {
  public:
    PushServiceStandIn();

    void registerForRemoteNotificationConfig(
        int types, std::weak_ptr<PushNotificationCenterDelegate> delegate) override;
    void setupWithOption(const nlohmann::json& launchOptions, const std::string& appKey,
                         const std::string& channel, bool apsForProduction,
                         const std::optional<std::string>& advertisingIdentifier) override;
    void registerDeviceToken(const std::string& deviceToken) override;
    void handleRemoteNotification(const nlohmann::json& userInfo) override;
    void setAlias(const std::string& alias, PushAliasCompletion completion, int seq) override;
    void setTags(const std::set<std::string>& tags, PushTagsCompletion completion,
                 int seq) override;
    void resetBadge() override;
    std::string registrationID() override;
    void setNetworkDidLoginHandler(std::function<void()> handler) override;

    // Sign-in answer after setup: success carries the registration id (default
    // "stand-in-registration-id"); failure or cancel leaves the id empty and sends no notice.
    AnswerScript<std::string>& signInAnswers() { return signInAnswers_; }
    // Alias and tag answers: success is result code 0, a failure gives its error code.
    AnswerScript<NoValue>& tagAliasAnswers() { return tagAliasAnswers_; }

    // The state the app has handed over so far.
    std::optional<std::string> alias() const;
    std::optional<std::set<std::string>> tags() const;

    // Messages arriving (the test or simulator injects them).
    void deliverForegroundNotification(const nlohmann::json& userInfo, bool isRemote = true);
    void deliverNotificationResponse(const nlohmann::json& userInfo, bool isRemote = true);

  protected:
    void resetState() override;

  private:
    std::weak_ptr<PushNotificationCenterDelegate> delegate_;
    std::function<void()> didLogin_;
    std::string registrationId_;
    std::optional<std::string> alias_;
    std::optional<std::set<std::string>> tags_;
    AnswerScript<std::string> signInAnswers_;
    AnswerScript<NoValue> tagAliasAnswers_;
};

}  // namespace platform::services
