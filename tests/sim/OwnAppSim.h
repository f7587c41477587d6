#pragma once
// A fixture that boots qv-sim on a small app of the test's own (the delegate `Delegate`
// builds its one screen), class 1, in a temporary home, with no server behind it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "sim/SimOptions.h"
#include "sim/Simulator.h"

namespace qvsim {

template <class Delegate>
class OwnAppSimTest : public ::testing::Test {
  protected:
    // Boots with `audit` set as asked; a test calls it from its SetUp.
    void bootOwnApp(bool audit = false) {
        scratch_ = platform::Sandbox::useTemporaryHome();
        SimOptions options;
        options.serverURL = "http://127.0.0.1:9/app/";
        options.screenClass = 1;
        options.audit = audit;
        sim_ = std::make_unique<Simulator>(options, Simulator::App{[](int argc, char** argv) {
                                               return platform::ui::ApplicationMain(argc, argv, [] {
                                                   return std::make_shared<Delegate>();
                                               });
                                           }});
        std::string error;
        ASSERT_TRUE(sim_->boot(&error)) << error;
    }
    void TearDown() override {
        sim_.reset();
        if (!scratch_.empty()) platform::FileUtil::removeItem(scratch_);
    }

    std::string scratch_;
    std::unique_ptr<Simulator> sim_;
};

}  // namespace qvsim
