// Analytics: how fast events are recorded into the local buffer, and how long packing and
// uploading a batch of 1,000 events to the collector stand-in takes (loopback).
// BM_RecordRateAgainstSQLite prints the goal line: events recorded per second of CPU (record
// built and serialized, every row in the database at the end; the CPU of every thread of the
// process) against plain SQLite inserting the same rows in batched transactions, measured
// in the same run.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointDataUploadBuilder.h"
#include "QVBaseLib/QVBuriedPoint/QVJsonHepler.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/KeyValueStore.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "server/collector/CollectorRoutes.h"

namespace {

constexpr const char kAppKey[] = "BenchKey01234567";
constexpr std::size_t kBatch = 1000;

struct Collector {
    std::shared_ptr<qvserver::collector::CollectorService> service;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    Collector() {
        qvserver::collector::CollectorOptions options;
        options.appKey = kAppKey;
        service = std::make_shared<qvserver::collector::CollectorService>(options);
        qvserver::collector::mountCollectorRoutes(server, service);
        server.set_tcp_nodelay(true);
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~Collector() {
        service->stop();
        server.stop();
        thread.join();
    }
};

// A temporary phone with the client authenticated against the stand-in.
struct Phone {
    std::string home;
    Collector collector;

    Phone() {
        home = platform::Sandbox::useTemporaryHome();
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        platform::DeviceIdentifiers::setAdvertisingTrackingEnabled(true);
        auto& config = QVBuriedPointConfig::sharedInstance();
        config.setRootUrl("http://127.0.0.1:" + std::to_string(collector.port) + "/");
        config.setAppKey(kAppKey);
        QVBuriedPoint::setupBuriedPointWithConfig(config, nullptr);
        settle();
    }
    ~Phone() {
        platform::ProcessState::resetAll();
        platform::FileUtil::removeItem(home);
    }
    static bool settle() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (QVBuriedPoint::sharedInstance()->requestInFlight()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (platform::RunLoop::main().runOnce() == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
};

void BM_RecordEvent(benchmark::State& state) {
    Phone phone;
    auto client = QVBuriedPoint::sharedInstance();
    for (auto _ : state) {
        QVBuriedPoint::event(std::string("buy"), std::string("buy019"), std::string("fund-1"));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = static_cast<double>(
        client->keyValueStoreMgr()->count(KQVBuriedPointDataUploadTable).value_or(0));
}
BENCHMARK(BM_RecordEvent)->Unit(benchmark::kMicrosecond);

// JSON, gzip, Base64 and escaping of one batch, without the network.
void BM_PackBatch1000(benchmark::State& state) {
    Phone phone;
    auto client = QVBuriedPoint::sharedInstance();
    nlohmann::json events = nlohmann::json::array();
    for (std::size_t i = 0; i < kBatch; ++i)
        events.push_back(client->eventRecord("buy", "buy" + std::to_string(i), ""));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto json = QVJsonHepler::getJsonStringWithObject(events);
        auto field = QVBuriedPointDataUploadBuilder::handleGZipJsonDataStringEvent(*json);
        bytes = field.size();
        benchmark::DoNotOptimize(field);
    }
    state.counters["fieldBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PackBatch1000)->Unit(benchmark::kMillisecond);

// Read 1,000 waiting rows, pack them, upload, wait for the answer and delete the rows.
void BM_PackAndUploadBatch1000(benchmark::State& state) {
    Phone phone;
    auto client = QVBuriedPoint::sharedInstance();
    auto store = client->keyValueStoreMgr();
    std::vector<std::pair<std::string, nlohmann::json>> rows;
    for (std::size_t i = 0; i < kBatch; ++i)
        rows.emplace_back(std::to_string(i + 1),
                          client->eventRecord("buy", "buy" + std::to_string(i), ""));
    for (auto _ : state) {
        state.PauseTiming();
        store->putObjects(KQVBuriedPointDataUploadTable, rows);
        state.ResumeTiming();
        client->handleBuriedPointDataStartUploadRequestEvent();
        if (!Phone::settle() || store->count(KQVBuriedPointDataUploadTable).value_or(1) != 0) {
            state.SkipWithError("the batch was not accepted");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PackAndUploadBatch1000)->Unit(benchmark::kMillisecond);

// CPU seconds of every thread of this process (the client's writer thread included). On a
// shared machine the pinned core also runs other processes: wall time would count them.
double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Plain SQLite with the store's settings and schema: prepared REPLACE, batches of
// KQVBuriedPointMaxBatchCount rows per transaction. Rows per second.
double sqliteBatchedRate(const std::string& file, const std::vector<std::string>& rows,
                         double* wallSeconds = nullptr) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return 0;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS t ( id TEXT NOT NULL, json TEXT NOT NULL, "
                 "createdTime TEXT NOT NULL, PRIMARY KEY(id))",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "REPLACE INTO t (id, json, createdTime) values (?, ?, ?)", -1, &insert,
                       nullptr);
    const double start = processCpu();
    const auto wallStart = std::chrono::steady_clock::now();
    for (std::size_t first = 0; first < rows.size(); first += KQVBuriedPointMaxBatchCount) {
        const std::size_t last = std::min(rows.size(), first + KQVBuriedPointMaxBatchCount);
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", platform::RunLoop::main().now());
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (std::size_t i = first; i < last; ++i) {
            const std::string id = std::to_string(i + 1);
            sqlite3_bind_text(insert, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, rows[i].data(), static_cast<int>(rows[i].size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, time, -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double seconds = processCpu() - start;
    if (wallSeconds)
        *wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return static_cast<double>(rows.size()) / seconds;
}

// One goal line from several rounds: the round of the median ratio, so a round that another
// process slowed on this shared machine does not decide. The two take turns at going first,
// so neither always meets the state (page cache, threads winding down from the set-up) that
// the other or the set-up left.
void BM_RecordRateAgainstSQLite(benchmark::State& state) {
    constexpr std::size_t kEvents = 20000;
    constexpr int kRounds = 7;
    std::vector<double> measured, reference, ratios, wallRatios;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            Phone phone;
            auto client = QVBuriedPoint::sharedInstance();
            client->handleSaveBuriedPointSettingEvent({{"buy", 1}});
            client->keyValueStoreMgr()->clearTable(KQVBuriedPointDataUploadTable);
            std::vector<std::string> rows;
            rows.reserve(kEvents);
            for (std::size_t i = 0; i < kEvents; ++i)
                rows.push_back(client->eventRecord("buy", "buy019", "fund-1")
                                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));

            const auto file = platform::FileUtil::join(phone.home, "reference.sqlite");
            const bool referenceFirst = round % 2 == 1;
            double bareWall = 0;
            double bare = referenceFirst ? sqliteBatchedRate(file, rows, &bareWall) : 0;

            const double start = processCpu();
            const auto wallStart = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < kEvents; ++i)
                QVBuriedPoint::event(std::string("buy"), std::string("buy019"),
                                     std::string("fund-1"));
            client->keyValueStoreMgr();  // every row in the database
            const double ours = static_cast<double>(kEvents) / (processCpu() - start);
            const double oursWall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            if (client->keyValueStoreMgr()->count(KQVBuriedPointDataUploadTable) != kEvents) {
                state.SkipWithError("not every event was stored");
                return;
            }
            if (!referenceFirst) bare = sqliteBatchedRate(file, rows, &bareWall);
            wallRatios.push_back(bareWall / oursWall);
            measured.push_back(ours);
            reference.push_back(bare);
            ratios.push_back(ours / bare);
        }
    }
    const std::size_t middle = [&] {
        std::vector<std::size_t> order(ratios.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return ratios[a] < ratios[b]; });
        return order[order.size() / 2];
    }();
    state.counters["rowsPerSecond"] = measured[middle];
    state.counters["sqliteRowsPerSecond"] = reference[middle];
    state.counters["ratio"] = ratios[middle];
    std::printf("GOAL analytics: measured %.0f rows/s, reference %.0f rows/s, ratio %.2f\n",
                measured[middle], reference[middle], ratios[middle]);
    std::sort(wallRatios.begin(), wallRatios.end());
    std::printf("  rows per second of CPU (every thread); by wall time the median ratio is %.2f\n",
                wallRatios[wallRatios.size() / 2]);
}
BENCHMARK(BM_RecordRateAgainstSQLite)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
