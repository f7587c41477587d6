#pragma once
// Deep links: starts the deep-link client with the launch options and opens the screen a
// resolved link names by its "$control"."view": "detail" the current product's page,
// "event" the discovery tab, "h5" a web page ("$control"."url"). A link that arrives while
// a lock screen or the first-run guide is up is kept (a newer one replaces it) and opened
// when the user unlocks, logs in, closes the login screen or leaves the guide.
//
// Whether a lock screen or the guide is up is asked of QVApplicationSteps, where the session
// manager and the guide manager answer.
//
// Main thread only. A link opens only while the main frame is on top of the root stack;
// otherwise it is dropped. Either way it opens at most once. The 0.3 s delay before a
// link opens is a main-loop task.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/foundation/Error.h"

class QVLinkMeMgr : public std::enable_shared_from_this<QVLinkMeMgr> {
  public:
    static std::shared_ptr<QVLinkMeMgr> shareLinkMge();

    // Forgets any kept link and starts the client with the link handler.
    void handleDeepLinkWithLaunchOptions(const nlohmann::json& launchOptions);
    // Opens the kept link, if any.
    void handleDeepLinkWithParams();
    // Opens the link's screen at once, or drops the link; forgets the kept link.
    void handleDeepLinkWithParamsDictionary(const nlohmann::json& params);

    const std::optional<nlohmann::json>& paramsDictionary() const { return paramsDictionary_; }
    void setParamsDictionary(std::optional<nlohmann::json> params) {
        paramsDictionary_ = std::move(params);
    }

    // Installs start-up's call of handleDeepLinkWithLaunchOptions (QVApplicationSteps).
    static void installApplicationSteps();

  private:
    void handleLink(const nlohmann::json& params, const std::optional<platform::Error>& error);

    std::optional<nlohmann::json> paramsDictionary_;
};
