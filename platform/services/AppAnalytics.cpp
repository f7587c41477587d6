/*
 * Records analytics and ad-tracking calls and models which events a started kit would accept.
 * sessionStarted decides whether the session runs, and each trackEvent overload records its call
 * and then passes the event id to trackLocked, which keeps it if the session is up. Page and
 * ad-tracking calls are recorded without looking at the session.
 */
#include "platform/services/AppAnalytics.h"

namespace platform::services {

AppAnalyticsStandIn::AppAnalyticsStandIn() : StandIn("appAnalytics") {}

void AppAnalyticsStandIn::resetState() {
    startFails_ = false;
    started_ = false;
    accepted_.clear();
}

void AppAnalyticsStandIn::sessionStarted(const std::string& appId, const std::string& channelId) {
    std::lock_guard lock(mutex_);
    record("sessionStarted", {{"appId", appId}, {"channelId", channelId}});
    // Each call decides afresh: a start with an empty app id after a good one leaves the session
    // stopped.
    started_ = !startFails_ && !appId.empty();
}

void AppAnalyticsStandIn::trackLocked(const std::string& eventId) {
    // Call with mutex_ held. An event tracked before the start is dropped for good: it is not
    // replayed when a session starts later.
    if (started_ && !eventId.empty()) accepted_.push_back(eventId);
}

void AppAnalyticsStandIn::trackEvent(const std::string& eventId) {
    std::lock_guard lock(mutex_);
    record("trackEvent", {{"eventId", eventId}});
    trackLocked(eventId);
}

void AppAnalyticsStandIn::trackEvent(const std::string& eventId, const std::string& label) {
    std::lock_guard lock(mutex_);
    record("trackEvent", {{"eventId", eventId}, {"label", label}});
    trackLocked(eventId);
}

void AppAnalyticsStandIn::trackEvent(const std::string& eventId, const std::string& label,
                                     const nlohmann::json& parameters) {
    std::lock_guard lock(mutex_);
    record("trackEvent", {{"eventId", eventId}, {"label", label}, {"parameters", parameters}});
    trackLocked(eventId);
}

void AppAnalyticsStandIn::trackPageBegin(const std::string& pageName) {
    record("trackPageBegin", {{"pageName", pageName}});
}

void AppAnalyticsStandIn::trackPageEnd(const std::string& pageName) {
    record("trackPageEnd", {{"pageName", pageName}});
}

void AppAnalyticsStandIn::adTrackingInit(const std::string& appId, const std::string& channelId) {
    record("adTrackingInit", {{"appId", appId}, {"channelId", channelId}});
}

void AppAnalyticsStandIn::adTrackingOnRegister(const std::string& accountId) {
    record("adTrackingOnRegister", {{"accountId", accountId}});
}

void AppAnalyticsStandIn::adTrackingOnLogin(const std::string& accountId) {
    record("adTrackingOnLogin", {{"accountId", accountId}});
}

void AppAnalyticsStandIn::setStartFails(bool fails) {
    std::lock_guard lock(mutex_);
    // Read at the next sessionStarted; a session already running goes on accepting events.
    startFails_ = fails;
}

bool AppAnalyticsStandIn::isSessionStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

std::vector<std::string> AppAnalyticsStandIn::acceptedEventIds() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller's list does not change while other threads track events.
    return accepted_;
}

}  // namespace platform::services
