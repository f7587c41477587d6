#pragma once
// An optional trace of the main run loop: every task it runs, with who posted it, its
// thread CPU time and its wall time. Off unless a trace is installed with
// RunLoop::setTrace(); then the loop pays one branch per task.
//
// Guarantees:
//  - Used by the thread that runs the loop only (the main thread for RunLoop::main()).
//  - A task that runs other tasks inside it (a nested turn, background work drained on the
//    calling thread in test mode) is charged only for its own time: the inner tasks' time
//    is taken off the outer task's figures, and each inner task has a record of its own.
//  - Background work run on the loop's thread (`offLoop`) is recorded but never counts as
//    a main-loop task: longest() and overBudget() leave it out.
//  - A task is over budget when its own thread CPU time exceeds the budget. Wall time is
//    kept alongside, but on a shared machine it also counts other processes' turns.
//  - Times come from a TimeSource; tests pass one they move by hand.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace platform {

// Who posted a task: a short static label for the kind of work ("timer", "http reply",
// "ui event", ...), the call site that posted it, and an optional detail (a URL).
struct TaskOrigin {
    const char* label = "task";
    std::source_location where;
    std::string detail;

    // "http reply GET /app/x (HttpClient.cpp:413)": the file without its folders.
    std::string describe() const;
};

class RunLoopTrace {
  public:
    struct Times {
        double wall = 0;  // seconds, any fixed origin
        double cpu = 0;   // seconds of this thread's CPU time
    };
    using TimeSource = std::function<Times()>;

    struct Record {
        TaskOrigin origin;
        std::uint64_t sequence = 0;  // 1 for the first task the trace saw
        double begin = 0;            // wall seconds since the trace was made
        double wallSeconds = 0;      // own time: inner tasks taken off
        double cpuSeconds = 0;
        bool offLoop = false;  // background work run on the loop's thread
    };

    // The real clocks: a steady wall clock and this thread's CPU clock.
    static Times threadTimes();

    explicit RunLoopTrace(double budgetSeconds = 0.016, TimeSource times = threadTimes);

    double budget() const { return budgetSeconds_; }

    // Runs the task and records it. Exceptions pass through after the record is made.
    void run(const std::function<void()>& task, const TaskOrigin& origin, bool offLoop = false);

    // Called with every record as its task ends (begin and duration are in the record).
    void setObserver(std::function<void(const Record&)> observer);

    // Main-loop tasks seen so far (background work excluded).
    std::uint64_t taskCount() const { return taskCount_; }
    double totalCpuSeconds() const { return totalCpu_; }
    // The main-loop task with the most CPU time; absent before the first one.
    const std::optional<Record>& longest() const { return longest_; }
    // The main-loop task with the most wall time (time asleep or preempted included).
    const std::optional<Record>& longestByWall() const { return longestByWall_; }
    // The `kTopCount` main-loop tasks with the most CPU time, and with the most wall time,
    // most first.
    const std::vector<Record>& topByCpu() const { return topByCpu_; }
    const std::vector<Record>& topByWall() const { return topByWall_; }
    static constexpr std::size_t kTopCount = 10;
    // Main-loop tasks over the budget, in the order they ran. At most `kOverBudgetLimit`
    // are kept; overBudgetDropped() counts the rest.
    const std::vector<Record>& overBudget() const { return overBudget_; }
    std::uint64_t overBudgetDropped() const { return overBudgetDropped_; }
    static constexpr std::size_t kOverBudgetLimit = 1000;

    void clear();

  private:
    struct Open {
        Times start;
        Times inner;  // time of the tasks that ran inside this one
    };

    double budgetSeconds_;
    TimeSource times_;
    Times origin_;
    std::function<void(const Record&)> observer_;
    std::vector<Open> open_;
    std::uint64_t sequence_ = 0;
    std::uint64_t taskCount_ = 0;
    double totalCpu_ = 0;
    std::optional<Record> longest_;
    std::optional<Record> longestByWall_;
    std::vector<Record> topByCpu_;
    std::vector<Record> topByWall_;
    std::vector<Record> overBudget_;
    std::uint64_t overBudgetDropped_ = 0;
};

}  // namespace platform
