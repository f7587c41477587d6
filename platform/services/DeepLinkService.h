#pragma once
// The deep-link service's client library: a session started with the launch options and a
// link handler, and the URLs and universal links the app hands to it.
//
// Ordering and threading (main thread):
//  - The handler is never called inside initSession, handleURL or continueUserActivity; the
//    stand-in posts it to the main loop: once after initSession (the launch's own link, or
//    empty parameters), and once per URL or activity the service takes.
//  - Injected links (openLink, failLink) reach the handler on the main loop, in order.
//  - Without a session (no handler) answers and injected links are dropped.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/services/StandIn.h"

namespace platform::services {

inline constexpr const char* kDeepLinkErrorDomain = "DeepLinkService";

// The link's parameters (a dictionary) and, when the service failed, an error.
using DeepLinkHandler =
    std::function<void(const nlohmann::json& params, const std::optional<Error>& error)>;

class DeepLinkService {
  public:
    virtual ~DeepLinkService() = default;
    virtual void initSession(const nlohmann::json& launchOptions,
                             bool automaticallyDisplayDeepLinkController,
                             DeepLinkHandler handler) = 0;
    // True when the service took the URL (it then calls the handler).
    virtual bool handleURL(const std::string& url) = 0;
    virtual bool continueUserActivity(const std::string& webpageURL) = 0;
};

class DeepLinkStandIn : public StandIn, public DeepLinkService {
  public:
    DeepLinkStandIn();

    void initSession(const nlohmann::json& launchOptions,
                     bool automaticallyDisplayDeepLinkController, DeepLinkHandler handler) override;
    bool handleURL(const std::string& url) override;
    bool continueUserActivity(const std::string& webpageURL) override;

    // The session's first answer (default: empty parameters, no link).
    AnswerScript<nlohmann::json>& sessionAnswers() { return sessionAnswers_; }
    // What a URL or activity resolves to (default: empty parameters). Cancel calls nothing.
    AnswerScript<nlohmann::json>& linkAnswers() { return linkAnswers_; }
    // Whether handleURL/continueUserActivity take URLs (default yes).
    void setTakesURLs(bool takes);

    // A link resolved by the service arrives (the test or simulator injects it).
    void openLink(const nlohmann::json& params);
    void failLink(const Error& error);

  protected:
    void resetState() override;

  private:
    void answerWithLocked(const Answer<nlohmann::json>& answer);

    DeepLinkHandler handler_;
    bool takesURLs_ = true;
    AnswerScript<nlohmann::json> sessionAnswers_;
    AnswerScript<nlohmann::json> linkAnswers_;
};

}  // namespace platform::services
