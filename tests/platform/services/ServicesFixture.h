#pragma once
// A clean main loop on a manual clock and fresh stand-ins for every test.

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/services/Services.h"

namespace svc_test {

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        platform::services::Services::shared().reset();
    }
    void TearDown() override {
        platform::services::Services::shared().reset();
        platform::RunLoop::main().reset();
    }
    static platform::services::Services& services() {
        return platform::services::Services::shared();
    }
    static void runLoop() { platform::RunLoop::main().runUntilIdle(); }
};

}  // namespace svc_test
