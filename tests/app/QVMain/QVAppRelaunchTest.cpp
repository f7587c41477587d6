// A relaunch as the simulator does it: the process ends (platform::ProcessState::resetAll())
// and the app's main starts again on the same phone. Nothing the first process kept in
// memory may reach the second.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVMain/AppDelegate.h"
#include "QVMain/QVAppMain.h"
#include "QVMain/QVMainViewController.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/Application.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

namespace {

class QVAppRelaunchTest : public QVMainTest {
  protected:
    void TearDown() override {
        platform::ui::setApplicationHost({});
        QVMainTest::TearDown();
    }

    // The app's main with a host that hands the loop back, as in the simulator.
    static int runAppMain() {
        platform::ui::setApplicationHost({false, nlohmann::json::object()});
        static char programName[] = "QVWealth";
        char* argv[] = {programName, nullptr};
        const int status = QVAppMain(1, argv);
        settle();
        return status;
    }

    static std::map<std::string, std::uint64_t> heldByName() {
        std::map<std::string, std::uint64_t> out;
        for (const auto& held : platform::ProcessState::held()) out[held.name] = held.serial;
        return out;
    }
};

TEST_F(QVAppRelaunchTest, EverySharedInstanceOfTheFirstProcessIsGoneAfterARelaunch) {
    logIn();
    // A login stores the user's lock choice; this user has the gesture lock off.
    QVBaseLibCommon::saveStateValue(false, KQVGestureCodeKey);
    ASSERT_EQ(runAppMain(), 0);
    ASSERT_TRUE(app().isLaunched());
    const auto first = heldByName();
    // Start-up made the managers it uses: the session, the layers, the start-up steps...
    for (const char* name : {"QVUserAccount", "QVApplicationSteps", "QVLayerMgr", "QVPortMgr"})
        EXPECT_TRUE(first.count(name)) << name << " was not made at start-up";

    const std::uint64_t mark = platform::ProcessState::nextSerial();
    platform::ProcessState::resetAll();
    EXPECT_TRUE(platform::ProcessState::held().empty());

    ASSERT_EQ(runAppMain(), 0);
    const auto second = heldByName();
    for (const auto& [name, serial] : second)
        EXPECT_GE(serial, mark) << name << " outlived its process";
    // The second process made its own, and read the session back from the home.
    for (const auto& [name, serial] : first) {
        if (second.count(name)) {
            EXPECT_NE(second.at(name), serial) << name;
        }
    }
    EXPECT_TRUE(second.count("QVUserAccount"));
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
}

// The first process's screens end with it: none is left for the next launch to tear down
// inside its own first task.
TEST_F(QVAppRelaunchTest, TheScreensOfAProcessGoWhenItEnds) {
    ASSERT_EQ(runAppMain(), 0);
    std::weak_ptr<QVMainViewController> main = AppDelegate::mainViewController();
    std::weak_ptr<QVNavigationController> root = AppDelegate::rootNavigationCotroller();
    ASSERT_FALSE(main.expired());
    ASSERT_FALSE(root.expired());
    platform::ProcessState::resetAll();
    EXPECT_TRUE(main.expired());
    EXPECT_TRUE(root.expired());
}

}  // namespace
