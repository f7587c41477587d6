// How the analytics client's cost grows with the backlog of events waiting for upload (a
// phone that was offline for days). For each backlog size, in a fresh process with the
// collector stand-in in another process (it keeps what it receives), it measures:
//
//   - the launch: the store prepared as the app does at start, then the first event recorded,
//     as one main-loop task (wall and thread CPU, the wait for the store included);
//   - the drain: the cycle uploading the whole backlog batch by batch (authentication, then one
//     upload per 10 s on the manual clock, the waits between them not counted); the longest
//     main-loop task, and per row drained the real time, the main thread's CPU and the CPU of
//     all the phone's threads (the collector runs in another process);
//   - memory: the peak resident size while the client opens and drains the backlog, above the
//     resident size before it started.
//
// One line per size, then the per-row figures, so anything that grows faster than the
// backlog shows:
//
//   GROWTH analytics-backlog <n> rows: launch <x> ms (cpu <y> ms), longest upload task <z> ms
//     (cpu ...), drain <w> us/row (main-thread cpu ..., all threads ...) over <k> uploads,
//     peak memory +<m> MB (<b> B/row)
//
//   qv_bench_analytics_backlog [--seconds S] [SIZE...]   (sizes 1000 10000 100000 by default;
//                                                         a drain stops after S s, 120)

#include <curl/curl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointConfig.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/KeyValueStore.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopTrace.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "server/collector/CollectorRoutes.h"

namespace {

constexpr const char kAppKey[] = "BenchKey01234567";

// Kilobytes of a /proc/self/status field ("VmRSS", "VmHWM").
long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return 0;
}

// CPU seconds of every thread of this process so far.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Starts the peak resident size afresh from the current one.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The collector stand-in, serving until the process is killed; writes its port to the pipe.
[[noreturn]] void runCollector(int portPipe) {
    qvserver::collector::CollectorOptions options;
    options.appKey = kAppKey;
    auto service = std::make_shared<qvserver::collector::CollectorService>(options);
    httplib::Server server;
    qvserver::collector::mountCollectorRoutes(server, service);
    server.set_tcp_nodelay(true);
    const int port = server.bind_to_any_port("127.0.0.1");
    if (write(portPipe, &port, sizeof port) != sizeof port) std::_Exit(1);
    close(portPipe);
    server.listen_after_bind();
    std::_Exit(0);
}

// The database of a phone that recorded `rows` events and never uploaded them.
void seedBacklog(std::size_t rows) {
    auto store = platform::KeyValueStore::open(
        platform::FileUtil::join(platform::Sandbox::documentsPath(), KQVBuriedPointDatabaseName));
    if (!store) std::_Exit(2);
    for (const char* table :
         {KQVBuriedPointAuthenticationParameterTable, KQVBuriedPointAuthenticationTable,
          KQVBuriedPointDataUploadTable, KQVBuriedPointViewTable}) {
        store->createTable(table);
    }
    store->putNumber(KQVBuriedPointAuthenticationTable, "buy", 1);
    QVBuriedPoint recorder;
    const std::string record = recorder.eventRecordText("buy", "buy019", "fund-1");
    std::vector<platform::KeyValueRow> chunk;
    for (std::size_t i = 1; i <= rows; ++i) {
        chunk.push_back({KQVBuriedPointDataUploadTable, std::to_string(i), record});
        if (chunk.size() == 5000 || i == rows) {
            if (!store->putRows(chunk)) std::_Exit(3);
            chunk.clear();
        }
    }
}

