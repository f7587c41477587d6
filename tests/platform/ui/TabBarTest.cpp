/*
 * Drives a tab bar controller of three titled screens, by taps found through their text and by
 * direct calls. The fixture shows the controller in a window and then clears the shared log, so a
 * test can compare the log with exactly what its own actions caused. The gate delegate is
 * consulted on taps and records the accepted ones, while selection from code goes past it.
 */
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

using namespace platform::ui;
using screens_test::Log;

namespace {

class GateDelegate : public TabBarControllerDelegate {
  public:
    // Null until a test sets it, so no tab is refused by default.
    std::shared_ptr<ViewController> refused;
    std::vector<std::shared_ptr<ViewController>> selected;
    bool tabBarController_shouldSelectViewController(
        TabBarController&, const std::shared_ptr<ViewController>& vc) override {
        return vc != refused;
    }
    void tabBarController_didSelectViewController(
        TabBarController&, const std::shared_ptr<ViewController>& vc) override {
        selected.push_back(vc);
    }
};

class TabBarTest : public screens_test::ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        home = screen("Home");
        home->setTitle("首页");
        plan = screen("Plan");
        plan->setTitle("计划");
        me = screen("Me");
        me->setTitle("我的");
        tabs = ViewController::make<TabBarController>();
        tabs->setViewControllers({home, plan, me});
        gate = std::make_shared<GateDelegate>();
        tabs->setDelegate(gate);
        window = showInWindow(tabs);
        log->clear();
    }
    std::shared_ptr<screens_test::LoggingScreen> home, plan, me;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<GateDelegate> gate;
    std::shared_ptr<Window> window;
};

TEST_F(TabBarTest, TappingATabSwitchesScreensWithAppearanceCalls) {
    Driver driver;
    ASSERT_FALSE(driver.tap(Query::text("计划")));
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    // Plan loads only now, on its first selection, before either screen hears of the switch. Both
    // will calls come before both did calls, and the outgoing screen goes first each time.
    EXPECT_EQ(*log, (Log{"Plan.load", "Home.willDisappear", "Plan.willAppear", "Home.didDisappear",
                         "Plan.didAppear"}));
    EXPECT_EQ(gate->selected, (std::vector<std::shared_ptr<ViewController>>{plan}));
    EXPECT_EQ(home->view()->superview(), nullptr);
    EXPECT_EQ(plan->tabBarController(), tabs);
    EXPECT_NE(driver.dump().find("\"计划\" [selected]"), std::string::npos);

    // The selected tab again: the delegate hears it, nothing else happens.
    log->clear();
    driver.tap(Query::text("计划"));
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(gate->selected.size(), 2u);
}

TEST_F(TabBarTest, TheDelegateCanRefuseATabButCodeSelectsFreely) {
    gate->refused = me;
    Driver driver;
    driver.tap(Query::text("我的"));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(gate->selected.empty());

    // The refused screen can still be selected here, and didSelect stays silent too.
    tabs->setSelectedIndex(2);  // code asks no delegate
    EXPECT_EQ(tabs->selectedViewController(), me);
    EXPECT_TRUE(gate->selected.empty());
    tabs->setSelectedIndex(7);  // out of range: ignored
    EXPECT_EQ(tabs->selectedIndex(), 2u);
}

TEST_F(TabBarTest, BadgesShowOnTheirTabAndClear) {
    plan->tabBarItem()->setBadgeValue("3");
    me->tabBarItem()->setBadgeValue("");  // a dot
    Driver driver;
    EXPECT_TRUE(driver.exists(Query::text("3")));
    auto dump = driver.dump();
    EXPECT_NE(dump.find("\"计划\" \"3\" [badge]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"我的\" \"•\" [badge]"), std::string::npos) << dump;
    plan->tabBarItem()->setBadgeValue(std::nullopt);
    EXPECT_FALSE(driver.exists(Query::text("3")));
}

TEST_F(TabBarTest, AScreenInsideANavigationStackFindsBothContainers) {
    auto inner = screen("Inner");
    auto nav = ViewController::make<NavigationController>(inner);
    nav->setTitle("导航");
    // Replacing the list detaches plan and me. From inner the tab bar controller is now two levels
    // up, so the lookup has to pass through nav.
    tabs->setViewControllers({home, nav});
    EXPECT_EQ(inner->navigationController(), nav);
    EXPECT_EQ(inner->tabBarController(), tabs);
    EXPECT_EQ(plan->parentViewController(), nullptr);  // dropped from the tabs
    tabs->setSelectedViewController(nav);
    // Only nav was selected, so the navigation controller must pass the appearance on to the
    // screen it holds.
    EXPECT_TRUE(inner->isAppeared());
}

}  // namespace
