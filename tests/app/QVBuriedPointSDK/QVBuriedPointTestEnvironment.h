#pragma once
// Fixtures for the analytics tests: a fresh phone with the request stacks reset (QVNetTest),
// fresh analytics state, and the collector stand-in of qv-server on a loopback ephemeral
// port that the client's configuration points at.

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointConfig.h"
#include "QVBuriedPointSDK/QVBuriedPointMgr.h"
#include "platform/foundation/KeyValueStore.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UUID.h"
#include "server/collector/CollectorRoutes.h"
#include "tests/app/QVBaseLib/QVNetTestEnvironment.h"

inline constexpr const char kTestCollectorAppKey[] = "TestKey0123456789";
inline constexpr const char kTestAdvertisingId[] = "6D92078A-8246-4BA4-AE5B-76104861E7DC";

// The collector stand-in on 127.0.0.1 with an ephemeral port, under "/collector/".
class QVCollectorTestServer {
  public:
    explicit QVCollectorTestServer(qvserver::collector::CollectorOptions options = defaults())
        : service_(std::make_shared<qvserver::collector::CollectorService>(std::move(options))) {
        qvserver::collector::mountCollectorRoutes(server_, service_);
        server_.set_tcp_nodelay(true);
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~QVCollectorTestServer() {
        service_->stop();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    static qvserver::collector::CollectorOptions defaults() {
        qvserver::collector::CollectorOptions options;
        options.appKey = kTestCollectorAppKey;
        options.pathPrefix = "/collector/";
        return options;
    }

    std::string rootUrl() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/collector/";
    }
    qvserver::collector::CollectorService& service() { return *service_; }

  private:
    std::shared_ptr<qvserver::collector::CollectorService> service_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// Recording only: a fresh phone and fresh analytics state, no network.
class QVBuriedPointLocalTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        platform::DeviceIdentifiers::setAdvertisingIdentifier(kTestAdvertisingId);
        platform::DeviceIdentifiers::setAdvertisingTrackingEnabled(true);
    }
    void TearDown() override { QVCoreTest::TearDown(); }

    static std::shared_ptr<QVBuriedPoint> client() { return QVBuriedPoint::sharedInstance(); }
    static platform::KeyValueStore& store() { return *client()->keyValueStoreMgr(); }
    static std::vector<platform::KeyValueItem> rows(const char* table) {
        return store().getAllItems(table);
    }

    // Lets the collector's modules in directly, as an accepted authentication would.
    static void enableModules(const nlohmann::json& modules) {
        client()->handleSaveBuriedPointSettingEvent(modules);
    }
};

class QVBuriedPointTest : public QVNetTest {
  protected:
    void SetUp() override {
        QVNetTest::SetUp();
        platform::DeviceIdentifiers::setAdvertisingIdentifier(kTestAdvertisingId);
        platform::DeviceIdentifiers::setAdvertisingTrackingEnabled(true);
        auto& config = QVBuriedPointConfig::sharedInstance();
        config.setRootUrl(collector_.rootUrl());
        config.setAppKey(kTestCollectorAppKey);
    }
    void TearDown() override { QVNetTest::TearDown(); }

    static std::shared_ptr<QVBuriedPoint> client() { return QVBuriedPoint::sharedInstance(); }
    static platform::KeyValueStore& store() { return *client()->keyValueStoreMgr(); }
    static std::vector<platform::KeyValueItem> rows(const char* table) {
        return store().getAllItems(table);
    }

    // Lets the collector's modules in directly, as an accepted authentication would.
    static void enableModules(const nlohmann::json& modules) {
        client()->handleSaveBuriedPointSettingEvent(modules);
    }

    // Starts the cycle and waits until the authentication was answered and the client
    // settled (a look scheduled, nothing in flight).
    void startAndSettle() {
        QVBuriedPoint::setupBuriedPointWithConfig(
            QVBuriedPointConfig::sharedInstance(),
            [this](bool success, const nlohmann::json&) { outcomes_.push_back(success); });
        ASSERT_TRUE(settle());
    }
    // Waits (really) until no request is in flight.
    static bool settle() {
        return pumpUntil([] { return !client()->requestInFlight().has_value(); });
    }
    // Moves the manual clock to the next look and waits for its request's answer.
    void tick(double seconds = KQVBuriedPointPollingInterval) {
        platform::RunLoop::main().advance(seconds);
        ASSERT_TRUE(settle());
    }

    QVCollectorTestServer collector_;
    std::vector<bool> outcomes_;
};
