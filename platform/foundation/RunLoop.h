#pragma once
// The main run loop: one thread runs every UI event, timer and request completion.
//
// Ordering guarantees:
//  - Posted tasks run in FIFO order. A task posted while the loop runs a turn runs on
//    a later turn, never inside the current one.
//  - Delayed tasks and timers run when the clock reaches their due time; ties run in
//    the order they were scheduled. A repeating timer is rescheduled from its due time.
//  - post() may be called from any thread; everything else belongs to the main thread.
//  - With a ManualClock, time only moves through advance(seconds), which runs every
//    due task in time order, setting the clock to each task's due time first.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/foundation/Clock.h"

namespace platform {

class RunLoop {
  public:
    using Task = std::function<void()>;
    using TaskId = std::uint64_t;

    // The process-wide main loop. It starts with a RealClock.
    static RunLoop& main();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    void setClock(std::shared_ptr<Clock> clock);
    // Installs a fresh ManualClock at the given time and returns it.
    std::shared_ptr<ManualClock> useManualClock(double start = 1767225600.0);
    Clock& clock() const { return *clock_; }
    double now() const { return clock_->now(); }

    // Thread-safe.
    void post(Task task);
    // Runs the task once, after delaySeconds. Returns an id for cancel().
    TaskId postDelayed(double delaySeconds, Task task);
    // Runs the task every intervalSeconds (the first time after one interval).
    TaskId scheduleRepeating(double intervalSeconds, Task task);
    // Returns true if the task was still scheduled.
    bool cancel(TaskId id);
    bool isScheduled(TaskId id) const;
    // Seconds since 1970 at which the task is due, or a negative value when not scheduled.
    double dueTime(TaskId id) const;

    // One turn: runs the tasks posted before the call, then due delayed tasks.
    // Returns how many ran.
    std::size_t runOnce();
    // Turns until nothing is ready now (delayed tasks in the future stay).
    std::size_t runUntilIdle(std::size_t maxTasks = 1000000);
    // Manual clock only: moves time forward by seconds, running every task that
    // falls due on the way, in time order.
    void advance(double seconds);
    // Real clock: runs until quit(), sleeping until the next due task or post.
    void run();
    void quit();

    // Drops every pending task and timer (tests, simulator relaunch).
    void reset();
    std::size_t pendingCount() const;

  private:
    struct Delayed {
        TaskId id;
        double interval;  // > 0 for repeating
        Task task;
    };
    using DueKey = std::pair<double, std::uint64_t>;  // due time, sequence

    bool runNextDueAtOrBefore(double limit);

    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> posted_;
    std::map<DueKey, Delayed> delayed_;
    std::map<TaskId, DueKey> index_;
    std::uint64_t nextSequence_ = 1;
    TaskId nextId_ = 1;
    bool quit_ = false;
};

// A timer object in the style of the platform's scheduled timers: it fires on the
// main loop until invalidated. Holding the shared_ptr keeps nothing alive: the loop
// owns the schedule, invalidate() or destruction stops it.
class Timer {
  public:
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats,
                                                 std::function<void(Timer&)> block);
    ~Timer();
    void invalidate();
    bool isValid() const;
    // Runs the block now; a one-shot timer then becomes invalid.
    void fire();
    double timeInterval() const { return interval_; }
    // Due time of the next firing, negative when invalid.
    double fireDate() const;

  private:
    Timer(double interval, bool repeats, std::function<void(Timer&)> block);
    void schedule();

    double interval_;
    bool repeats_;
    std::function<void(Timer&)> block_;
    RunLoop::TaskId id_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace platform
