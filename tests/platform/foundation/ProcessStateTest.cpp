// The holder of process state: shared instances made on first use, dropped by resetAll()
// newest first, with the platform's process-end steps around them.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/MainThread.h"
#include "platform/foundation/ProcessState.h"

namespace {

using platform::ProcessState;

// One log takes the entries of constructors, destructors and reset steps, so their relative order
// can be compared as a single list.
std::vector<std::string>& events() {
    static std::vector<std::string> log;
    return log;
}

// Each kind logs its making and its end.
template <int N>
struct Logged {
    Logged() { events().push_back("make " + std::to_string(N)); }
    ~Logged() { events().push_back("drop " + std::to_string(N)); }
};

std::shared_ptr<Logged<1>> one() { return platform::sharedInstance<Logged<1>>("test.one"); }
std::shared_ptr<Logged<2>> two() { return platform::sharedInstance<Logged<2>>("test.two"); }
// Made while it makes two: two is the older of the pair.
std::shared_ptr<Logged<3>> three() {
    // The factory asks for another shared instance while its own is being made, so the holder must
    // allow such nested calls. Two is finished first and is therefore dropped after three.
    return platform::sharedInstance<Logged<3>>("test.three", [] {
        two();
        return std::make_shared<Logged<3>>();
    });
}
// Asks for one again while it goes.
struct Reviver {
    // Logs before calling one(), which fixes the order "drop reviver", "make 1". The returned
    // pointer is discarded, so only the holder keeps the new object, and resetAll() has to drop it
    // as well.
    ~Reviver() {
        events().push_back("drop reviver");
        one();
    }
};
std::shared_ptr<Reviver> reviver() { return platform::sharedInstance<Reviver>("test.reviver"); }

bool holds(const std::string& name) {
    for (const auto& held : ProcessState::held())
        if (held.name == name) return true;
    return false;
}

class ProcessStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Leftover instances go before the log is cleared, because their destructors write to it.
        // In the other order a test would start with foreign "drop" entries.
        ProcessState::resetAll();
        events().clear();
    }
    void TearDown() override { ProcessState::resetAll(); }
};

TEST_F(ProcessStateTest, OneObjectUntilResetAllThenAFreshOne) {
    // Holding this pointer keeps the first object alive after the reset. Otherwise the second
    // could be allocated at the same address and the inequality below would prove nothing.
    const auto first = one();
    EXPECT_EQ(one(), first);
    const auto serial = ProcessState::held().back().serial;
    EXPECT_TRUE(holds("test.one"));

    // Read before the reset, the mark separates old from new: an instance made later has a serial
    // no lower than this.
    const auto mark = ProcessState::nextSerial();
    ProcessState::resetAll();
    EXPECT_FALSE(holds("test.one"));
    EXPECT_EQ(first.use_count(), 1) << "the holder let go of it";

    const auto second = one();
    EXPECT_NE(second, first);
    EXPECT_GE(ProcessState::held().back().serial, mark);
    EXPECT_GT(ProcessState::held().back().serial, serial);
}

TEST_F(ProcessStateTest, DropsNewestFirstAndWhatADestructorMakesAgain) {
    // The reviver is made first so that it goes last. By then one and two are no longer waiting to
    // be dropped, so the instance it makes needs a further pass of resetAll().
    reviver();
    three();  // makes two, then three
    EXPECT_EQ(events(), (std::vector<std::string>{"make 2", "make 3"}));
    events().clear();
    ProcessState::resetAll();
    EXPECT_EQ(events(),
              (std::vector<std::string>{"drop 3", "drop 2", "drop reviver", "make 1", "drop 1"}));
    EXPECT_TRUE(ProcessState::held().empty());
}

TEST_F(ProcessStateTest, StepsRunAroundTheInstancesAndWillDropBeforeTheEnd) {
    // The steps stay registered after this test. The first flag prevents a second registration if
    // the test is repeated in one process, and `armed` keeps the steps silent during the resets of
    // other tests.
    static bool registered = false;
    static bool armed = false;
    if (!registered) {
        registered = true;
        ProcessState::addResetStep(ProcessState::Stage::First, "test.first", [] {
            if (armed) events().push_back("first step");
        });
        ProcessState::addResetStep(ProcessState::Stage::Last, "test.last", [] {
            if (armed) events().push_back("last step");
        });
    }
    platform::sharedInstance<Logged<4>>(
        "test.four", [] { return std::make_shared<Logged<4>>(); },
        [](Logged<4>&) { events().push_back("will drop 4"); });
    // Removes the "make 4" entry, leaving only what the reset itself logs.
    events().clear();
    armed = true;
    ProcessState::resetAll();
    armed = false;
    EXPECT_EQ(events(),
              (std::vector<std::string>{"first step", "will drop 4", "drop 4", "last step"}));
}

TEST_F(ProcessStateTest, ResetInstanceDropsOnlyTheNamedOne) {
    const auto keptOne = one();
    // Keeps the old object alive so that its address cannot be reused by its successor.
    const auto oldTwo = two();
    EXPECT_TRUE(ProcessState::resetInstance("test.two"));
    // Nothing is held under the name any more, so the second call reports false.
    EXPECT_FALSE(ProcessState::resetInstance("test.two"));
    EXPECT_EQ(one(), keptOne);
    EXPECT_NE(two(), oldTwo);
}

TEST_F(ProcessStateTest, ConcurrentFirstUseMakesOneObject) {
    std::atomic<int> made{0};
    struct Counted {
        explicit Counted(std::atomic<int>& n) { ++n; }
    };
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates under them.
    std::vector<std::shared_ptr<Counted>> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is shared by reference and outlives them through the joins below.
        threads.emplace_back([&, i] {
            seen[i] = platform::sharedInstance<Counted>(
                "test.counted", [&] { return std::make_shared<Counted>(made); });
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(made.load(), 1);
    for (const auto& s : seen) EXPECT_EQ(s, seen.front());
}

TEST(MainThreadTest, TheFirstThreadIsTheMainThread) {
    EXPECT_TRUE(platform::isMainThread());
    // Starts as true so that the false checked below can only come from the other thread.
    bool onOther = true;
    std::thread([&] { onOther = platform::isMainThread(); }).join();
    EXPECT_FALSE(onOther);
    platform::assertIsMainThread();  // never fires here
}

#if defined(QV_CHECK_MAIN_THREAD)
TEST(MainThreadDeathTest, AssertFiresOffTheMainThread) {
    // A child forked from this process can inherit a lock another test's thread held (the
    // sanitizer's allocator) and hang starting its thread; a fresh process cannot.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The thread is started inside the statement, so it runs in the child process and its abort
    // does not end the test run.
    EXPECT_DEATH(std::thread([] { platform::assertIsMainThread(); }).join(), "off the main thread");
}
#endif

}  // namespace
