/*
 * Answers the time from the calling thread's scope first, then from shared state under mutex_: a
 * fixed time, or else a base clock plus an offset.
 */
#include "server/ServerClock.h"

#include <chrono>
#include <cmath>

namespace qvserver {
namespace {

// The scope a thread is in: which clock it overrides and with what moment.
thread_local const ServerClock* scopedClock = nullptr;
thread_local std::int64_t scopedMs = 0;

}  // namespace

std::int64_t ServerClock::nowMs() const {
    // Needs no lock, as both scope variables belong to this thread.
    if (scopedClock == this) return scopedMs;
    std::lock_guard lock(mutex_);
    if (fixed_) return fixedMs_;
    double seconds;
    if (source_) {
        // Runs with mutex_ held, so a source must not call back into this clock.
        seconds = source_();
    } else {
        seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                      .count();
    }
    // Floor rounds down before 1970 too: -0.0005 s gives -1 ms, where a bare cast gives 0.
    return static_cast<std::int64_t>(std::floor(seconds * 1000.0)) + offsetMs_;
}

void ServerClock::setOffsetMs(std::int64_t offsetMs) {
    std::lock_guard lock(mutex_);
    // Without this the fixed time would go on hiding the offset.
    fixed_ = false;
    offsetMs_ = offsetMs;
}

void ServerClock::setFixedMs(std::int64_t fixedMs) {
    std::lock_guard lock(mutex_);
    fixed_ = true;
    fixedMs_ = fixedMs;
}

void ServerClock::advanceMs(std::int64_t deltaMs) {
    std::lock_guard lock(mutex_);
    if (fixed_)
        fixedMs_ += deltaMs;
    else
        offsetMs_ += deltaMs;
}

void ServerClock::setSource(Source source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

void ServerClock::reset() {
    std::lock_guard lock(mutex_);
    source_ = nullptr;
    offsetMs_ = 0;
    fixed_ = false;
    fixedMs_ = 0;
}

ServerClock::Scope::Scope(const ServerClock& clock, std::int64_t atMs)
    : previousClock_(scopedClock), previousMs_(scopedMs) {
    scopedClock = &clock;
    scopedMs = atMs;
}

ServerClock::Scope::~Scope() {
    // Restoring the saved pair lets scopes nest, provided they end in reverse order on their own
    // thread.
    scopedClock = previousClock_;
    scopedMs = previousMs_;
}

}  // namespace qvserver
