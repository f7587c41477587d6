/*
 * Drives the repeating count timer on a main run loop with a manual clock, so seconds pass through
 * advance() without waiting. Opening the timer records a start time and schedules ticks; each tick
 * reports the time since that start, first to a weakly held delegate and then to a block. The
 * tests also cover closing, one-shot use, destruction during a tick and opening from another
 * thread.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "platform/foundation/RunLoop.h"

using platform::RunLoop;

namespace {

struct Recorder : QVCountTimeTimerDelegate {
    // May stay null; then just the offsets are recorded.
    std::vector<std::string>* log = nullptr;
    std::vector<double> offsets;
    void notifyCountTimeCallBack(QVCountTimeTimer&, double offset) override {
        offsets.push_back(offset);
        if (log) log->push_back("delegate");
    }
};

class QVCountTimeTimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first to drop timers and time left from another test, then the loop
        // switches to the manual clock.
        RunLoop::main().reset();
        RunLoop::main().useManualClock();
    }
    void TearDown() override { RunLoop::main().reset(); }
};

TEST_F(QVCountTimeTimerTest, ReportsElapsedTimeSinceTheLastStart) {
    auto timer = std::make_unique<QVCountTimeTimer>();
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 1.0);
    EXPECT_TRUE(timer->isTimerLoopRepeate());
    EXPECT_FALSE(timer->isOpen());

    std::vector<double> elapsed;
    timer->setCountTimeCallBackBlock([&](QVCountTimeTimer&, double e) { elapsed.push_back(e); });
    timer->setIsOpen(true);
    // With an interval of 1 second, 2.5 seconds hold two ticks, at 1.0 and 2.0; the remaining half
    // second fires nothing.
    RunLoop::main().advance(2.5);
    ASSERT_EQ(elapsed.size(), 2u);
    EXPECT_DOUBLE_EQ(elapsed[0], 1.0);
    EXPECT_DOUBLE_EQ(elapsed[1], 2.0);

    // Opening again restarts from 0.
    elapsed.clear();
    // The timer is already open here, yet setting it again moves the start to now, so the next
    // tick reports 1.0 and not 3.5.
    timer->setIsOpen(true);
    EXPECT_DOUBLE_EQ(timer->startTime(), RunLoop::main().now());
    RunLoop::main().advance(1.0);
    ASSERT_EQ(elapsed.size(), 1u);
    EXPECT_DOUBLE_EQ(elapsed[0], 1.0);

    timer->setIsOpen(false);
    EXPECT_FALSE(timer->timer());
    RunLoop::main().advance(5);
    EXPECT_EQ(elapsed.size(), 1u);
}

TEST_F(QVCountTimeTimerTest, DelegateFirstThenBlockAndWeakDelegate) {
    std::vector<std::string> log;
    auto delegate = std::make_shared<Recorder>();
    delegate->log = &log;
    auto plain = std::make_shared<QVCountTimeTimerDelegate>();  // implements nothing

    QVCountTimeTimer timer;
    timer.setDelegate(delegate);
    timer.setCountTimeCallBackBlock([&](QVCountTimeTimer&, double) { log.push_back("block"); });
    timer.setIsOpen(true);
    RunLoop::main().advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"delegate", "block"}));

    // A delegate that overrides nothing is accepted, and the block still runs.
    timer.setDelegate(plain);
    RunLoop::main().advance(1.0);
    EXPECT_EQ(log.back(), "block");

    timer.setDelegate(delegate);
    delegate.reset();  // the timer does not keep its delegate
    log.clear();
    RunLoop::main().advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"block"}));
}

TEST_F(QVCountTimeTimerTest, OneShotStaysOpenAfterItsTick) {
    QVCountTimeTimer timer;
    int ticks = 0;
    timer.setIsTimerLoopRepeate(false);
    timer.setCountTimeCallBackBlock([&](QVCountTimeTimer&, double) { ++ticks; });
    timer.setIsOpen(true);
    RunLoop::main().advance(5);
    EXPECT_EQ(ticks, 1);
    // A one-shot timer does not close itself: isOpen keeps the value that was set, although no
    // further tick comes in the 5 seconds.
    EXPECT_TRUE(timer.isOpen());
}

TEST_F(QVCountTimeTimerTest, DestroyingTheTimerStopsIt) {
    int ticks = 0;
    auto timer = std::make_unique<QVCountTimeTimer>();
    timer->setCountTimeCallBackBlock([&](QVCountTimeTimer&, double) { ++ticks; });
    timer->setIsOpen(true);
    RunLoop::main().advance(1);
    timer.reset();
    RunLoop::main().advance(5);
    EXPECT_EQ(ticks, 1);

    // A delegate that drops the timer during a tick: the block of that tick is skipped.
    struct Dropper : QVCountTimeTimerDelegate {
        // Points at the test's own unique_ptr, so the callback destroys the timer that is calling
        // it. The timer must notice this before it goes on to the block, whose count stays at 1
        // from the first part.
        std::unique_ptr<QVCountTimeTimer>* owner = nullptr;
        void notifyCountTimeCallBack(QVCountTimeTimer&, double) override { owner->reset(); }
    };
    auto dropper = std::make_shared<Dropper>();
    timer = std::make_unique<QVCountTimeTimer>();
    dropper->owner = &timer;
    timer->setDelegate(dropper);
    timer->setCountTimeCallBackBlock([&](QVCountTimeTimer&, double) { ++ticks; });
    timer->setIsOpen(true);
    RunLoop::main().advance(3);
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(ticks, 1);
}

TEST_F(QVCountTimeTimerTest, StartFromAnotherThreadIsQueuedToTheMainLoop) {
    QVCountTimeTimer timer;
    int ticks = 0;
    timer.setCountTimeCallBackBlock([&](QVCountTimeTimer&, double) { ++ticks; });
    // join() ends the thread before the checks, so they see a finished call: the open flag is set
    // at once, but the timer itself waits for the main loop.
    std::thread([&] { timer.setIsOpen(true); }).join();
    EXPECT_TRUE(timer.isOpen());
    EXPECT_FALSE(timer.timer());  // not started yet: queued
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(timer.timer());
    RunLoop::main().advance(1);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
