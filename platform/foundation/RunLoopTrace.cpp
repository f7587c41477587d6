/*
 * Times each task around its call and files the result in totals, top lists and an over-budget
 * list. run() pushes the start time on open_, calls the task, and a scope object closes the record
 * on the way out. open_ works as a stack, so nested tasks close innermost first and their time is
 * taken out of the enclosing task's figures. None of this state has a lock, so it belongs to one
 * thread.
 */
#include "platform/foundation/RunLoopTrace.h"

#include <time.h>

#include <chrono>
#include <cstring>

namespace platform {

namespace {
// Keeps `top` the kTopCount largest records by `key`, largest first.
void keepTop(std::vector<RunLoopTrace::Record>& top, const RunLoopTrace::Record& r,
             double RunLoopTrace::Record::*key) {
    // A full list takes a record only if it beats the last one, so a tie leaves the earlier record
    // in place.
    if (top.size() == RunLoopTrace::kTopCount && !(r.*key > top.back().*key)) return;
    auto at = top.begin();
    while (at != top.end() && (*at).*key >= r.*key) ++at;
    top.insert(at, r);
    if (top.size() > RunLoopTrace::kTopCount) top.pop_back();
}
}  // namespace

std::string TaskOrigin::describe() const {
    std::string text = label ? label : "task";
    if (!detail.empty()) text += " " + detail;
    const char* file = where.file_name();
    if (file && *file) {
        const char* slash = std::strrchr(file, '/');
        text += " (";
        text += slash ? slash + 1 : file;
        text += ':';
        text += std::to_string(where.line());
        text += ')';
    }
    return text;
}

// cpu stays 0 when the thread clock cannot be read. The wall clock is steady, so setting the
// system time does not disturb durations.
RunLoopTrace::Times RunLoopTrace::threadTimes() {
    Times t;
    t.wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec cpu{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
        t.cpu = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
    return t;
}

RunLoopTrace::RunLoopTrace(double budgetSeconds, TimeSource times)
    : budgetSeconds_(budgetSeconds), times_(times ? std::move(times) : threadTimes) {
    origin_ = times_();
}

void RunLoopTrace::setObserver(std::function<void(const Record&)> observer) {
    observer_ = std::move(observer);
}

void RunLoopTrace::run(const std::function<void()>& task, const TaskOrigin& origin, bool offLoop) {
    open_.push_back(Open{times_(), {}});
    // Closes the record whether the task returns or throws.
    struct Closer {
        RunLoopTrace& trace;
        const TaskOrigin& origin;
        bool offLoop;
        ~Closer() {
            const Times end = trace.times_();
            const Open open = trace.open_.back();
            trace.open_.pop_back();
            const double wall = end.wall - open.start.wall;
            const double cpu = end.cpu - open.start.cpu;
            // The enclosing task does not pay for this one.
            if (!trace.open_.empty()) {
                // The parent gets the full span, which already contains deeper tasks. If A lasts
                // 10 ms and runs B for 4 ms, and B runs C for 1 ms, the records show 6, 3 and 1
                // ms.
                trace.open_.back().inner.wall += wall;
                trace.open_.back().inner.cpu += cpu;
            }
            Record r;
            r.origin = origin;
            // Numbered on closing, so an inner task gets a lower number than the one around it;
            // offLoop records use up numbers too.
            r.sequence = ++trace.sequence_;
            r.begin = open.start.wall - trace.origin_.wall;
            r.wallSeconds = wall - open.inner.wall;
            r.cpuSeconds = cpu - open.inner.cpu;
            r.offLoop = offLoop;
            if (!offLoop) {
                ++trace.taskCount_;
                trace.totalCpu_ += r.cpuSeconds;
                if (!trace.longest_ || r.cpuSeconds > trace.longest_->cpuSeconds)
                    trace.longest_ = r;
                if (!trace.longestByWall_ || r.wallSeconds > trace.longestByWall_->wallSeconds)
                    trace.longestByWall_ = r;
                keepTop(trace.topByCpu_, r, &Record::cpuSeconds);
                keepTop(trace.topByWall_, r, &Record::wallSeconds);
                if (r.cpuSeconds > trace.budgetSeconds_) {
                    if (trace.overBudget_.size() < kOverBudgetLimit)
                        trace.overBudget_.push_back(r);
                    else
                        ++trace.overBudgetDropped_;
                }
            }
            if (trace.observer_) trace.observer_(r);
        }
    } closer{*this, origin, offLoop};
    task();
}

// Leaves open_ alone, because a task still running pops its entry when it ends. The budget, time
// source and observer also stay.
void RunLoopTrace::clear() {
    sequence_ = 0;
    taskCount_ = 0;
    totalCpu_ = 0;
    longest_.reset();
    longestByWall_.reset();
    topByCpu_.clear();
    topByWall_.clear();
    overBudget_.clear();
    overBudgetDropped_ = 0;
    origin_ = times_();
}

}  // namespace platform
