#pragma once
// Fixtures for the request stacks: a fresh phone (QVCoreTest) with both protocols' shared
// state reset, a pump that waits (really) for loopback replies, and a small loopback HTTP
// server that records what it receives and answers what a test asks.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVHTTPSessionManager.h"
#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVCoreTestEnvironment.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/QVLoopbackWait.h"

class QVNetTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        resetNetworkState();
    }
    void TearDown() override {
        resetNetworkState();
        QVCoreTest::TearDown();
    }

    static void resetNetworkState() {
        QVHTTPSessionManager::shared().reset();
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
        QVNetworkConfig::sharedInstance().setBaseUrl(std::nullopt);
        QVNetworkConfig::sharedInstance().setStatistics(std::nullopt);
        platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
        platform::HttpClient::setOffline(false);
        platform::RunLoop::main().runUntilIdle();
    }

    // Runs main-loop turns until done() or the (real) deadline; only loopback I/O is
    // waited for, time rules use the manual clock.
    static bool pumpUntil(const std::function<bool()>& done) { return qvRunLoopUntil(done); }
};

// A loopback HTTP server on an ephemeral port. Every request is recorded; the answer comes
// from `respond` (default: 200, application/json, "{}"). Paths holding "/slow" wait until
// release() (or the loopback guard, so a test that forgets fails instead of hanging).
class QVLoopbackServer {
  public:
    struct Seen {
        std::string method;
        std::string path;
        std::string target;  // path and raw query
        std::multimap<std::string, std::string> headers;
        std::string body;

        std::string header(const std::string& name) const {
            for (const auto& [n, v] : headers)
                if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
            return {};
        }
        bool hasHeader(const std::string& name) const {
            for (const auto& [n, v] : headers)
                if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
            return false;
        }
    };
    struct Reply {
        int status = 200;
        std::string contentType = "application/json";
        std::string body = "{}";
    };

    QVLoopbackServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                Seen seen{req.method, req.path, req.target, {}, req.body};
                for (const auto& [n, v] : req.headers) seen.headers.emplace(n, v);
                seen_.push_back(std::move(seen));
            }
            if (req.path.find("/slow") != std::string::npos) {
                std::unique_lock lock(mutex_);
                released_.wait_for(lock, qvtest::kLoopbackPatience, [this] { return release_; });
            }
            Reply reply;
            {
                std::lock_guard lock(mutex_);
                reply = respond_ ? respond_(req.path) : Reply{};
            }
            res.status = reply.status;
            res.set_content(reply.body, reply.contentType.c_str());
            if (reply.contentType.empty()) res.headers.erase("Content-Type");
        };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        server_.set_tcp_nodelay(true);
        server_.set_keep_alive_max_count(1);  // so stop() never waits on an idle connection
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~QVLoopbackServer() {
        release();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    void setRespond(std::function<Reply(const std::string& path)> respond) {
        std::lock_guard lock(mutex_);
        respond_ = std::move(respond);
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::size_t hits() const {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }
    int port() const { return port_; }
    std::string url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<Seen> seen_;
    std::function<Reply(const std::string&)> respond_;
};
