#pragma once
// The social-sharing kit that drives the WeChat, QQ and Weibo client libraries: platform
// registration, share parameters built per platform, and the share itself.
//
// Ordering and threading:
//  - registerActivePlatforms may run on a background queue; it calls the import callback and
//    then the configuration callback once per platform, in the listed order, on the calling
//    thread, before it returns. The kit is ready to share when it returns.
//  - share() never answers inside the call; a state handler, when given, hears exactly one
//    final state (success, fail or cancel) on the main loop. Without a handler nothing is
//    reported, as the real kit does.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/StandIn.h"

namespace platform::services {

// Platform numbers of the kit.
enum SharePlatformType : int {
    SharePlatformUnknown = 0,
    SharePlatformSinaWeibo = 1,
    SharePlatformQZone = 6,
    SharePlatformWechatSession = 22,
    SharePlatformWechatTimeline = 23,
    SharePlatformQQFriend = 24,
    SharePlatformWechat = 997,  // the WeChat family (registration)
    SharePlatformQQ = 998,      // the QQ family (registration)
};

// Content types of the kit.
enum ShareContentType : int {
    ShareContentAuto = 0,
    ShareContentText = 1,
    ShareContentImage = 2,
    ShareContentWebPage = 3,
};

enum class ShareResponseState { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

// How Weibo and QQ may authorize: through the client app, a web page, or either.
enum class ShareAuthType { Both = 0, SSO = 1, Web = 2 };

// Keys of the app's information dictionary from which the kit reads its own app key and secret.
inline constexpr const char* kShareKitAppKeyInfoKey = "MOBAppKey";
inline constexpr const char* kShareKitAppSecretInfoKey = "MOBAppSecret";

inline constexpr const char* kShareErrorDomain = "ShareKit";

// A platform's settings, filled by the app's configuration callback.
class SharePlatformConfiguration {
  public:
    void setupSinaWeibo(const std::string& appKey, const std::string& appSecret,
                        const std::string& redirectUri, ShareAuthType authType);
    void setupWeChat(const std::string& appId, const std::string& appSecret);
    void setupQQ(const std::string& appId, const std::string& appKey, ShareAuthType authType);

    const nlohmann::json& values() const { return values_; }

  private:
    nlohmann::json values_ = nlohmann::json::object();
};

// The parameters of one share, built by the platform's builder.
class ShareParams {
  public:
    void setupWeChatParams(const std::string& text, const std::string& title,
                           const std::string& url, const std::string& thumbImage,
                           const std::string& image, const std::string& musicFileURL,
                           const std::string& extInfo, const std::string& fileData,
                           const std::string& emoticonData, ShareContentType type,
                           int platformSubType);
    void setupQQParams(const std::string& text, const std::string& title, const std::string& url,
                       const std::string& thumbImage, const std::string& image,
                       ShareContentType type, int platformSubType);
    void setupSinaWeiboParams(const std::string& text, const std::string& title,
                              const std::string& image, const std::string& url, double latitude,
                              double longitude, const std::string& objectID, ShareContentType type);
    // Share through the installed client app rather than the kit's own web form.
    void enableUseClientShare();

    const nlohmann::json& values() const { return values_; }

  private:
    nlohmann::json values_ = nlohmann::json::object();
};

using ShareStateHandler = std::function<void(ShareResponseState state, const Error* error)>;

class ShareKit {
  public:
    virtual ~ShareKit() = default;
    virtual void registerActivePlatforms(
        const std::vector<int>& platforms, std::function<void(int platform)> onImport,
        std::function<void(int platform, SharePlatformConfiguration& config)> onConfiguration) = 0;
    // Called from the import callback: connect a platform's client library.
    virtual void connectWeChat() = 0;
    virtual void connectQQ() = 0;  // with its authorization part
    virtual void connectWeibo() = 0;
    // Opens the client app with the content; the handler may be empty.
    virtual void share(int platformType, const ShareParams& params, ShareStateHandler handler) = 0;
};

class ShareKitStandIn : public StandIn, public ShareKit {
  public:
    ShareKitStandIn();

    void registerActivePlatforms(
        const std::vector<int>& platforms, std::function<void(int platform)> onImport,
        std::function<void(int platform, SharePlatformConfiguration& config)> onConfiguration)
        override;
    void connectWeChat() override;
    void connectQQ() override;
    void connectWeibo() override;
    void share(int platformType, const ShareParams& params, ShareStateHandler handler) override;

    // Answers of shares that reach the client app (default success). A share to a platform
    // that was never registered and connected, or whose client app is missing, fails.
    AnswerScript<NoValue>& shareAnswers() { return shareAnswers_; }
    // The settings the configuration callback gave a registration platform (997, 998, 1).
    nlohmann::json configuration(int platform) const;
    bool isConnected(int registrationPlatform) const;

  protected:
    void resetState() override;

  private:
    std::vector<int> registered_;
    std::vector<int> connected_;
    nlohmann::json configurations_ = nlohmann::json::object();
    AnswerScript<NoValue> shareAnswers_;
};

}  // namespace platform::services