// Runs the loop until nothing is in flight (real waits: the answer travels over loopback).
bool settle(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto client = QVBuriedPoint::sharedInstance();
    while (client->requestInFlight()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (platform::RunLoop::main().runOnce() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// One phone with `rows` events waiting; prints its GROWTH line.
int measure(std::size_t rows, int collectorPort, double drainSeconds) {
    const std::string home = platform::Sandbox::useTemporaryHome();
    auto& loop = platform::RunLoop::main();
    loop.reset();
    loop.useManualClock();
    platform::DeviceIdentifiers::setAdvertisingTrackingEnabled(true);
    seedBacklog(rows);
    auto& config = QVBuriedPointConfig::sharedInstance();
    config.setRootUrl("http://127.0.0.1:" + std::to_string(collectorPort) + "/");
    config.setAppKey(kAppKey);

    const long baseKb = statusKilobytes("VmRSS");
    resetPeakMemory();
    auto trace = std::make_shared<platform::RunLoopTrace>();
    loop.setTrace(trace);

    // The launch: the store prepared at start, the first event right away.
    loop.perform(
        [] {
            QVBuriedPoint::sharedInstance()->prepareStore();
            QVBuriedPoint::event(std::string("buy"), std::string("buy019"), std::string("open"));
        },
        "launch");
    const auto launch = *trace->longest();
    trace->clear();

    // The drain: authentication, then an upload every 10 s until the table is empty.
    auto client = QVBuriedPoint::sharedInstance();
    std::size_t uploads = 0;
    bool failed = false;
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = processCpuSeconds();
    loop.perform([&] { QVBuriedPoint::setupBuriedPointWithConfig(config, nullptr); }, "setup");
    std::size_t left = rows + 1;
    for (;;) {
        if (!settle(60)) {
            failed = true;
            break;
        }
        const auto waiting = client->keyValueStoreMgr()->count(KQVBuriedPointDataUploadTable);
        if (!waiting) {
            failed = true;
            break;
        }
        if (*waiting < left) ++uploads;
        left = *waiting;
        if (left == 0) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(drainSeconds))
            break;
        loop.advance(KQVBuriedPointPollingInterval);
    }
    const auto longest = trace->longest();
    const double drainCpu = trace->totalCpuSeconds();
    const double drainProcessCpu = processCpuSeconds() - startCpu;
    const double drainWall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peakKb = statusKilobytes("VmHWM");
    loop.setTrace(nullptr);
    platform::ProcessState::resetAll();
    platform::FileUtil::removeItem(home);

    if (failed) {
        std::printf("GROWTH analytics-backlog %zu rows: an upload got no answer\n", rows);
        return 1;
    }
    // The uploads delete what they carried; the launch's event counts too.
    const std::size_t drained = rows + 1 - left;
    const double growthMb = static_cast<double>(peakKb - baseKb) / 1024.0;
    const double perRow = drained ? 1e6 / static_cast<double>(drained) : 0.0;
    std::printf(
        "GROWTH analytics-backlog %zu rows: launch %.1f ms (cpu %.1f ms), longest upload task "
        "%.1f ms (cpu %.1f ms), drain %.1f us/row (main-thread cpu %.1f us/row, all threads "
        "%.1f us/row) over %zu uploads%s, peak memory %+.1f MB (%.0f B/row)\n",
        rows, launch.wallSeconds * 1e3, launch.cpuSeconds * 1e3,
        longest ? longest->wallSeconds * 1e3 : 0.0, longest ? longest->cpuSeconds * 1e3 : 0.0,
        drainWall * perRow, drainCpu * perRow, drainProcessCpu * perRow, uploads,
        left ? (" (stopped with " + std::to_string(left) + " rows left)").c_str() : "", growthMb,
        static_cast<double>(peakKb - baseKb) * 1024.0 / static_cast<double>(rows));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes;
    double drainSeconds = 120;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            drainSeconds = std::atof(argv[++i]);
        } else {
            sizes.push_back(static_cast<std::size_t>(std::strtoull(arg.c_str(), nullptr, 10)));
        }
    }
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    // The platform loads libcurl on a thread of its own at start: a fork while it loads would
    // leave the loader's lock held in the child. This call waits until it is in.
    curl_slist_free_all(nullptr);
    int status = 0;
    // Each size in processes of its own: the collector keeps every batch it accepts, and peak
    // memory is per process.
    for (std::size_t rows : sizes) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t collector = fork();
        if (collector == 0) {
            close(fds[0]);
            runCollector(fds[1]);
        }
        close(fds[1]);
        int port = 0;
        const bool ready = read(fds[0], &port, sizeof port) == sizeof port;
        close(fds[0]);
        if (ready) {
            const pid_t phone = fork();
            if (phone == 0) std::_Exit(measure(rows, port, drainSeconds));
            int phoneStatus = 0;
            waitpid(phone, &phoneStatus, 0);
            if (!WIFEXITED(phoneStatus) || WEXITSTATUS(phoneStatus) != 0) status = 1;
        } else {
            status = 1;
        }
        kill(collector, SIGKILL);
        waitpid(collector, nullptr, 0);
    }
    return status;
}
