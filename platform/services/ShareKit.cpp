/*
 * Simulates a share kit that passes content to WeChat, QQ or Weibo. Registration stores the
 * platform list, then lets the app connect each platform and fill in its configuration through
 * callbacks. A share maps its target to the platform it belongs to, checks that this platform is
 * both registered and connected and, for client sharing, that its app is installed, and only then
 * draws a scripted answer. The result goes to the state handler in a queued step; the
 * configuration and parameter classes simply collect values as JSON.
 */
#include "platform/services/ShareKit.h"

#include <algorithm>
#include <memory>

#include "platform/services/Services.h"

namespace platform::services {

void SharePlatformConfiguration::setupSinaWeibo(const std::string& appKey,
                                                const std::string& appSecret,
                                                const std::string& redirectUri,
                                                ShareAuthType authType) {
    // Assignment replaces the whole object, so when several setup calls are made on one
    // configuration, only the last one counts.
    values_ = {{"appKey", appKey},
               {"appSecret", appSecret},
               {"redirectUri", redirectUri},
               {"authType", static_cast<int>(authType)}};
}

void SharePlatformConfiguration::setupWeChat(const std::string& appId,
                                             const std::string& appSecret) {
    values_ = {{"appId", appId}, {"appSecret", appSecret}};
}

void SharePlatformConfiguration::setupQQ(const std::string& appId, const std::string& appKey,
                                         ShareAuthType authType) {
    values_ = {{"appId", appId}, {"appKey", appKey}, {"authType", static_cast<int>(authType)}};
}

void ShareParams::setupWeChatParams(const std::string& text, const std::string& title,
                                    const std::string& url, const std::string& thumbImage,
                                    const std::string& image, const std::string& musicFileURL,
                                    const std::string& extInfo, const std::string& fileData,
                                    const std::string& emoticonData, ShareContentType type,
                                    int platformSubType) {
    // Merges instead of replacing: keys from earlier calls that are not named here survive, among
    // them clientShare, so enableUseClientShare works before or after this call. Keys that are
    // named take the new value, even an empty one.
    values_.update({{"text", text},
                    {"title", title},
                    {"url", url},
                    {"thumbImage", thumbImage},
                    {"image", image},
                    {"musicFileURL", musicFileURL},
                    {"extInfo", extInfo},
                    {"fileData", fileData},
                    {"emoticonData", emoticonData},
                    {"type", static_cast<int>(type)},
                    {"platform", platformSubType}});
}

void ShareParams::setupQQParams(const std::string& text, const std::string& title,
                                const std::string& url, const std::string& thumbImage,
                                const std::string& image, ShareContentType type,
                                int platformSubType) {
    values_.update({{"text", text},
                    {"title", title},
                    {"url", url},
                    {"thumbImage", thumbImage},
                    {"image", image},
                    {"type", static_cast<int>(type)},
                    {"platform", platformSubType}});
}

void ShareParams::setupSinaWeiboParams(const std::string& text, const std::string& title,
                                       const std::string& image, const std::string& url,
                                       double latitude, double longitude,
                                       const std::string& objectID, ShareContentType type) {
    // There is no sub-type parameter here as there is for WeChat and QQ, since Weibo has a single
    // target; the platform value is therefore fixed.
    values_.update({{"text", text},
                    {"title", title},
                    {"image", image},
                    {"url", url},
                    {"latitude", latitude},
                    {"longitude", longitude},
                    {"objectID", objectID},
                    {"type", static_cast<int>(type)},
                    {"platform", static_cast<int>(SharePlatformSinaWeibo)}});
}

// Makes share() fail with code 208 when the target's app is missing; without this flag a missing
// app does not stop a share.
void ShareParams::enableUseClientShare() { values_["clientShare"] = true; }

ShareKitStandIn::ShareKitStandIn() : StandIn("shareKit") {}

void ShareKitStandIn::resetState() {
    registered_.clear();
    connected_.clear();
    configurations_ = nlohmann::json::object();
    shareAnswers_ = AnswerScript<NoValue>();
}

void ShareKitStandIn::registerActivePlatforms(
    const std::vector<int>& platforms, std::function<void(int platform)> onImport,
    std::function<void(int platform, SharePlatformConfiguration& config)> onConfiguration) {
    {
        std::lock_guard lock(mutex_);
        record("registerActivePlatforms", {{"platforms", platforms}});
        // Replaces the earlier list, whereas connected_ and configurations_ keep their entries
        // from previous registrations until a reset.
        registered_ = platforms;
    }
    // The callbacks run outside the lock: they call back into connect*().
    for (int platform : platforms) {
        if (onImport) onImport(platform);
        SharePlatformConfiguration config;
        if (onConfiguration) onConfiguration(platform, config);
        std::lock_guard lock(mutex_);
        // JSON object keys are strings, so platform 1 is stored under "1"; configuration() builds
        // its key the same way. Without an onConfiguration callback the untouched default
        // configuration is stored. The lock ends with each pass, so it is free again for the next
        // callbacks.
        configurations_[std::to_string(platform)] = config.values();
    }
}

void ShareKitStandIn::connectWeChat() {
    std::lock_guard lock(mutex_);
    record("connectWeChat");
    // Connecting twice adds a second entry, which does no harm because the list is only searched
    // for presence.
    connected_.push_back(SharePlatformWechat);
}

void ShareKitStandIn::connectQQ() {
    std::lock_guard lock(mutex_);
    record("connectQQ");
    connected_.push_back(SharePlatformQQ);
}

void ShareKitStandIn::connectWeibo() {
    std::lock_guard lock(mutex_);
    record("connectWeibo");
    connected_.push_back(SharePlatformSinaWeibo);
}

namespace {

// The registration platform that a share target belongs to.
int familyOf(int platformType) {
    // Weibo has one id for both registration and sharing, while WeChat and QQ each have two
    // targets under one registration platform. An id not listed here becomes SharePlatformUnknown,
    // which share() rejects.
    switch (platformType) {
        case SharePlatformWechatSession:
        case SharePlatformWechatTimeline:
            return SharePlatformWechat;
        case SharePlatformQQFriend:
        case SharePlatformQZone:
            return SharePlatformQQ;
        case SharePlatformSinaWeibo:
            return SharePlatformSinaWeibo;
        default:
            return SharePlatformUnknown;
    }
}

bool clientAppInstalled(int family) {
    auto& services = Services::shared();
    switch (family) {
        case SharePlatformWechat:
            // canOpenClientAppURL gives nullopt for a scheme it does not know; value_or turns that
            // into "not installed".
            return services.canOpenClientAppURL("weixin://").value_or(false);
        case SharePlatformQQ:
            return services.canOpenClientAppURL("mqq://").value_or(false);
        case SharePlatformSinaWeibo:
            return services.canOpenClientAppURL("sinaweibo://").value_or(false);
        default:
            return false;
    }
}

}  // namespace

void ShareKitStandIn::share(int platformType, const ShareParams& params,
                            ShareStateHandler handler) {
    int family = familyOf(platformType);
    // Asked before taking our lock: it reads other stand-ins.
    bool installed = clientAppInstalled(family);

    std::lock_guard lock(mutex_);
    // Recorded before the checks, so refused shares show up too, and before the handler is moved
    // away below, so hasStateHandler is right.
    record("share", {{"platform", platformType},
                     {"params", params.values()},
                     {"hasStateHandler", static_cast<bool>(handler)}});

    Answer<NoValue> answer = Answer<NoValue>::success();
    // Both lists must hold the family: a platform that was registered but never connected is
    // refused, and so is one connected without being registered. For a timeline share the search
    // is for SharePlatformWechat, not for the timeline id.
    bool ready = family != SharePlatformUnknown &&
                 std::find(registered_.begin(), registered_.end(), family) != registered_.end() &&
                 std::find(connected_.begin(), connected_.end(), family) != connected_.end();
    // The order decides the error: a share to an unregistered platform whose app is also missing
    // reports 200, not 208.
    if (!ready) {
        answer = Answer<NoValue>::failure(
            serviceError(kShareErrorDomain, 200, "platform not registered"));
    } else if (!installed && params.values().value("clientShare", false)) {
        answer = Answer<NoValue>::failure(
            serviceError(kShareErrorDomain, 208, "client app not installed"));
    } else {
        // Drawn only once the checks have passed, so a refused share leaves the next scripted
        // answer for a later one. A share without a handler still uses one up.
        answer = shareAnswers_.next();
    }
    if (!handler) return;
    // The answer is captured by value, so what the handler receives is already settled here,
    // whatever happens to the script before delivery.
    answerLocked([handler = std::move(handler), answer] {
        switch (answer.outcome) {
            case Outcome::Success:
                handler(ShareResponseState::Success, nullptr);
                break;
            case Outcome::Failure:
                // The error pointer refers to the copy held by this lambda, so a handler that
                // needs the error after it returns has to copy it. The other outcomes pass null.
                handler(ShareResponseState::Fail, &answer.error);
                break;
            case Outcome::Cancel:
                handler(ShareResponseState::Cancel, nullptr);
                break;
        }
    });
}

nlohmann::json ShareKitStandIn::configuration(int platform) const {
    std::lock_guard lock(mutex_);
    auto key = std::to_string(platform);
    // The contains check is required: on a const object, operator[] cannot insert a missing key,
    // and using it for one is undefined behaviour. An unknown platform gives a null value.
    return configurations_.contains(key) ? configurations_[key] : nlohmann::json();
}

bool ShareKitStandIn::isConnected(int registrationPlatform) const {
    std::lock_guard lock(mutex_);
    // Tells only whether a connect call was made since the last reset; share() needs the
    // registration as well. It expects a registration platform, so a target id such as
    // SharePlatformQZone must first be mapped to its family.
    return std::find(connected_.begin(), connected_.end(), registrationPlatform) !=
           connected_.end();
}

}  // namespace platform::services
