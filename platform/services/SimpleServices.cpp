// The fire-and-forget stand-ins: performance monitoring and the rating prompt.

#include "platform/services/PerformanceMonitor.h"
#include "platform/services/StoreReview.h"

namespace platform::services {

PerformanceMonitorStandIn::PerformanceMonitorStandIn() : StandIn("performanceMonitor") {}

// Runs under the lock that reset() already holds, and brings back the initial state: not started,
// with starts allowed to succeed.
void PerformanceMonitorStandIn::resetState() {
    startFails_ = false;
    started_ = false;
}

void PerformanceMonitorStandIn::startWithApplicationToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    record("startWithApplicationToken", {{"token", token}});
    // Assigned on each call rather than only raised, so a second start with an empty token turns
    // started_ back to false.
    started_ = !startFails_ && !token.empty();
}

void PerformanceMonitorStandIn::setStartFails(bool fails) {
    std::lock_guard lock(mutex_);
    startFails_ = fails;
}

bool PerformanceMonitorStandIn::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

StoreReviewStandIn::StoreReviewStandIn() : StandIn("storeReview") {}

void StoreReviewStandIn::resetState() {
    available_ = true;
    showsPrompt_ = true;
    shown_ = 0;
}

bool StoreReviewStandIn::isAvailable() {
    std::lock_guard lock(mutex_);
    record("isAvailable");
    return available_;
}

void StoreReviewStandIn::requestReview() {
    std::lock_guard lock(mutex_);
    record("requestReview");
    // Both flags must be true for the count to rise, while the request is recorded either way. Two
    // requests with showsPrompt_ false therefore leave two records and a count of 0.
    if (available_ && showsPrompt_) ++shown_;
}

void StoreReviewStandIn::setAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

void StoreReviewStandIn::setShowsPrompt(bool shows) {
    std::lock_guard lock(mutex_);
    showsPrompt_ = shows;
}

std::size_t StoreReviewStandIn::promptsShown() const {
    // Reads without recording, so checking the count leaves the call record as it was.
    std::lock_guard lock(mutex_);
    return shown_;
}

}  // namespace platform::services
