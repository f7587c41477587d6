#pragma once
// Dispatch queues: the main queue (the main run loop) and background queues served by
// a small thread pool.
//
// Guarantees:
//  - mainQueue()->async() is RunLoop::main().post(); after() on any queue is timed by
//    the main run loop's clock (manual in tests), and the task then goes to its queue.
//  - A serial queue runs its tasks one at a time in the order they were added. The
//    global queue is concurrent: tasks start in order but may run side by side.
//  - Background work reaches the main thread only through mainQueue() / RunLoop::post.
//  - async() is thread-safe; queues may be used from any thread.
//  - Test mode (BackgroundQueues::setTestMode(true)): no pool thread runs anything;
//    background tasks wait until BackgroundQueues::drain() runs them on the calling
//    thread, in the order they became ready, so tests are deterministic.
//  - Tasks must not throw: on a pool thread that ends the process, as on the phone.

#include <cstddef>
#include <functional>
#include <memory>
#include <source_location>
#include <string>

namespace platform {

namespace detail {
struct DispatchSerialState;
}

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
  public:
    using Task = std::function<void()>;
    enum class Kind { Main, Concurrent, Serial };

    static std::shared_ptr<DispatchQueue> mainQueue();
    static std::shared_ptr<DispatchQueue> globalQueue();
    // A new serial queue; the label is for people reading logs and tests.
    static std::shared_ptr<DispatchQueue> createSerial(std::string label);

    // `where` names the caller in the main loop's trace.
    void async(Task task, std::source_location where = std::source_location::current());
    // Runs the task on this queue once delaySeconds have passed on the main loop's clock.
    void after(double delaySeconds, Task task,
               std::source_location where = std::source_location::current());

    const std::string& label() const { return label_; }
    Kind kind() const { return kind_; }

    ~DispatchQueue();

  private:
    DispatchQueue(std::string label, Kind kind);

    std::string label_;
    Kind kind_;
    std::shared_ptr<detail::DispatchSerialState> serial_;
};

class BackgroundQueues {
  public:
    static void setTestMode(bool enabled);
    static bool isTestMode();
    // Test mode: runs ready background tasks on the calling thread, including those
    // they add, until none is left or maxTasks ran. Returns how many ran.
    static std::size_t drain(std::size_t maxTasks = 1000000);
    // Background tasks added and not started yet.
    static std::size_t pendingCount();
    // Real mode: waits until no background task is pending or running, at most
    // timeoutSeconds of real time. True when idle.
    static bool waitUntilIdle(double timeoutSeconds);
    // Drops every pending background task (tests, simulator relaunch). Running tasks
    // finish.
    static void reset();
};

}  // namespace platform
