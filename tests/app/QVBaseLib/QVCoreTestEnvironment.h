#pragma once
// A fresh phone for each test of the base library's core helpers: a temporary app home,
// the app's resources, the manual clock, fresh user defaults, device, bundle and
// outside-service stand-ins, and a fixed device zone and locale.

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

class QVCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = platform::Sandbox::useTemporaryHome();
        platform::Sandbox::setResourcesPath(KQVAppResourcesDir);
        platform::UserDefaults::resetStandardUserDefaults();
        platform::DeviceIdentifiers::reset();
        platform::Device::currentDevice().reset();
        platform::Bundle::mainBundle().reset();
        platform::services::Services::shared().reset();
        platform::RunLoop::main().reset();
        clock_ = platform::RunLoop::main().useManualClock();
        platform::setDeviceLocale("en_US");
        platform::setDeviceTimeZone("Asia/Shanghai");
    }

    void TearDown() override {
        platform::Sandbox::setResourcesPath(KQVAppResourcesDir);
        platform::RunLoop::main().reset();
        platform::setDeviceLocale("");
        platform::setDeviceTimeZone("");
        platform::FileUtil::removeItem(home_);
    }

    // Relaunch on the same phone: in-memory defaults are read again from disk.
    static void relaunchDefaults() { platform::UserDefaults::resetStandardUserDefaults(); }

    std::string home_;
    std::shared_ptr<platform::ManualClock> clock_;
};
