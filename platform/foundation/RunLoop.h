#pragma once
// The main run loop: one thread runs every UI event, timer and request completion.
//
// Ordering guarantees:
//  - Posted tasks run in FIFO order. A task posted while the loop runs a turn runs on
//    a later turn, never inside the current one.
//  - Delayed tasks and timers run when the clock reaches their due time; ties run in
//    the order they were scheduled. A repeating timer is rescheduled from its due time;
//    one the clock was set past by more than an interval fires once and resumes after now.
//  - post() may be called from any thread; everything else belongs to the main thread.
//  - With a ManualClock, time only moves through advance(seconds), which runs every
//    due task in time order, setting the clock to each task's due time first.
//  - Every task carries its origin (a label and the call site that posted it). With a
//    trace installed (setTrace) each task is timed; without one the loop pays a branch.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <source_location>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoopTrace.h"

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

    // Thread-safe. The label is static text naming the kind of work, for the trace.
    void post(Task task, const char* label = "posted",
              std::source_location where = std::source_location::current());
    void post(Task task, TaskOrigin origin);
    // Runs the task once, after delaySeconds. Returns an id for cancel().
    TaskId postDelayed(double delaySeconds, Task task, const char* label = "delayed",
                       std::source_location where = std::source_location::current());
    // Runs the task every intervalSeconds (the first time after one interval).
    TaskId scheduleRepeating(double intervalSeconds, Task task, const char* label = "repeating",
                             std::source_location where = std::source_location::current());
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

    // Runs the task now, on this thread, as one task of the loop: the trace sees work the
    // host delivers directly (a touch, a launch) like a posted task. With offLoop, the work
    // is background work run here (test mode) and is not charged to the loop.
    void perform(const Task& task, const char* label, bool offLoop = false,
                 std::source_location where = std::source_location::current());
    void perform(const Task& task, const TaskOrigin& origin, bool offLoop = false);

    // Installs a trace (nullptr: none). Main thread only; the loop keeps it alive.
    void setTrace(std::shared_ptr<RunLoopTrace> trace);
    const std::shared_ptr<RunLoopTrace>& trace() const { return trace_; }
    // Any thread: whether a trace is installed, so posters build details only when read.
    bool isTracing() const { return tracing_.load(std::memory_order_relaxed); }

    // Drops every pending task and timer (tests, simulator relaunch).
    void reset();
    std::size_t pendingCount() const;

  private:
    struct Posted {
        Task task;
        TaskOrigin origin;
    };
    struct Delayed {
        TaskId id;
        double interval;  // > 0 for repeating
        Task task;
        TaskOrigin origin;
    };
    using DueKey = std::pair<double, std::uint64_t>;  // due time, sequence

    bool runNextDueAtOrBefore(double limit);
    void runTask(const Task& task, const TaskOrigin& origin) {
        if (trace_) [[unlikely]] {
            auto keep = trace_;  // the task may remove the trace
            keep->run(task, origin);
        } else {
            task();
        }
    }

    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Posted> posted_;
    std::map<DueKey, Delayed> delayed_;
    std::map<TaskId, DueKey> index_;
    std::uint64_t nextSequence_ = 1;
    TaskId nextId_ = 1;
    bool quit_ = false;
    std::shared_ptr<RunLoopTrace> trace_;
    std::atomic<bool> tracing_{false};
};

// A timer object in the style of the platform's scheduled timers: it fires on the
// main loop until invalidated. Holding the shared_ptr keeps nothing alive: the loop
// owns the schedule, invalidate() or destruction stops it.
class Timer {
  public:
    static std::shared_ptr<Timer> scheduledTimer(
        double interval, bool repeats, std::function<void(Timer&)> block,
        std::source_location where = std::source_location::current());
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
    void schedule(std::source_location where);

    double interval_;
    bool repeats_;
    std::function<void(Timer&)> block_;
    RunLoop::TaskId id_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace platform
