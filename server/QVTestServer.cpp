/*
 * Runs a server core inside the test process, on a state folder of its own. The constructor makes
 * the folder, builds the core on it, sets the clock and only then starts it; a failure at either
 * step leaves its text in error_. The other methods forward to the core, or to its store and
 * clock.
 */
#include "server/QVTestServer.h"

#include <cstdlib>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Gives the new folder's path, or an empty string on failure, which the constructor reports and
// the destructor checks.
std::string makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv-test-server-XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

}  // namespace

QVTestServer::QVTestServer() : QVTestServer(Options{}) {}

QVTestServer::QVTestServer(Options options) : stateDir_(makeTempDir()) {
    qvserver::ServerOptions serverOptions;
    serverOptions.stateDir = stateDir_;
    serverOptions.tls = options.tls;
    core_ = std::make_unique<qvserver::ServerCore>(std::move(serverOptions));
    if (options.followRunLoopClock) {
        core_->clock().setSource([] { return platform::RunLoop::main().now(); });
    }
    // The core exists even without a folder; it is just not started, so the forwarding methods
    // still have an object to call.
    if (stateDir_.empty()) {
        error_ = "cannot create a temporary folder";
    } else {
        core_->start(&error_);
    }
}

QVTestServer::~QVTestServer() {
    // The core is stopped and destroyed before its folder goes, so it is never left working on
    // deleted files.
    core_->stop();
    core_.reset();
    if (!stateDir_.empty()) platform::FileUtil::removeItem(stateDir_);
}

bool QVTestServer::isRunning() const { return core_->isRunning(); }
int QVTestServer::port() const { return core_->port(); }
std::string QVTestServer::baseURL() const { return core_->baseURL(); }

std::optional<qvserver::NewUserSession> QVTestServer::createUserWithSession(
    const std::string& phone, const nlohmann::json& state) {
    return core_->createUserWithSession(phone, state);
}

bool QVTestServer::setUserState(const std::string& userId, const nlohmann::json& patch) {
    return store().updateUserState(userId, patch);
}

bool QVTestServer::endSession(const std::string& token, qvserver::SessionStatus how) {
    return store().endSession(token, how);
}

std::optional<std::string> QVTestServer::lastSmsCode(const std::string& phone) {
    return store().lastSmsCode(phone);
}

void QVTestServer::setServerTimeMs(std::int64_t ms) { clock().setFixedMs(ms); }

void QVTestServer::injectFault(qvserver::Fault fault) { core_->injectFault(std::move(fault)); }

std::optional<qvserver::LoggedRequest> QVTestServer::lastRequest() const {
    return core_->lastRequest();
}
