#pragma once
// Runs the main loop until a condition holds, for tests whose replies come from a
// loopback qv-server on its own threads. The cap is real time only so a broken test fails
// instead of hanging; it is roomy because a sanitizer build on a busy two-core machine is
// slow, and a passing test returns as soon as the condition holds.

#include <chrono>
#include <thread>

#include "platform/foundation/RunLoop.h"

template <class Condition>
bool qvRunLoopUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (platform::RunLoop::main().runOnce() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
