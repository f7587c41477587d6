#pragma once
// Waits for loopback I/O: replies from a qv-server (or a small test server) that run on
// their own threads. Every wait ends on a condition; the cap is real time only so a
// broken test fails instead of hanging. It is roomy because a sanitizer build on an
// overloaded machine is slow, and a passing test returns as soon as the condition holds.
// Time rules never wait here: they run on the manual clock (RunLoop::advance).

#include <chrono>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"

namespace qvtest {

inline constexpr std::chrono::seconds kLoopbackPatience{60};

// Calls step() until the condition holds, pausing briefly whenever a step did nothing.
template <class Condition, class Step>
bool waitUntil(Condition condition, Step step) {
    const auto deadline = std::chrono::steady_clock::now() + kLoopbackPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (step() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits without turning the main loop (for what another thread posts to it).
template <class Condition>
bool waitWithoutRunning(Condition condition) {
    return waitUntil(condition, [] { return 0; });
}

}  // namespace qvtest

// Runs the main loop until the condition holds.
template <class Condition>
bool qvRunLoopUntil(Condition condition) {
    return qvtest::waitUntil(condition, [] { return platform::RunLoop::main().runOnce(); });
}

// Runs the main loop (and test-mode background work) until every request sent so far has
// delivered its reply, late ones included, and nothing is left to run: what a test awaits
// before it checks that a stale reply changed nothing.
inline bool qvRunLoopUntilRepliesDelivered() {
    using platform::BackgroundQueues;
    return qvtest::waitUntil(
        [] {
            std::size_t ran = BackgroundQueues::isTestMode() ? BackgroundQueues::drain() : 0;
            ran += platform::RunLoop::main().runUntilIdle();
            return ran == 0 && platform::HttpClient::networkActivityCount() == 0 &&
                   BackgroundQueues::pendingCount() == 0 && BackgroundQueues::waitUntilIdle(0);
        },
        [] { return 0; });
}
