/*
 * Checks that a change of network status reaches observers through the main run loop and only from
 * monitors that were started. Setting the status updates what every monitor in these tests reports
 * at once, while the notification waits until the loop runs. The fixture observes the notification
 * and records sender and status, so a test sets a status, runs the loop and then looks at the
 * record. Status, loop and notification center are shared by the process, hence the resets around
 * each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/RunLoop.h"

using platform::Notification;
using platform::NotificationCenter;
using platform::Reachability;
using platform::RunLoop;

namespace {

class ReachabilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useManualClock();
        // The status outlives a test, so each begins from WiFi. This happens before the observer
        // is added and is followed by another reset, so the baseline change is not recorded.
        Reachability::setNetworkStatus(platform::ReachableViaWiFi);
        RunLoop::main().reset();
        token = NotificationCenter::defaultCenter().addObserverForName(
            platform::kReachabilityChangedNotification, [this](const Notification& n) {
                auto sender = n.objectAs<std::shared_ptr<Reachability>>();
                ASSERT_NE(sender, nullptr);
                // The raw pointer serves only to compare identities. The status is read at
                // delivery, so it is the value current when the loop runs.
                seen.push_back({sender->get(), (*sender)->currentReachabilityStatus()});
            });
    }
    void TearDown() override {
        Reachability::setNetworkStatus(platform::ReachableViaWiFi);
        RunLoop::main().reset();
    }
    std::vector<std::pair<Reachability*, platform::NetworkStatus>> seen;
    platform::ObserverToken token;
};

TEST_F(ReachabilityTest, ChangesArePostedOnTheMainLoopByStartedMonitors) {
    auto monitor = Reachability::reachabilityWithHostName("www.example.com");
    auto idle = Reachability::reachabilityForInternetConnection();  // never started
    EXPECT_EQ(monitor->currentReachabilityStatus(), platform::ReachableViaWiFi);
    ASSERT_TRUE(monitor->startNotifier());

    // Set from another thread, as a system callback would; delivered on the main loop.
    std::thread([] { Reachability::setNetworkStatus(platform::NotReachable); }).join();
    EXPECT_EQ(monitor->currentReachabilityStatus(), platform::NotReachable);
    EXPECT_EQ(idle->currentReachabilityStatus(), platform::NotReachable);
    // The status has already changed, but nothing is posted before the loop turns, even though the
    // setting thread has ended.
    EXPECT_TRUE(seen.empty());
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, monitor.get());
    EXPECT_EQ(seen[0].second, platform::NotReachable);

    // Repeating the current status must add nothing, so the two calls together bring the record
    // from one entry to two.
    Reachability::setNetworkStatus(platform::NotReachable);  // no change, no post
    Reachability::setNetworkStatus(platform::ReachableViaWWAN);
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].second, platform::ReachableViaWWAN);
}

TEST_F(ReachabilityTest, StoppedOrDestroyedMonitorsPostNothing) {
    auto stopped = Reachability::reachabilityWithHostName("a");
    auto destroyed = Reachability::reachabilityWithHostName("b");
    stopped->startNotifier();
    destroyed->startNotifier();
    Reachability::setNetworkStatus(platform::NotReachable);
    // The change came while both monitors were started, so stopping or destroying one must also
    // withhold a notification that is already due.
    stopped->stopNotifier();  // after the change, before the main loop turns
    destroyed.reset();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(seen.empty());
}

}  // namespace
