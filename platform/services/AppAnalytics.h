#pragma once
// The app-analytics kit and its ad-tracking part: sessions, events, pages, and the
// registration and login conversions.
//
// Threading: any thread. Every call is fire-and-forget: the kit reports nothing back, so the
// stand-in only records (and counts an event as accepted only once a session has started).

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/StandIn.h"

namespace platform::services {

class AppAnalytics {
  public:
    virtual ~AppAnalytics() = default;
    virtual void sessionStarted(const std::string& appId, const std::string& channelId) = 0;
    virtual void trackEvent(const std::string& eventId) = 0;
    virtual void trackEvent(const std::string& eventId, const std::string& label) = 0;
    virtual void trackEvent(const std::string& eventId, const std::string& label,
                            const nlohmann::json& parameters) = 0;
    virtual void trackPageBegin(const std::string& pageName) = 0;
    virtual void trackPageEnd(const std::string& pageName) = 0;
    // The ad-tracking part.
    virtual void adTrackingInit(const std::string& appId, const std::string& channelId) = 0;
    virtual void adTrackingOnRegister(const std::string& accountId) = 0;
    virtual void adTrackingOnLogin(const std::string& accountId) = 0;
};

class AppAnalyticsStandIn : public StandIn, public AppAnalytics {
  public:
    AppAnalyticsStandIn();

    void sessionStarted(const std::string& appId, const std::string& channelId) override;
    void trackEvent(const std::string& eventId) override;
    void trackEvent(const std::string& eventId, const std::string& label) override;
    void trackEvent(const std::string& eventId, const std::string& label,
                    const nlohmann::json& parameters) override;
    void trackPageBegin(const std::string& pageName) override;
    void trackPageEnd(const std::string& pageName) override;
    void adTrackingInit(const std::string& appId, const std::string& channelId) override;
    void adTrackingOnRegister(const std::string& accountId) override;
    void adTrackingOnLogin(const std::string& accountId) override;

    // A kit that fails to start (bad app id, told to fail) accepts no events.
    void setStartFails(bool fails);
    bool isSessionStarted() const;
    // Event ids the kit accepted, in order.
    std::vector<std::string> acceptedEventIds() const;

  protected:
    void resetState() override;

  private:
    void trackLocked(const std::string& eventId);

    bool startFails_ = false;
    bool started_ = false;
    std::vector<std::string> accepted_;
};

}  // namespace platform::services
