/*
 * Takes readings of three clocks as marks and turns pairs of marks into the text of a start-up
 * report. The marks of process start and of main() live in one static record, which
 * markMainEntered() fills and processTimings() hands out read-only; the caller of timingsReport()
 * passes in a full set of marks. Each figure is the difference of two marks, so both must come
 * from the same clocks. A missing mark yields "not measured" instead of a number.
 */
#include "sim/SimTimings.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace qvsim {

namespace {

// A clock that cannot be read gives 0, which looks like a real reading to the callers.
double secondsOf(clockid_t id) {
    timespec t{};
    if (clock_gettime(id, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string millis(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1000.0);
    return text;
}

// Both marks must be present; with either absent the line still appears, so the report keeps the
// same phase lines on every run.
void phaseLine(std::ostringstream& out, const char* name, const std::optional<ProcessMark>& from,
               const std::optional<ProcessMark>& to) {
    out << name << ": ";
    if (!from || !to) {
        out << "not measured\n";
        return;
    }
    out << "wall " << millis(to->wall - from->wall) << ", cpu " << millis(to->cpu - from->cpu)
        << ", all threads cpu " << millis(to->allCpu - from->allCpu) << "\n";
}

}  // namespace

// The boot-time clock is used for wall time because the kernel counts a process's start from boot
// too, so the two can be subtracted. The second reading is the calling thread's CPU time, so marks
// taken on different threads do not compare.
ProcessMark processMarkNow() {
    return {secondsOf(CLOCK_BOOTTIME), secondsOf(CLOCK_THREAD_CPUTIME_ID),
            secondsOf(CLOCK_PROCESS_CPUTIME_ID)};
}

std::optional<ProcessMark> processStartMark() {
    std::ifstream stat("/proc/self/stat");
    std::string text;
    if (!std::getline(stat, text)) return std::nullopt;
    // The command name is in parentheses and may hold spaces: count fields after the last ')'.
    auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    // The text left begins with field 3, so twenty reads end with field 22 in the string.
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // Fields 3.. follow the name; starttime is field 22.
    for (int i = 3; i <= 22; ++i) {
        if (!(fields >> field)) return std::nullopt;
    }
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0) return std::nullopt;
    try {
        // Ticks become seconds: 12345 at 100 ticks a second is 123.45 s after boot. stoull throws
        // on text that is no number, which the catch turns into an absent mark.
        return ProcessMark{static_cast<double>(std::stoull(field)) / static_cast<double>(ticks),
                           0.0, 0.0};
    } catch (...) {
        return std::nullopt;
    }
}

namespace {
StartTimings& processMarks() {
    static StartTimings timings;
    return timings;
}
}  // namespace

const StartTimings& processTimings() { return processMarks(); }

void markMainEntered() {
    auto& t = processMarks();
    if (t.mainEntered) return;
    t.mainEntered = processMarkNow();
    // Read after the main() mark, so the cost of reading /proc does not count towards the time
    // before main().
    t.processStart = processStartMark();
}

std::string timingsReport(const StartTimings& start, const platform::RunLoopTrace* trace) {
    std::ostringstream out;
    out << "--- timings ---\n";
    phaseLine(out, "process start -> main()", start.processStart, start.mainEntered);
    phaseLine(out, "main() -> launch started (simulator set-up)", start.mainEntered,
              start.launchStarted);
    phaseLine(out, "launch started -> launch finished", start.launchStarted, start.launchFinished);
    phaseLine(out, "launch finished -> app launched (fonts loading, then the app's launch)",
              start.launchFinished, start.appLaunched);
    phaseLine(out, "app launched -> first frame", start.appLaunched, start.firstFrame);
    phaseLine(out, "app's part (launch started -> first frame)", start.launchStarted,
              start.firstFrame);
    out << "whole process (process start -> first frame, without the simulator set-up): ";
    if (start.processStart && start.mainEntered && start.launchStarted && start.firstFrame) {
        // Adds the two stretches on either side of the set-up. With wall marks 10.00, 10.02, 10.50
        // and 10.80 this is 0.02 + 0.30 = 0.32 s; the 0.48 s between main() and launch started
        // drops out.
        const double wall = (start.mainEntered->wall - start.processStart->wall) +
                            (start.firstFrame->wall - start.launchStarted->wall);
        const double cpu = (start.mainEntered->cpu - start.processStart->cpu) +
                           (start.firstFrame->cpu - start.launchStarted->cpu);
        const double allCpu = (start.mainEntered->allCpu - start.processStart->allCpu) +
                              (start.firstFrame->allCpu - start.launchStarted->allCpu);
        out << "wall " << millis(wall) << ", cpu " << millis(cpu) << ", all threads cpu "
            << millis(allCpu) << "\n";
    } else {
        out << "not measured\n";
    }
    if (!trace) return out.str();
    out << "main-loop tasks: " << trace->taskCount() << ", cpu " << millis(trace->totalCpuSeconds())
        << "\n";
    const auto task = [&](const platform::RunLoopTrace::Record& r) {
        out << "cpu " << millis(r.cpuSeconds) << ", wall " << millis(r.wallSeconds) << ": "
            << r.origin.describe() << "\n";
    };
    if (const auto& longest = trace->longest()) {
        out << "longest main-loop task: ";
        task(*longest);
    }
    if (const auto& longest = trace->longestByWall()) {
        out << "longest main-loop task by wall: ";
        task(*longest);
    }
    out << "top main-loop tasks by cpu:\n";
    for (const auto& r : trace->topByCpu()) {
        out << "  top-cpu ";
        task(r);
    }
    out << "top main-loop tasks by wall:\n";
    for (const auto& r : trace->topByWall()) {
        out << "  top-wall ";
        task(r);
    }
    const auto& over = trace->overBudget();
    // The count includes records the trace dropped, while the list below holds the kept ones: 50
    // kept and 7 dropped print 57, then 50 lines and "... and 7 more".
    out << "tasks over " << millis(trace->budget())
        << " cpu: " << over.size() + trace->overBudgetDropped() << "\n";
    for (const auto& r : over) {
        out << "  cpu " << millis(r.cpuSeconds) << ", wall " << millis(r.wallSeconds) << ": "
            << r.origin.describe() << "\n";
    }
    if (trace->overBudgetDropped() > 0)
        out << "  ... and " << trace->overBudgetDropped() << " more\n";
    return out.str();
}

}  // namespace qvsim
