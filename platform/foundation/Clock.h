#pragma once
// The time source of the main run loop. Production asks the system; tests and the
// simulator use ManualClock, whose time moves only through RunLoop::advance.
//
// Times are seconds since 1970-01-01 UTC as double (wall time), so dates shown to
// the user and server-time offsets come from the same source as timers.

#include <atomic>
#include <memory>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 UTC.
    virtual double now() const = 0;
    virtual bool isManual() const { return false; }
};

class RealClock final : public Clock {
  public:
    double now() const override;
};

class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start = 1767225600.0 /* 2026-01-01 00:00:00 UTC */) : now_(start) {}
    // Any thread may read the time (an in-process server follows this clock).
    double now() const override { return now_.load(std::memory_order_relaxed); }
    bool isManual() const override { return true; }
    // Moves time without running anything; RunLoop::advance is the way tests move time.
    void set(double t) { now_.store(t, std::memory_order_relaxed); }

  private:
    std::atomic<double> now_;
};

}  // namespace platform
