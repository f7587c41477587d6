#pragma once
// One test's phone and process: a temporary app home with the app's resources, fresh
// device stand-ins, the manual clock, and no process state left from an earlier test.
// A fixture holds it as its first member, so it is made before, and gone after,
// everything else the fixture holds:
//
//   class QVFooTest : public ::testing::Test {
//     protected:
//       qvtest::QVTestEnvironment env_;
//       ...
//   };
//
// Making it and ending it each drop every registered shared instance and run the
// platform's process-end steps (platform::ProcessState::resetAll()); relaunch() does the
// same in the middle of a test, keeping the home, as a new process on the same phone.

#include <memory>
#include <string>

#include "QVSourcePaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/Screen.h"

namespace qvtest {

class QVTestEnvironment {
  public:
    QVTestEnvironment() : home_(platform::Sandbox::useTemporaryHome()) {
        platform::Sandbox::setResourcesPath(KQVAppResourcesDir);
        platform::DeviceIdentifiers::reset();
        platform::Device::currentDevice().reset();
        platform::Bundle::mainBundle().reset();
        // The phone's screen too: a golden of another size class must not leak into the next test.
        platform::ui::Screen::mainScreen().reset();
        platform::ProcessState::resetAll();
        clock_ = platform::RunLoop::main().useManualClock();
    }

    ~QVTestEnvironment() {
        platform::ProcessState::resetAll();
        platform::Sandbox::setResourcesPath(KQVAppResourcesDir);
        platform::FileUtil::removeItem(home_);
    }

    QVTestEnvironment(const QVTestEnvironment&) = delete;
    QVTestEnvironment& operator=(const QVTestEnvironment&) = delete;

    const std::string& home() const { return home_; }
    const std::shared_ptr<platform::ManualClock>& clock() const { return clock_; }

    // A new process on the same phone: the home and the clock stay, the process state goes.
    void relaunch() { platform::ProcessState::resetAll(); }

  private:
    std::string home_;
    std::shared_ptr<platform::ManualClock> clock_;
};

}  // namespace qvtest
