// Analytics: how fast events are recorded into the local buffer, and how long packing and
// uploading a batch of 1,000 events to the collector stand-in takes (loopback).

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <thread>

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

}  // namespace
