#pragma once
// A qv-server of its own for one benchmark: a fresh state folder under /tmp, made with the
// server and removed after it. Routes and the clock are set before start().

#include <stdlib.h>

#include <memory>
#include <string>

#include "platform/foundation/FileUtil.h"
#include "server/ServerCore.h"

struct BenchServer {
    std::string dir;
    std::unique_ptr<qvserver::ServerCore> core;

    explicit BenchServer(const std::string& name) {
        std::string pattern = "/tmp/qv-bench-" + name + "-XXXXXX";
        dir = mkdtemp(pattern.data()) ? pattern : "";
        core = std::make_unique<qvserver::ServerCore>(qvserver::ServerOptions{.stateDir = dir});
    }
    ~BenchServer() {
        core->stop();
        core.reset();
        platform::FileUtil::removeItem(dir);
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // Started on loopback with a user signed in: that user's id, or "" when it failed.
    std::string startWithUser(const char* phone = "13800001234") {
        if (dir.empty() || !core->start()) return {};
        auto session = core->createUserWithSession(phone);
        return session ? session->userId : std::string();
    }
};
