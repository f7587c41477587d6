// The platform's application entry as the simulator and the phone use it.

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"

namespace {

using platform::ui::Application;

// The tests launch the application through ApplicationMain with this delegate and check the return
// code, the delegate in place and what is left on the main run loop. The delegate keeps the launch
// options for the test to read and posts a quit as a task, which ends the loop when the loop is
// run and stays pending when the host keeps the loop for itself. The host set before the launch
// decides between the two.
struct QuittingDelegate : platform::ui::ApplicationDelegate {
    bool application_didFinishLaunchingWithOptions(Application&,
                                                   const nlohmann::json& options) override {
        launchOptions = options;
        // The phone's loop runs until someone quits it.
        platform::RunLoop::main().post([] { platform::RunLoop::main().quit(); });
        return true;
    }
    nlohmann::json launchOptions;
};

class ApplicationMainTest : public ::testing::Test {
  protected:
    // The run loop and the application are shared by the whole process, so leftovers of an earlier
    // test would change the pending count or make the launch look like a second one.
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        Application::sharedApplication().reset();
    }
    void TearDown() override {
        // The host outlives the test as well and has to be put back to the default.
        platform::ui::setApplicationHost({});
        Application::sharedApplication().reset();
        platform::RunLoop::main().reset();
    }
    char name_[8] = "app";
    // One argument and the closing null, as a C main receives them; the name is a char array
    // because argv needs writable characters.
    char* argv_[2] = {name_, nullptr};
};

TEST_F(ApplicationMainTest, LaunchesWithTheHostsOptionsAndReturnsWhenTheHostKeepsTheLoop) {
    auto delegate = std::make_shared<QuittingDelegate>();
    // The false tells ApplicationMain to return after the launch without running the loop; the
    // second value becomes the launch options.
    platform::ui::setApplicationHost(
        {false, {{platform::ui::ApplicationLaunchOptionsURLKey, "qv://x"}}});
    EXPECT_EQ(platform::ui::ApplicationMain(1, argv_, [&] { return delegate; }), 0);
    EXPECT_EQ(Application::sharedApplication().delegate(), delegate);
    EXPECT_EQ(Application::sharedApplication().applicationState(),
              platform::ui::ApplicationState::Active);
    EXPECT_EQ(delegate->launchOptions[platform::ui::ApplicationLaunchOptionsURLKey], "qv://x");
    // The loop was not run: the delegate's task and the launch's note of its fonts wait.
    EXPECT_EQ(platform::RunLoop::main().pendingCount(), 2u);
    // A second main while the app runs does nothing.
    EXPECT_EQ(platform::ui::ApplicationMain(1, argv_,
                                            [] { return std::make_shared<QuittingDelegate>(); }),
              1);
    EXPECT_EQ(Application::sharedApplication().delegate(), delegate);
}

TEST_F(ApplicationMainTest, RunsTheLoopUntilQuitOnThePhone) {
    // The default host has ApplicationMain run the loop itself, so this call returns only because
    // the delegate posted its quit.
    platform::ui::setApplicationHost({});
    EXPECT_EQ(platform::ui::ApplicationMain(1, argv_,
                                            [] { return std::make_shared<QuittingDelegate>(); }),
              0);
    EXPECT_EQ(platform::RunLoop::main().pendingCount(), 0u);
}

TEST_F(ApplicationMainTest, NoDelegateNoLaunch) {
    platform::ui::setApplicationHost({false, nlohmann::json::object()});
    // A factory that returns null and a missing factory are both refused with 1, before the
    // application counts as launched.
    EXPECT_EQ(platform::ui::ApplicationMain(1, argv_, [] { return nullptr; }), 1);
    EXPECT_EQ(platform::ui::ApplicationMain(1, argv_, nullptr), 1);
    EXPECT_FALSE(Application::sharedApplication().isLaunched());
}

}  // namespace
