/*
 * Runs tasks from two queues: posted_ in arrival order, and delayed_ sorted by due time and then
 * sequence, with index_ leading from a task id to its key there. mutex_ guards the queues, and
 * tasks run with it released so they can post, schedule or cancel. runOnce() is one turn;
 * runUntilIdle(), advance() and run() are loops around it. Timer keeps the id of a task on the
 * main loop and cancels it when invalidated or destroyed.
 */
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "platform/foundation/MainThread.h"
#include "platform/foundation/ProcessState.h"

namespace platform {

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

RunLoop::RunLoop() : clock_(std::make_shared<RealClock>()) {}
RunLoop::~RunLoop() = default;

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

std::shared_ptr<ManualClock> RunLoop::useManualClock(double start) {
    auto c = std::make_shared<ManualClock>(start);
    setClock(c);
    return c;
}

void RunLoop::post(Task task, const char* label, std::source_location where) {
    post(std::move(task), TaskOrigin{label, where, {}});
}

void RunLoop::post(Task task, TaskOrigin origin) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(Posted{std::move(task), std::move(origin)});
    }
    wake_.notify_all();
}

RunLoop::TaskId RunLoop::postDelayed(double delaySeconds, Task task, const char* label,
                                     std::source_location where) {
    if (this == &main()) assertIsMainThread();
    TaskId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        // A negative delay counts as zero. The sequence settles ties: two tasks set for 10.5 get
        // keys such as (10.5, 7) and (10.5, 8) and run in the order they were scheduled.
        DueKey key{clock_->now() + (delaySeconds > 0 ? delaySeconds : 0), nextSequence_++};
        delayed_.emplace(key, Delayed{id, 0, std::move(task), TaskOrigin{label, where, {}}});
        index_.emplace(id, key);
    }
    wake_.notify_all();
    return id;
}

RunLoop::TaskId RunLoop::scheduleRepeating(double intervalSeconds, Task task, const char* label,
                                           std::source_location where) {
    if (this == &main()) assertIsMainThread();
    // A zero interval would spin forever in advance(); the platform uses a small floor too.
    if (intervalSeconds < 0.0001) intervalSeconds = 0.0001;
    TaskId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        DueKey key{clock_->now() + intervalSeconds, nextSequence_++};
        delayed_.emplace(
            key, Delayed{id, intervalSeconds, std::move(task), TaskOrigin{label, where, {}}});
        index_.emplace(id, key);
    }
    wake_.notify_all();
    return id;
}

// False for an unknown id and for a one-shot task that has started, since its index entry goes
// before it runs. A repeating task can cancel itself mid-run: its next firing is already indexed
// under the same id.
bool RunLoop::cancel(TaskId id) {
    // The task is destroyed after the lock is released: what it holds may be the last
    // reference to an object whose destructor cancels or posts tasks itself.
    Task dropped;
    {
        std::lock_guard lock(mutex_);
        auto it = index_.find(id);
        if (it == index_.end()) return false;
        auto entry = delayed_.find(it->second);
        if (entry != delayed_.end()) {
            dropped = std::move(entry->second.task);
            delayed_.erase(entry);
        }
        index_.erase(it);
    }
    return true;
}

bool RunLoop::isScheduled(TaskId id) const {
    std::lock_guard lock(mutex_);
    return index_.count(id) != 0;
}

double RunLoop::dueTime(TaskId id) const {
    std::lock_guard lock(mutex_);
    auto it = index_.find(id);
    return it == index_.end() ? -1.0 : it->second.first;
}

bool RunLoop::runNextDueAtOrBefore(double limit) {
    Task task;
    TaskOrigin origin;
    {
        std::lock_guard lock(mutex_);
        if (delayed_.empty()) return false;
        auto it = delayed_.begin();
        if (it->first.first > limit) return false;
        DueKey key = it->first;
        Delayed d = std::move(it->second);
        delayed_.erase(it);
        if (d.interval > 0) {
            // Reschedule before running so the task may cancel itself by id. A timer the
            // clock left behind by more than one interval (the clock was set past it, the
            // device slept) fires once for the firings it missed and keeps its rhythm after
            // now, as the platform's timers do.
            double nextDue = key.first + d.interval;
            // nextDue ends up strictly after now and on the old rhythm: due at 10, interval 2, now
            // 17 gives 12, then floor(5 / 2) + 1 = 3 more intervals, so 18.
            if (const double now = clock_->now(); nextDue <= now)
                nextDue += (std::floor((now - nextDue) / d.interval) + 1) * d.interval;
            DueKey next{nextDue, nextSequence_++};
            index_[d.id] = next;
            // Copied, not moved: the entry going back into the queue needs its own task, and this
            // copy survives a cancel() made while it runs.
            task = d.task;
            if (trace_) origin = d.origin;
            delayed_.emplace(next, std::move(d));
        } else {
            index_.erase(d.id);
            task = std::move(d.task);
            origin = std::move(d.origin);
        }
        // A manual clock steps forward to the due time, so the task reads that time as now; a
        // clock already past it is not set back.
        if (clock_->isManual() && clock_->now() < key.first) {
            static_cast<ManualClock&>(*clock_).set(key.first);
        }
    }
    runTask(task, origin);
    return true;
}

std::size_t RunLoop::runOnce() {
    if (this == &main()) assertIsMainThread();
    std::deque<Posted> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping the queue out fixes the batch: what these tasks post waits for the next turn.
        batch.swap(posted_);
    }
    std::size_t count = 0;
    for (auto& p : batch) {
        runTask(p.task, p.origin);
        ++count;
    }
    double limit = clock_->now();
    // Only tasks already due at the start of the turn; ones that become due while it
    // runs wait for the next turn.
    std::size_t dueNow = 0;
    {
        // limit alone would not hold back new work: under a manual clock standing still, a task
        // scheduled with no delay from inside this turn is due exactly at limit. The count does.
        std::lock_guard lock(mutex_);
        for (auto& [key, d] : delayed_) {
            if (key.first > limit) break;
            ++dueNow;
        }
    }
    while (dueNow-- > 0 && runNextDueAtOrBefore(limit)) ++count;
    return count;
}

