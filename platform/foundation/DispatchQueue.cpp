/*
 * Runs tasks on the main run loop or on a shared pool of up to four threads. Main-queue tasks are
 * posted to the run loop, while global tasks go straight into the pool's job list. A serial queue
 * keeps its own task list and puts one job in the pool, which runs one task and then submits
 * another job while more wait. In test mode the workers stay asleep and drain() takes the jobs
 * instead. The pool's lock and a serial queue's lock are never held together, so they need no
 * locking order.
 */
#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/MainThread.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace detail {

// Shared by the queue object and its pool jobs, so waiting tasks outlive the queue object that
// accepted them.
struct DispatchSerialState {
    std::mutex mutex;
    std::deque<DispatchQueue::Task> tasks;
    bool scheduled = false;        // a job that runs the next task sits in the pool
    std::uint64_t generation = 0;  // moves on reset(), which drops the scheduled job
};

}  // namespace detail

namespace {

using detail::DispatchSerialState;

constexpr std::size_t kDispatchWorkerCount = 4;

struct DispatchJob {
    DispatchQueue::Task run;
    bool countsAsTask;  // global-queue task; serial tasks are counted in their queue
};

class DispatchPool {
  public:
    // Setting the flag under the lock keeps a worker from missing it between its check and its
    // sleep. A worker finishes the job it is running, but jobs still queued are not run.
    ~DispatchPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        workCv_.notify_all();
        for (auto& t : workers_) t.join();
    }

    void submit(DispatchJob job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            if (!testMode_) startWorkersLocked();
        }
        workCv_.notify_one();
    }

    void registerSerial(const std::shared_ptr<DispatchSerialState>& state) {
        std::lock_guard lock(mutex_);
        // Entries of destroyed serial queues are cleared out here, so the list does not grow with
        // each short-lived queue.
        std::erase_if(serials_, [](const auto& w) { return w.expired(); });
        serials_.push_back(state);
    }

    void setTestMode(bool enabled) {
        {
            std::lock_guard lock(mutex_);
            testMode_ = enabled;
            // Jobs submitted in test mode started no threads, so leaving the mode has to start
            // them or those jobs would wait for the next submit().
            if (!enabled && !jobs_.empty()) startWorkersLocked();
        }
        workCv_.notify_all();
    }

    bool testMode() {
        std::lock_guard lock(mutex_);
        return testMode_;
    }

    // Takes jobs one by one and runs each without the lock, so a job can submit further jobs and
    // this same loop picks them up. maxTasks ends the loop when jobs keep adding jobs.
    std::size_t drain(std::size_t maxTasks) {
        std::size_t ran = 0;
        while (ran < maxTasks) {
            DispatchJob job;
            {
                std::lock_guard lock(mutex_);
                if (jobs_.empty()) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                // Raised under the same lock that removes the job, so waitUntilIdle() cannot see
                // an empty list while this job is still to run.
                ++running_;
            }
            // Background work run on this thread: traced, but not as main-loop time.
            if (isMainThread() && RunLoop::main().isTracing())
                RunLoop::main().perform([&] { runJob(job); }, "background", true);
            else
                runJob(job);
            ++ran;
        }
        return ran;
    }

    std::size_t pendingCount() {
        std::size_t count = 0;
        std::vector<std::shared_ptr<DispatchSerialState>> serials;
        {
            std::lock_guard lock(mutex_);
            // A serial queue's job is skipped because its tasks are counted from their own list
            // below. With three tasks waiting in one serial queue, the job adds 0 and the list
            // adds 3.
            for (const auto& job : jobs_) count += job.countsAsTask ? 1 : 0;
            for (const auto& w : serials_) {
                // The strong reference keeps the state alive after the pool's lock is released,
                // and its own lock is taken only then.
                if (auto s = w.lock()) serials.push_back(std::move(s));
            }
        }
        for (const auto& s : serials) {
            std::lock_guard lock(s->mutex);
            count += s->tasks.size();
        }
        return count;
    }

    bool waitUntilIdle(double timeoutSeconds) {
        // A negative timeout becomes zero, which checks once without waiting. The steady clock
        // keeps changes of the wall clock from stretching or cutting the wait.
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
        std::unique_lock lock(mutex_);
        return idleCv_.wait_until(lock, deadline, [&] { return jobs_.empty() && running_ == 0; });
    }

    void reset() {
        std::vector<std::shared_ptr<DispatchSerialState>> serials;
        {
            std::lock_guard lock(mutex_);
            jobs_.clear();
            for (const auto& w : serials_) {
                if (auto s = w.lock()) serials.push_back(std::move(s));
            }
            // Dropping the last jobs can make the pool idle without any job finishing, so waiters
            // are woken here. If a job is still running, its end wakes them.
            if (running_ == 0) idleCv_.notify_all();
        }
        // Serial queues whose job was dropped must be able to schedule again.
        for (const auto& s : serials) {
            std::lock_guard lock(s->mutex);
            s->tasks.clear();
            s->scheduled = false;
            // Tells a task that is still running that its queue was reset. If it started at
            // generation 0 and finds 1 when it ends, it leaves the scheduling to async().
            ++s->generation;
        }
    }

  private:
    // The caller holds mutex_. New threads block on it in workerLoop() until the caller lets go,
    // and once all four exist the call does nothing.
    void startWorkersLocked() {
        while (workers_.size() < kDispatchWorkerCount) {
            workers_.emplace_back([this] { workerLoop(); });
        }
    }

    void workerLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            workCv_.wait(lock, [&] { return stopping_ || (!testMode_ && !jobs_.empty()); });
            if (stopping_) return;
            DispatchJob job = std::move(jobs_.front());
            jobs_.pop_front();
            ++running_;
            lock.unlock();
            runJob(job);
            lock.lock();
        }
    }

    // Runs a job taken from the queue (running_ already counts it).
    void runJob(DispatchJob& job) {
        // The destructor lowers the count even if the task throws, which matters when drain() runs
        // it on the caller's thread.
        struct Done {
            DispatchPool* pool;
            ~Done() {
                std::lock_guard lock(pool->mutex_);
                if (--pool->running_ == 0 && pool->jobs_.empty()) pool->idleCv_.notify_all();
            }
        } done{this};
        job.run();
    }

    std::mutex mutex_;
    std::condition_variable workCv_;
    std::condition_variable idleCv_;
    std::deque<DispatchJob> jobs_;
    std::vector<std::weak_ptr<DispatchSerialState>> serials_;
    std::vector<std::thread> workers_;
    std::size_t running_ = 0;
    bool testMode_ = false;
    bool stopping_ = false;
};

