#pragma once
// What `qv-sim --timings` reports: the phases of a cold start (process start, main(),
// launch started, launch finished (its task returned), app launched (didFinishLaunching has
// run: later when the launch waits for its fonts), first frame) in wall time and the main thread's
// CPU time, and the main-loop tasks the run loop's trace saw over its budget. The app's part of a
// start runs from launch started to first frame; the simulator's own set-up (its server, the app
// home) between main() and launch started is left out of the totals.
//
// Guarantees:
//  - Main thread only. markMainEntered() marks once; a later call is ignored.
//  - Process start comes from the kernel's record of the process (/proc/self/stat), so
//    its wall time is only as fine as the kernel's clock ticks (10 ms on most systems);
//    the CPU time spent before main() is exact (the main thread is the only one then).
//  - Each phase gives the main thread's CPU and that of every thread ("all threads"): the
//    latter counts the app's helper threads and also the built-in qv-server's, so a start
//    measured for the app alone runs against a separate server (--server).
//  - The report is for people and for scripts/bench: every figure line starts with a fixed
//    text and gives milliseconds with three decimals.

#include <optional>
#include <string>

#include "platform/foundation/RunLoopTrace.h"

namespace qvsim {

struct ProcessMark {
    double wall = 0;    // seconds since the machine booted
    double cpu = 0;     // seconds of the main thread's CPU time
    double allCpu = 0;  // seconds of CPU time of every thread of the process
};

// Now, in the terms of ProcessMark.
ProcessMark processMarkNow();
// The moment the process started (its CPU time then is zero); absent where the kernel
// does not say.
std::optional<ProcessMark> processStartMark();

struct StartTimings {
    std::optional<ProcessMark> processStart;
    std::optional<ProcessMark> mainEntered;
    std::optional<ProcessMark> launchStarted;   // after the simulator's own set-up
    std::optional<ProcessMark> launchFinished;  // the launch task returned
    std::optional<ProcessMark> appLaunched;     // didFinishLaunching has run
    std::optional<ProcessMark> firstFrame;
};

// Process start and main() of this process (the other marks are the simulator's).
const StartTimings& processTimings();
// Called first thing in main().
void markMainEntered();

// The whole report, ending with a newline. trace may be null (no task lines then).
std::string timingsReport(const StartTimings& start, const platform::RunLoopTrace* trace);

}  // namespace qvsim
