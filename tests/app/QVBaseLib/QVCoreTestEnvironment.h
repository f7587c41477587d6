#pragma once
// A fresh phone for each test of the base library's core helpers: the test environment
// (temporary app home with the app's resources, manual clock, fresh stand-ins, no process
// state from an earlier test) and a fixed device zone and locale.

#include <gtest/gtest.h>

#include <string>

#include "QVSourcePaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateTime.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Services.h"
#include "tests/support/QVTestEnvironment.h"

class QVCoreTest : public ::testing::Test {
  protected:
    QVCoreTest() : home_(env_.home()), clock_(env_.clock()) {}

    void SetUp() override {
        platform::setDeviceLocale("en_US");
        platform::setDeviceTimeZone("Asia/Shanghai");
    }

    void TearDown() override {
        platform::setDeviceLocale("");
        platform::setDeviceTimeZone("");
    }

    // Relaunch on the same phone: in-memory defaults are read again from disk.
    static void relaunchDefaults() { platform::UserDefaults::resetStandardUserDefaults(); }

    qvtest::QVTestEnvironment env_;  // first: made before, and ended after, everything else
    std::string home_;
    std::shared_ptr<platform::ManualClock> clock_;
};
