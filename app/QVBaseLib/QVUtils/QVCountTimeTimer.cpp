/*
 * Runs a platform timer on the main thread and reports the seconds since its start. setIsOpen
 * passes the request to applyOpen, which replaces the platform timer and notes the start time;
 * each firing then runs tick. The destructor clears the shared alive_ flag, which posted blocks
 * and timer callbacks check before they touch the object.
 */
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"

#include <thread>

namespace {

// The thread that runs the main loop: the one that first asked for it.
bool onMainThread() {
    static const std::thread::id mainId = std::this_thread::get_id();
    return std::this_thread::get_id() == mainId;
}

// Calls onMainThread while statics are initialised, so the noted id does not depend on which
// thread first calls setIsOpen.
const bool kMainThreadNoted = onMainThread();

}  // namespace

QVCountTimeTimer::~QVCountTimeTimer() {
    *alive_ = false;
    if (timer_) timer_->invalidate();
}

void QVCountTimeTimer::setIsOpen(bool open) {
    isOpen_ = open;
    (void)kMainThreadNoted;
    if (onMainThread()) {
        applyOpen(open);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    platform::RunLoop::main().post([this, alive, open] {
        auto flag = alive.lock();
        if (flag && *flag) applyOpen(open);
    });
}

void QVCountTimeTimer::applyOpen(bool open) {
    // The old timer is stopped before a new one is made, so a restart never leaves two ticking.
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (!open) return;
    std::weak_ptr<bool> alive = alive_;
    timer_ = platform::Timer::scheduledTimer(timeInterval_, isTimerLoopRepeate_,
                                             [this, alive](platform::Timer&) {
                                                 auto flag = alive.lock();
                                                 if (flag && *flag) tick();
                                             });
    startTime_ = platform::RunLoop::main().now();
}

void QVCountTimeTimer::tick() {
    double elapsed = platform::RunLoop::main().now() - startTime_;
    // The delegate may drop this timer; the block then is not called.
    std::shared_ptr<bool> alive = alive_;
    if (auto d = delegate_.lock()) d->notifyCountTimeCallBack(*this, elapsed);
    // Read through the local copy, because alive_ itself is gone if the delegate destroyed this
    // object.
    if (!*alive) return;
    // A copy, so the block may replace the stored one while it runs.
    auto block = countTimeCallBackBlock_;
    if (block) block(*this, elapsed);
}
