#pragma once
// Test fixture: qv-server's core in this process on 127.0.0.1 with an ephemeral port and a
// temporary state folder, removed again by the destructor, which stops the server and
// joins its threads.
//
// By default the server clock follows the main run loop's clock
// (platform::RunLoop::main().now(), read on the server's threads), so an app test on the
// manual clock signs requests with times the server accepts. Do not swap the run loop's
// clock while a request is in flight.
//
// Point the app at it through the custom environment: "KQVEnvironmentKey" = "自定义环境"
// and "KQVEnvironmentInterfaceKey" = baseURL().

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/ServerCore.h"

class QVTestServer {
  public:
    struct Options {
        bool followRunLoopClock = true;
        bool tls = false;
    };

    QVTestServer();
    explicit QVTestServer(Options options);
    ~QVTestServer();
    QVTestServer(const QVTestServer&) = delete;
    QVTestServer& operator=(const QVTestServer&) = delete;

    // False when the server could not start (error() says why).
    bool isRunning() const;
    const std::string& error() const { return error_; }

    int port() const;
    // "http://127.0.0.1:<port>/app/"
    std::string baseURL() const;
    const std::string& stateDir() const { return stateDir_; }

    qvserver::ServerCore& core() { return *core_; }
    qvserver::Store& store() { return core_->store(); }
    qvserver::Ledger& ledger() { return core_->ledger(); }
    qvserver::ServerClock& clock() { return core_->clock(); }

    // Shortcuts for the admin functions.
    std::optional<qvserver::NewUserSession> createUserWithSession(
        const std::string& phone, const nlohmann::json& state = nlohmann::json::object());
    bool setUserState(const std::string& userId, const nlohmann::json& patch);
    // Ends a session the way a server does: Ended answers -20401, Replaced answers -101.
    bool endSession(const std::string& token,
                    qvserver::SessionStatus how = qvserver::SessionStatus::Ended);
    std::optional<std::string> lastSmsCode(const std::string& phone);
    void setServerTimeMs(std::int64_t ms);
    void injectFault(qvserver::Fault fault);
    std::optional<qvserver::LoggedRequest> lastRequest() const;

  private:
    std::string stateDir_;
    std::string error_;
    std::unique_ptr<qvserver::ServerCore> core_;
};