// Idle means a turn ran nothing; tasks due later may remain. maxTasks is looked at only between
// turns, so with 10 and turns of 6 tasks it returns 12.
std::size_t RunLoop::runUntilIdle(std::size_t maxTasks) {
    std::size_t total = 0;
    while (total < maxTasks) {
        std::size_t n = runOnce();
        if (n == 0) break;
        total += n;
    }
    return total;
}

// Work posted by one task is finished before the clock moves to the next due time. From 0,
// advance(1) with a timer every 0.4 fires it at 0.4 and 0.8 and leaves the clock at 1.
void RunLoop::advance(double seconds) {
    if (this == &main()) assertIsMainThread();
    if (!clock_->isManual()) throw std::logic_error("RunLoop::advance needs a ManualClock");
    auto& manual = static_cast<ManualClock&>(*clock_);
    const double target = manual.now() + (seconds > 0 ? seconds : 0);
    runUntilIdle();
    while (runNextDueAtOrBefore(target)) runUntilIdle();
    if (manual.now() < target) manual.set(target);
    runUntilIdle();
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        quit_ = false;
    }
    for (;;) {
        runOnce();
        // The lock is held from these checks into the wait, so a post() arriving in between cannot
        // slip by unnoticed.
        std::unique_lock lock(mutex_);
        if (quit_) break;
        if (!posted_.empty()) continue;
        if (delayed_.empty()) {
            wake_.wait(lock, [&] { return quit_ || !posted_.empty() || !delayed_.empty(); });
        } else {
            double wait = delayed_.begin()->first.first - clock_->now();
            if (wait > 0) {
                // Sleeps at most 0.05 s at a time: a wait of 3 becomes 0.05, one of 0.02 stays.
                // setClock() notifies nobody, so this is how a replaced clock gets noticed.
                wake_.wait_for(lock, std::chrono::duration<double>(wait > 0.05 ? 0.05 : wait));
            }
        }
        if (quit_) break;
    }
}

void RunLoop::quit() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
}

void RunLoop::perform(const Task& task, const char* label, bool offLoop,
                      std::source_location where) {
    if (trace_) {
        perform(task, TaskOrigin{label, where, {}}, offLoop);
    } else {
        task();
    }
}

void RunLoop::perform(const Task& task, const TaskOrigin& origin, bool offLoop) {
    if (trace_) {
        // The copy keeps the trace alive if the task itself calls setTrace().
        auto keep = trace_;
        keep->run(task, origin, offLoop);
    } else {
        task();
    }
}

void RunLoop::setTrace(std::shared_ptr<RunLoopTrace> trace) {
    if (this == &main()) assertIsMainThread();
    trace_ = std::move(trace);
    tracing_.store(trace_ != nullptr, std::memory_order_relaxed);
}

// The id counter runs on, so an id kept from before the reset cannot match a task scheduled after
// it.
void RunLoop::reset() {
    // Destroyed outside the lock, as in cancel().
    decltype(posted_) posted;
    decltype(delayed_) delayed;
    {
        std::lock_guard lock(mutex_);
        posted.swap(posted_);
        delayed.swap(delayed_);
        index_.clear();
    }
}

std::size_t RunLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return posted_.size() + delayed_.size();
}

// ---- Timer

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats,
                                             std::function<void(Timer&)> block,
                                             std::source_location where) {
    std::shared_ptr<Timer> t(new Timer(interval, repeats, std::move(block)));
    t->schedule(where);
    return t;
}

Timer::Timer(double interval, bool repeats, std::function<void(Timer&)> block)
    : interval_(interval),
      repeats_(repeats),
      block_(std::move(block)),
      alive_(std::make_shared<bool>(true)) {}

Timer::~Timer() {
    *alive_ = false;
    if (id_) RunLoop::main().cancel(id_);
}

// The body may not touch self until the flag shows the timer still exists: the destructor clears
// it, which covers a body the loop has already taken out of its queue.
void Timer::schedule(std::source_location where) {
    std::weak_ptr<bool> alive = alive_;
    Timer* self = this;
    auto body = [alive, self] {
        auto a = alive.lock();
        if (!a || !*a) return;
        if (!self->repeats_) self->id_ = 0;
        auto block = self->block_;  // the block may invalidate or destroy the timer
        if (block) block(*self);
    };
    id_ = repeats_ ? RunLoop::main().scheduleRepeating(interval_, body, "timer", where)
                   : RunLoop::main().postDelayed(interval_, body, "timer", where);
}

void Timer::invalidate() {
    if (id_) RunLoop::main().cancel(id_);
    id_ = 0;
}

bool Timer::isValid() const { return id_ != 0 && RunLoop::main().isScheduled(id_); }

// A one-shot timer loses its scheduled firing before the block runs, so the loop does not run it
// again; a repeating one keeps its schedule. The block is copied because it may destroy the timer.
void Timer::fire() {
    auto block = block_;
    if (!repeats_) invalidate();
    if (block) block(*this);
}

double Timer::fireDate() const { return id_ ? RunLoop::main().dueTime(id_) : -1.0; }

namespace {
// Tasks die with the process; the clock goes on.
[[maybe_unused]] const bool kRunLoopStateRegistered = ProcessState::addResetStep(
    ProcessState::Stage::Last, "platform::RunLoop", [] { RunLoop::main().reset(); });
}  // namespace

}  // namespace platform
