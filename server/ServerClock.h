#pragma once
// The server's clock, in milliseconds since 1970. Tests move it: an offset from the real
// clock, a fixed time, or a source function (QVTestServer follows the app's run-loop
// clock this way). Thread-safe: request threads read it while tests set it.
//
// Work the server does by itself for a past moment (a standing order due at 00:00 of a day
// the clock jumped over) runs inside a Scope: on that thread, for as long as the scope
// lives, nowMs() answers the moment, so every record written is dated when it was due.

#include <cstdint>
#include <functional>
#include <mutex>

namespace qvserver {

class ServerClock {
  public:
    using Source = std::function<double()>;  // seconds since 1970

    // The current server time: the scope's moment on a thread inside a Scope of this clock;
    // otherwise source (or the real clock) plus the offset, or the fixed time when one is set.
    std::int64_t nowMs() const;

    void setOffsetMs(std::int64_t offsetMs);
    void setFixedMs(std::int64_t fixedMs);
    // Moves the clock on by deltaMs: the fixed time when one is set, else the offset.
    void advanceMs(std::int64_t deltaMs);
    // A null source means the real clock.
    void setSource(Source source);
    // Back to the real clock, no offset, no fixed time.
    void reset();

    class Scope {
      public:
        Scope(const ServerClock& clock, std::int64_t atMs);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        const ServerClock* previousClock_;
        std::int64_t previousMs_;
    };

  private:
    mutable std::mutex mutex_;
    Source source_;
    std::int64_t offsetMs_ = 0;
    bool fixed_ = false;
    std::int64_t fixedMs_ = 0;
};

}  // namespace qvserver
