/*
 * Exercises the queues in two modes. In test mode background tasks wait until drain runs them on
 * the calling thread, which makes their order repeatable; in real mode they run off the main
 * thread, and the tests call waitUntilIdle before looking at results. In both, work sent to the
 * main queue waits for the main RunLoop, whose clock the fixture drives by hand. The mode, the
 * queued tasks and the loop are shared by all tests here, so the fixture resets them around each
 * one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

using platform::BackgroundQueues;
using platform::DispatchQueue;
using platform::RunLoop;

namespace {

class DispatchQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useManualClock(1000.0);
        BackgroundQueues::setTestMode(true);
        BackgroundQueues::reset();
    }
    void TearDown() override {
        // Some tests leave real mode on, so test mode is put back before the queues are cleared.
        BackgroundQueues::setTestMode(true);
        BackgroundQueues::reset();
        RunLoop::main().reset();
    }
    std::vector<std::string> log;
};

TEST_F(DispatchQueueTest, TestModeRunsBackgroundWorkOnlyWhenDrainedThenHopsToMain) {
    auto serial = DispatchQueue::createSerial("com.qv.cache");
    const auto mainThread = std::this_thread::get_id();
    DispatchQueue::globalQueue()->async([&] {
        log.push_back("global-1");
        DispatchQueue::mainQueue()->async([&] { log.push_back("main"); });
    });
    serial->async([&] {
        log.push_back("serial-1");
        serial->async([&] { log.push_back("serial-3 (added by serial-1)"); });
    });
    serial->async([&] {
        log.push_back("serial-2");
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
    });
    DispatchQueue::globalQueue()->async([&] { log.push_back("global-2"); });

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(BackgroundQueues::pendingCount(), 4u);
    EXPECT_EQ(RunLoop::main().pendingCount(), 0u);

    // Five, not four: serial-1 adds a task during the drain and the same drain runs it. The hop to
    // the main queue is not counted and has not run yet.
    EXPECT_EQ(BackgroundQueues::drain(), 5u);
    EXPECT_EQ(BackgroundQueues::pendingCount(), 0u);
    // Tasks of the serial queue keep their order, but other work may come between them: global-2
    // was submitted last yet runs before serial-2.
    EXPECT_EQ(log, (std::vector<std::string>{"global-1", "serial-1", "global-2", "serial-2",
                                             "serial-3 (added by serial-1)"}));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.back(), "main");
}

TEST_F(DispatchQueueTest, DrainCanStepOneTaskAtATime) {
    auto serial = DispatchQueue::createSerial("steps");
    for (int i = 0; i < 3; ++i) serial->async([&, i] { log.push_back(std::to_string(i)); });
    EXPECT_EQ(BackgroundQueues::drain(1), 1u);
    EXPECT_EQ(log, std::vector<std::string>{"0"});
    EXPECT_EQ(BackgroundQueues::pendingCount(), 2u);
    BackgroundQueues::drain();
    EXPECT_EQ(log, (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(DispatchQueueTest, AfterWaitsForTheMainClockThenQueues) {
    auto serial = DispatchQueue::createSerial("later");
    serial->after(2.0, [&] { log.push_back("background"); });
    DispatchQueue::mainQueue()->after(1.0, [&] { log.push_back("main"); });

    // Both delays are measured on the main loop's clock, not in real time. At 1.5 only the main
    // task is due; the background one reaches its queue at 2.0 and still needs a drain to run.
    RunLoop::main().advance(1.5);
    EXPECT_EQ(log, std::vector<std::string>{"main"});
    EXPECT_EQ(BackgroundQueues::pendingCount(), 0u);
    RunLoop::main().advance(0.5);
    EXPECT_EQ(BackgroundQueues::pendingCount(), 1u);
    BackgroundQueues::drain();
    EXPECT_EQ(log, (std::vector<std::string>{"main", "background"}));
}

TEST_F(DispatchQueueTest, ResetDropsPendingWorkAndQueuesKeepWorking) {
    auto serial = DispatchQueue::createSerial("reset");
    serial->async([&] { log.push_back("dropped"); });
    DispatchQueue::globalQueue()->async([&] { log.push_back("dropped"); });
    BackgroundQueues::reset();
    EXPECT_EQ(BackgroundQueues::pendingCount(), 0u);
    // This queue was created before the reset, so reset must drop its tasks without disabling the
    // queue itself.
    serial->async([&] { log.push_back("after reset"); });
    BackgroundQueues::drain();
    EXPECT_EQ(log, std::vector<std::string>{"after reset"});
}

TEST_F(DispatchQueueTest, RealModeSerialQueueRunsOneAtATimeInOrderOffTheMainThread) {
    BackgroundQueues::setTestMode(false);
    auto serial = DispatchQueue::createSerial("ordered");
    const auto mainThread = std::this_thread::get_id();
    constexpr int kTasks = 2000;
    std::vector<int> order;  // no lock: the queue must never run two tasks at once
    std::atomic<int> running{0}, overlaps{0}, onMain{0};
    for (int i = 0; i < kTasks; ++i) {
        serial->async([&, i] {
            // fetch_add returns the count before this task entered, so anything but 0 means
            // another task is still inside.
            if (running.fetch_add(1) != 0) ++overlaps;
            if (std::this_thread::get_id() == mainThread) ++onMain;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    ASSERT_TRUE(BackgroundQueues::waitUntilIdle(60));
    // Checked first, because the loop below indexes order up to kTasks - 1.
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kTasks));
    for (int i = 0; i < kTasks; ++i) ASSERT_EQ(order[i], i);
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(onMain, 0);
}

TEST_F(DispatchQueueTest, RealModeGlobalWorkPostsItsResultToTheMainLoop) {
    BackgroundQueues::setTestMode(false);
    std::mutex mutex;
    std::vector<int> finished;
    for (int i = 0; i < 50; ++i) {
        DispatchQueue::globalQueue()->async([&, i] {
            int result = i * i;
            // result is captured by value because the outer task, and its local, may be gone by
            // the time the main loop runs this.
            DispatchQueue::mainQueue()->async([&, result] {
                std::lock_guard lock(mutex);
                finished.push_back(result);
            });
        });
    }
    ASSERT_TRUE(BackgroundQueues::waitUntilIdle(60));
    EXPECT_TRUE(finished.empty());  // nothing runs on main until the loop turns
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(finished.size(), 50u);
    // Global tasks may finish in any order, so the results are sorted to bring the largest, 49 *
    // 49 = 2401, to the end.
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(finished[49], 49 * 49);
}

TEST_F(DispatchQueueTest, WorkQueuedInTestModeRunsWhenRealModeReturns) {
    std::atomic<bool> ran{false};
    DispatchQueue::globalQueue()->async([&] { ran = true; });
    EXPECT_FALSE(ran);
    // Leaving test mode keeps the tasks already queued; this one runs without a call to drain.
    BackgroundQueues::setTestMode(false);
    ASSERT_TRUE(BackgroundQueues::waitUntilIdle(60));
    EXPECT_TRUE(ran);
}

}  // namespace
