#pragma once
// The server's clock, in milliseconds since 1970. Tests move it: an offset from the real
// clock, a fixed time, or a source function (QVTestServer follows the app's run-loop
// clock this way). Thread-safe: request threads read it while tests set it.

#include <cstdint>
#include <functional>
#include <mutex>

namespace qvserver {

class ServerClock {
  public:
    using Source = std::function<double()>;  // seconds since 1970

    // The current server time: source (or the real clock) plus the offset, or the fixed
    // time when one is set.
    std::int64_t nowMs() const;

    void setOffsetMs(std::int64_t offsetMs);
    void setFixedMs(std::int64_t fixedMs);
    // A null source means the real clock.
    void setSource(Source source);
    // Back to the real clock, no offset, no fixed time.
    void reset();

  private:
    mutable std::mutex mutex_;
    Source source_;
    std::int64_t offsetMs_ = 0;
    bool fixed_ = false;
    std::int64_t fixedMs_ = 0;
};

}  // namespace qvserver
