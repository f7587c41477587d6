#pragma once
// A repeating main-thread timer that reports, on every tick, the seconds elapsed since it
// was last started: first to its delegate, then to its block.
//
// Threading and ordering:
//  - setIsOpen() stores the flag at once; the start or stop itself runs on the main
//    thread (at once when called there, else posted to the main loop).
//  - Opening a running timer restarts it from 0. A one-shot timer leaves isOpen() YES
//    after its single tick.
//  - The delegate is held weakly. Ticks are timed by the main run loop's clock (manual
//    in tests); elapsed = now - startTime, so a late tick does not drift.
//  - The running platform timer does not keep this object alive: destroying it stops
//    the timer.
//  - Configuration (interval, repeat, delegate, block) takes effect at the next start.

#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"

class QVCountTimeTimer;

class QVCountTimeTimerDelegate {
  public:
    virtual ~QVCountTimeTimerDelegate() = default;
    // notifyCountTimeCallBack:withTimeOffset:
    virtual void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) {
        (void)timer;
        (void)timeOffset;
    }
};

class QVCountTimeTimer {
  public:
    using CountTimeCallBackBlock = std::function<void(QVCountTimeTimer& timer, double elapsed)>;

    QVCountTimeTimer() = default;
    ~QVCountTimeTimer();
    QVCountTimeTimer(const QVCountTimeTimer&) = delete;
    QVCountTimeTimer& operator=(const QVCountTimeTimer&) = delete;

    double timeInterval() const { return timeInterval_; }
    void setTimeInterval(double seconds) { timeInterval_ = seconds; }
    bool isTimerLoopRepeate() const { return isTimerLoopRepeate_; }
    void setIsTimerLoopRepeate(bool repeats) { isTimerLoopRepeate_ = repeats; }
    std::shared_ptr<QVCountTimeTimerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QVCountTimeTimerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const CountTimeCallBackBlock& countTimeCallBackBlock() const { return countTimeCallBackBlock_; }
    void setCountTimeCallBackBlock(CountTimeCallBackBlock block) {
        countTimeCallBackBlock_ = std::move(block);
    }

    // YES starts (or restarts) the timer, NO stops it.
    void setIsOpen(bool open);
    bool isOpen() const { return isOpen_; }
    double startTime() const { return startTime_; }
    std::shared_ptr<platform::Timer> timer() const { return timer_; }

  private:
    void applyOpen(bool open);
    void tick();

    double timeInterval_ = 1.0;
    bool isTimerLoopRepeate_ = true;
    bool isOpen_ = false;
    std::weak_ptr<QVCountTimeTimerDelegate> delegate_;
    CountTimeCallBackBlock countTimeCallBackBlock_;
    std::shared_ptr<platform::Timer> timer_;
    double startTime_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
