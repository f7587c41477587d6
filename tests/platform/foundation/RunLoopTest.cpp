/*
 * Drives the main run loop under a manual clock that starts at 1000 seconds, so due times are
 * exact numbers and no test has to wait. A test queues work with post, postDelayed,
 * scheduleRepeating or Timer, moves it along with runOnce, runUntilIdle or advance, and checks
 * what ran and at what loop time. The loop is shared by the whole process, so the fixture resets
 * it on both sides of each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"

using platform::RunLoop;
using platform::Timer;

namespace {

class RunLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().reset();
        clock = RunLoop::main().useManualClock(1000.0);
    }
    void TearDown() override { RunLoop::main().reset(); }
    std::shared_ptr<platform::ManualClock> clock;
};

TEST_F(RunLoopTest, PostedTasksRunInOrderAndNestedPostsWaitForTheNextTurn) {
    std::vector<std::string> log;
    auto& loop = RunLoop::main();
    loop.post([&] {
        log.push_back("a");
        loop.post([&] { log.push_back("nested"); });
    });
    loop.post([&] { log.push_back("b"); });
    // The count covers this turn only: "a" and "b" make 2, while the task that "a" posted waits
    // for the next runOnce.
    EXPECT_EQ(loop.runOnce(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    loop.runOnce();
    EXPECT_EQ(log.back(), "nested");
}

TEST_F(RunLoopTest, AdvanceRunsDelayedTasksInTimeOrderAtTheirDueTime) {
    auto& loop = RunLoop::main();
    std::vector<std::pair<std::string, double>> log;
    loop.postDelayed(2.0, [&] { log.emplace_back("two", loop.now()); });
    loop.postDelayed(1.0, [&] { log.emplace_back("one", loop.now()); });
    // Due at the same moment as "one", so this pins the rule for ties: they run in the order they
    // were posted.
    loop.postDelayed(1.0, [&] { log.emplace_back("one-later", loop.now()); });
    auto cancelled = loop.postDelayed(1.5, [&] { log.emplace_back("never", loop.now()); });
    EXPECT_TRUE(loop.cancel(cancelled));
    EXPECT_FALSE(loop.cancel(cancelled));

    // Stops at 1000.999, just short of the first due time. The next advance crosses 1001 and 1002
    // on its way to 1005.999, and inside a task now() reads that task's due time, not the end of
    // the advance.
    loop.advance(0.999);
    EXPECT_TRUE(log.empty());
    loop.advance(5.0);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], std::make_pair(std::string("one"), 1001.0));
    EXPECT_EQ(log[1], std::make_pair(std::string("one-later"), 1001.0));
    EXPECT_EQ(log[2], std::make_pair(std::string("two"), 1002.0));
    EXPECT_DOUBLE_EQ(loop.now(), 1005.999);
}

TEST_F(RunLoopTest, RepeatingTaskFiresEachIntervalUntilCancelledFromInside) {
    auto& loop = RunLoop::main();
    int fired = 0;
    // Declared before the lambda, which captures it by reference; the id is filled in by the time
    // the task first runs and cancels itself.
    RunLoop::TaskId id = 0;
    id = loop.scheduleRepeating(10.0, [&] {
        if (++fired == 3) loop.cancel(id);
    });
    // Firings fall at 1010, 1020 and 1030, so stopping at 1025 gives two. The third cancels the
    // task, and the rest of the next 100 seconds adds none.
    loop.advance(25.0);
    EXPECT_EQ(fired, 2);
    loop.advance(100.0);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(loop.isScheduled(id));
}

TEST_F(RunLoopTest, ARepeatingTaskTheClockWasSetPastFiresOnceAndKeepsItsRhythm) {
    auto& loop = RunLoop::main();
    std::vector<double> firedAt;
    const auto id = loop.scheduleRepeating(10.0, [&] { firedAt.push_back(loop.now()); });
    // The device slept for a day: the 8,640 firings it missed are one.
    clock->set(1000.0 + 86400.0 + 5.0);
    loop.runUntilIdle();
    EXPECT_EQ(firedAt.size(), 1u);
    // The next due time stays on the original grid of tens: with the clock at 87405 it is 87410,
    // not 87415.
    EXPECT_DOUBLE_EQ(loop.dueTime(id), 1000.0 + 86400.0 + 10.0);
    loop.advance(10.0);
    EXPECT_EQ(firedAt.size(), 2u);
    EXPECT_DOUBLE_EQ(firedAt.back(), 1000.0 + 86410.0);
}

TEST_F(RunLoopTest, TimerInvalidatesAndStopsWhenDestroyed) {
    int ticks = 0;
    auto timer = Timer::scheduledTimer(1.0, true, [&](Timer& t) {
        if (++ticks == 2) t.invalidate();
    });
    EXPECT_DOUBLE_EQ(timer->fireDate(), 1001.0);
    RunLoop::main().advance(5.0);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(timer->isValid());

    int other = 0;
    auto oneShot = Timer::scheduledTimer(1.0, false, [&](Timer&) { ++other; });
    // Dropping the handle before the due time must keep the block from running, so the loop alone
    // does not keep a timer going.
    oneShot.reset();
    RunLoop::main().advance(5.0);
    EXPECT_EQ(other, 0);
}

TEST_F(RunLoopTest, PostFromAnotherThreadRunsOnTheLoop) {
    auto& loop = RunLoop::main();
    bool ran = false;
    std::thread([&] { loop.post([&] { ran = true; }); }).join();
    loop.runUntilIdle();
    EXPECT_TRUE(ran);
}

// A cancelled or reset task may hold the last reference to something whose destructor
// cancels its own task (a cell with a timer): that must not deadlock on the loop's lock.
TEST_F(RunLoopTest, DroppingATaskMayCancelOtherTasksFromADestructor) {
    auto& loop = RunLoop::main();
    struct CancelsOnDestruction {
        RunLoop::TaskId own = 0;
        ~CancelsOnDestruction() { RunLoop::main().cancel(own); }
    };
    for (const bool byReset : {false, true}) {
        SCOPED_TRACE(byReset ? "reset" : "cancel");
        auto holder = std::make_shared<CancelsOnDestruction>();
        holder->own = loop.postDelayed(5.0, [] {});
        const auto id = loop.postDelayed(1.0, [holder] {});
        holder.reset();  // the task now holds the last reference
        if (byReset) {
            loop.reset();
        } else {
            EXPECT_TRUE(loop.cancel(id));
        }
        // Cancelling names only one task; the other goes when the destructor of the captured
        // holder cancels it, so a count of zero shows that the nested cancel went through.
        EXPECT_EQ(loop.pendingCount(), 0u);
    }
}

}  // namespace
