/*
 * Checks what a RunLoopTrace records about main-loop tasks: who posted them and how much CPU and
 * wall time they took. Two clocks are in play: the loop's manual clock decides when a task is due,
 * and HandTimes decides how long it appears to take, since the trace reads its times from there.
 * Recording starts when a test passes the trace to setTrace; tasks then run through the loop, and
 * the test reads the trace's lists and totals or the records given to its observer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopTrace.h"

using platform::BackgroundQueues;
using platform::DispatchQueue;
using platform::RunLoop;
using platform::RunLoopTrace;
using platform::TaskOrigin;

namespace {

// Time the tasks spend by hand: a task "takes" what it adds here.
struct HandTimes {
    // Running totals in seconds, although spend takes milliseconds. The tests check differences,
    // so the starting values show in no result.
    double wall = 100.0;
    double cpu = 5.0;
    // Work moves both clocks and waiting moves only the wall clock: spend(30, 2.5) adds 0.030 to
    // cpu and 0.0325 to wall.
    void spend(double ms, double waitMs = 0) {
        cpu += ms / 1000.0;
        wall += (ms + waitMs) / 1000.0;
    }
};

class RunLoopTraceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useManualClock(1000.0);
        BackgroundQueues::setTestMode(true);
        BackgroundQueues::reset();
        // The budget is 0.016 seconds, or 16 ms per task. The time source captures this fixture,
        // so the trace must not be asked for times once the fixture is gone.
        trace = std::make_shared<RunLoopTrace>(0.016, [this] {
            return RunLoopTrace::Times{times.wall, times.cpu};
        });
    }
    void TearDown() override {
        // The loop outlives the fixture, so the trace is detached before the HandTimes it reads
        // are destroyed.
        RunLoop::main().setTrace(nullptr);
        BackgroundQueues::reset();
        RunLoop::main().reset();
    }
    // Cuts the folders off the path. Without a slash rfind gives npos, and npos + 1 wraps to 0,
    // which keeps the whole name.
    static std::string fileOf(const TaskOrigin& o) {
        std::string f = o.where.file_name();
        return f.substr(f.rfind('/') + 1);
    }

    HandTimes times;
    std::shared_ptr<RunLoopTrace> trace;
};

TEST_F(RunLoopTraceTest, OffRecordsNothingAndOnNamesWhoPostedEachTask) {
    auto& loop = RunLoop::main();
    int ran = 0;
    loop.post([&] { ++ran; });
    loop.runUntilIdle();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(trace->taskCount(), 0u);

    std::vector<TaskOrigin> seen;
    trace->setObserver([&](const RunLoopTrace::Record& r) { seen.push_back(r.origin); });
    loop.setTrace(trace);
    EXPECT_TRUE(loop.isTracing());

    // An origin carries the source line of its call, so each traced call must stay directly below
    // its __LINE__ line, and the "reply" post directly below the first one. Anything put between
    // them, even a comment, makes the line checks fail.
    const unsigned postLine = __LINE__ + 1;
    loop.post([&] { ++ran; });
    loop.post([&] { ++ran; }, "reply");
    const unsigned delayedLine = __LINE__ + 1;
    loop.postDelayed(1.0, [&] { ++ran; });
    const unsigned timerLine = __LINE__ + 1;
    auto timer = platform::Timer::scheduledTimer(2.0, false, [&](platform::Timer&) { ++ran; });
    const unsigned queueLine = __LINE__ + 1;
    DispatchQueue::mainQueue()->async([&] { ++ran; });
    // Ends at 1003, past the delayed task at 1001 and the timer at 1002. The total of 6 is the one
    // untraced task from before plus five traced ones.
    loop.advance(3.0);
    EXPECT_EQ(ran, 6);

    struct Expected {
        std::string label;
        unsigned line;
    };
    // Listed in the order the tasks run, not the order they were queued: the main queue block goes
    // with the plain posts, ahead of the two that wait for the clock.
    const std::vector<Expected> expected = {{"posted", postLine},
                                            {"reply", postLine + 1},
                                            {"main queue", queueLine},
                                            {"delayed", delayedLine},
                                            {"timer", timerLine}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(seen[i].label, expected[i].label);
        EXPECT_EQ(seen[i].where.line(), expected[i].line);
        EXPECT_EQ(fileOf(seen[i]), "RunLoopTraceTest.cpp");
    }
    EXPECT_EQ(trace->taskCount(), 5u);

    // Once detached, the trace keeps its count of 5 although the loop runs one more task.
    loop.setTrace(nullptr);
    EXPECT_FALSE(loop.isTracing());
    loop.post([&] { ++ran; });
    loop.runUntilIdle();
    EXPECT_EQ(trace->taskCount(), 5u);
}

TEST_F(RunLoopTraceTest, OverBudgetListsTheSlowTasksInOrderByCpu) {
    auto& loop = RunLoop::main();
    loop.setTrace(trace);
    struct Case {
        const char* label;
        double cpuMs;
        double waitMs;  // wall time off the CPU (another process ran)
    };
    // Against the 16 ms budget, 20, 16.5 and 30 are over and 15.9 is not. The idle task holds the
    // loop for 41 ms but uses 1 ms of CPU, so it does not count as over budget.
    const std::vector<Case> cases = {
        {"quick", 5, 0}, {"slow", 20, 0},     {"just over", 16.5, 0},
        {"idle", 1, 40}, {"slower", 30, 2.5}, {"under", 15.9, 0},
    };
    // The case is copied into the task because the task runs after this loop variable is gone.
    for (const auto& c : cases) loop.post([this, c] { times.spend(c.cpuMs, c.waitMs); }, c.label);
    loop.runUntilIdle();

    const auto& over = trace->overBudget();
    // This list keeps the order in which the tasks ran, unlike the top lists below, which put the
    // largest first.
    ASSERT_EQ(over.size(), 3u);
    EXPECT_STREQ(over[0].origin.label, "slow");
    EXPECT_STREQ(over[1].origin.label, "just over");
    EXPECT_STREQ(over[2].origin.label, "slower");
    EXPECT_NEAR(over[2].cpuSeconds, 0.030, 1e-9);
    EXPECT_NEAR(over[2].wallSeconds, 0.0325, 1e-9);
    EXPECT_LT(over[0].sequence, over[1].sequence);
    EXPECT_LT(over[1].begin, over[2].begin);
    ASSERT_TRUE(trace->longest());
    EXPECT_STREQ(trace->longest()->origin.label, "slower");
    // By wall the idle task leads: it used little CPU but held the loop 41 ms.
    ASSERT_TRUE(trace->longestByWall());
    EXPECT_STREQ(trace->longestByWall()->origin.label, "idle");
    const auto labels = [](const std::vector<RunLoopTrace::Record>& records) {
        std::vector<std::string> out;
        for (const auto& r : records) out.push_back(r.origin.label);
        return out;
    };
    EXPECT_EQ(labels(trace->topByCpu()),
              (std::vector<std::string>{"slower", "slow", "just over", "under", "quick", "idle"}));
    // Wall times are 41, 32.5, 20, 16.5, 15.9 and 5 ms, so only the idle task changes place
    // compared with the CPU order.
    EXPECT_EQ(labels(trace->topByWall()),
              (std::vector<std::string>{"idle", "slower", "slow", "just over", "under", "quick"}));
    EXPECT_EQ(trace->taskCount(), cases.size());
    EXPECT_NEAR(trace->totalCpuSeconds(), (5 + 20 + 16.5 + 1 + 30 + 15.9) / 1000.0, 1e-9);

    trace->clear();
    EXPECT_TRUE(trace->overBudget().empty());
    EXPECT_FALSE(trace->longest());
    EXPECT_FALSE(trace->longestByWall());
    EXPECT_TRUE(trace->topByCpu().empty());
}

TEST_F(RunLoopTraceTest, TheTopListsKeepOnlyTheLargestTasks) {
    auto& loop = RunLoop::main();
    loop.setTrace(trace);
    // Twice the kept count, in an order that is neither rising nor falling.
    const int count = static_cast<int>(2 * RunLoopTrace::kTopCount);
    for (int i = 0; i < count; ++i) {
        // Steps through 1 to count by sevens, hitting each value once as long as count is not a
        // multiple of 7. With a count of 20 the times start 1, 8, 15, 2, 9. The checks on byCpu
        // need these distinct values.
        const double ms = (i * 7) % count + 1;
        // The wait fills up what the CPU time leaves, so the wall time comes to count ms for each
        // task.
        loop.post([this, ms] { times.spend(ms, count - ms); });
    }
    loop.runUntilIdle();
    const auto& byCpu = trace->topByCpu();
    ASSERT_EQ(byCpu.size(), RunLoopTrace::kTopCount);
    // The kept half must run down from count without gaps; with a count of 20 and 10 kept, that is
    // 20 down to 11 ms.
    for (std::size_t i = 0; i < byCpu.size(); ++i)
        EXPECT_NEAR(byCpu[i].cpuSeconds, (count - static_cast<double>(i)) / 1000.0, 1e-9);
    // Every task took the same wall time here, so the wall list is full and level.
    ASSERT_EQ(trace->topByWall().size(), RunLoopTrace::kTopCount);
    for (const auto& r : trace->topByWall()) EXPECT_NEAR(r.wallSeconds, count / 1000.0, 1e-9);
}

TEST_F(RunLoopTraceTest, TasksRunInsideATaskAreChargedToThemselvesAndBackgroundWorkToNoOne) {
    auto& loop = RunLoop::main();
    loop.setTrace(trace);
    std::vector<std::string> order;
    loop.post(
        [&] {
            order.push_back("outer");
            times.spend(3);
            // Background work drained here (test mode), then a nested turn of the loop.
            DispatchQueue::globalQueue()->async([&] {
                order.push_back("decode");
                times.spend(50);
                DispatchQueue::mainQueue()->async([&] {
                    order.push_back("hand back");
                    times.spend(18);
                });
            });
            // Runs the decode block inside the outer task. That block only queues the hand-back on
            // the main loop, and the runOnce below is what runs it, as a task nested in this one.
            BackgroundQueues::drain();
            loop.runOnce();
            // Spent after the nested turn, to show that the outer task's own timing picks up
            // again: 3 + 4 = 7 ms.
            times.spend(4);
        },
        "outer");
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "decode", "hand back"}));

    // The outer task's own time is 7 ms: the 50 ms decode and the 18 ms hand-back are not
    // its own; only the hand-back is a main-loop task over budget.
    ASSERT_EQ(trace->overBudget().size(), 1u);
    EXPECT_STREQ(trace->overBudget()[0].origin.label, "main queue");
    EXPECT_EQ(trace->taskCount(), 2u);
    // 7 ms for the outer task plus 18 ms for the hand-back; the 50 ms of decoding appears in no
    // total.
    EXPECT_NEAR(trace->totalCpuSeconds(), 0.025, 1e-9);
    EXPECT_STREQ(trace->longest()->origin.label, "main queue");
}

TEST_F(RunLoopTraceTest, PerformTracesDirectWorkAndATaskMayRemoveTheTrace) {
    auto& loop = RunLoop::main();
    loop.setTrace(trace);
    std::vector<RunLoopTrace::Record> records;
    trace->setObserver([&](const RunLoopTrace::Record& r) { records.push_back(r); });
    // Direct work does not pass through the queue, so the caller supplies the origin itself, and
    // this record comes before those of the posted tasks.
    loop.perform([&] { times.spend(25); },
                 TaskOrigin{"ui event", std::source_location::current(), "tap 登录"});
    loop.post([&] {
        times.spend(1);
        loop.setTrace(nullptr);
    });
    loop.post([&] { times.spend(40); });
    loop.runUntilIdle();

    // The second record belongs to the task that removed the trace: a task that began under a
    // trace is still recorded in it. The 40 ms task after it runs untraced, or the over-budget
    // list would hold two entries.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].origin.detail, "tap 登录");
    const std::string text = records[0].origin.describe();
    // rfind with position 0 tests whether the text starts this way; the line number after the
    // colon is left open.
    EXPECT_EQ(text.rfind("ui event tap 登录 (RunLoopTraceTest.cpp:", 0), 0u) << text;
    EXPECT_EQ(trace->overBudget().size(), 1u);
    EXPECT_FALSE(loop.isTracing());
}

}  // namespace