DispatchPool& dispatchPool() {
    static DispatchPool pool;
    return pool;
}

// Runs the serial queue's next task, then hands the queue back to the pool if more wait.
void dispatchRunSerial(const std::shared_ptr<DispatchSerialState>& state) {
    DispatchQueue::Task task;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(state->mutex);
        if (state->tasks.empty()) {
            state->scheduled = false;
            return;
        }
        task = std::move(state->tasks.front());
        state->tasks.pop_front();
        generation = state->generation;
    }
    // Continues the queue from a destructor, so it also happens when the task throws. It runs
    // before the pool counts this job as finished, so the pool does not look idle between two
    // tasks of one queue.
    struct Next {
        std::shared_ptr<DispatchSerialState> state;
        std::uint64_t generation;
        ~Next() {
            std::unique_lock lock(state->mutex);
            // After a reset the queue schedules itself afresh.
            if (state->generation != generation) return;
            if (state->tasks.empty()) {
                state->scheduled = false;
                return;
            }
            // The lock is released before submit() takes the pool's lock. scheduled stays true
            // meanwhile, so an async() call in this gap adds its task without submitting a second
            // job.
            lock.unlock();
            auto s = state;
            dispatchPool().submit({[s] { dispatchRunSerial(s); }, false});
        }
    } next{state, generation};
    task();
}

}  // namespace

DispatchQueue::DispatchQueue(std::string label, Kind kind) : label_(std::move(label)), kind_(kind) {
    if (kind_ == Kind::Serial) {
        serial_ = std::make_shared<DispatchSerialState>();
        // The pool keeps only a weak reference, used for counting and reset, so registering does
        // not keep the state alive.
        dispatchPool().registerSerial(serial_);
    }
}

DispatchQueue::~DispatchQueue() = default;

std::shared_ptr<DispatchQueue> DispatchQueue::mainQueue() {
    // The constructor is private, so std::make_shared could not call it. The shared_ptr is needed
    // for shared_from_this() in after().
    static std::shared_ptr<DispatchQueue> queue(new DispatchQueue("main", Kind::Main));
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::globalQueue() {
    static std::shared_ptr<DispatchQueue> queue(new DispatchQueue("global", Kind::Concurrent));
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(std::string label) {
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(std::move(label), Kind::Serial));
}

void DispatchQueue::async(Task task, std::source_location where) {
    // An empty std::function would throw when called, so it is ignored here.
    if (!task) return;
    switch (kind_) {
        case Kind::Main:
            RunLoop::main().post(std::move(task), "main queue", where);
            return;
        case Kind::Concurrent:
            dispatchPool().submit({std::move(task), true});
            return;
        case Kind::Serial: {
            {
                std::lock_guard lock(serial_->mutex);
                serial_->tasks.push_back(std::move(task));
                // A job is already waiting or running and will reach this task through its Next
                // step.
                if (serial_->scheduled) return;
                serial_->scheduled = true;
            }
            auto s = serial_;
            dispatchPool().submit({[s] { dispatchRunSerial(s); }, false});
            return;
        }
    }
}

void DispatchQueue::after(double delaySeconds, Task task, std::source_location where) {
    if (!task) return;
    if (kind_ == Kind::Main) {
        RunLoop::main().postDelayed(delaySeconds, std::move(task), "main queue after", where);
        return;
    }
    // Holding the queue itself keeps it alive until the delay is over, even if the caller drops
    // its last reference.
    auto self = shared_from_this();
    RunLoop::main().postDelayed(
        delaySeconds,
        [self, task = std::move(task), where]() mutable { self->async(std::move(task), where); },
        "queue after", where);
}

void BackgroundQueues::setTestMode(bool enabled) { dispatchPool().setTestMode(enabled); }
bool BackgroundQueues::isTestMode() { return dispatchPool().testMode(); }
std::size_t BackgroundQueues::drain(std::size_t maxTasks) { return dispatchPool().drain(maxTasks); }
std::size_t BackgroundQueues::pendingCount() { return dispatchPool().pendingCount(); }
bool BackgroundQueues::waitUntilIdle(double timeoutSeconds) {
    return dispatchPool().waitUntilIdle(timeoutSeconds);
}
void BackgroundQueues::reset() { dispatchPool().reset(); }

namespace {
// The initialiser runs at program start and registers the reset step; the constant itself is not
// read.
[[maybe_unused]] const bool kDispatchQueueStateRegistered = ProcessState::addResetStep(
    ProcessState::Stage::Last, "platform::BackgroundQueues", [] { BackgroundQueues::reset(); });
}  // namespace

}  // namespace platform
