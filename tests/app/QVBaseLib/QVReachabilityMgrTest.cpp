/*
 * Checks that the shared reachability manager turns the platform's network status into a type name
 * and passes changes to observers. The test sets a status, drains the main run loop, then reads
 * the name. The numeric status needs no drain, while the observer's list is compared after the
 * loop has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/RunLoop.h"

TEST(QVReachabilityMgrTest, NetTypeFollowsTheNetworkAndNotifiesObservers) {
    platform::RunLoop::main().reset();
    platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
    // Drained before the manager is fetched and again after, so that no earlier status change is
    // still waiting when the optional name is read.
    platform::RunLoop::main().runUntilIdle();
    auto& mgr = QVReachabilityMgr::sharedReachabilityMgr();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(mgr.netType());
    EXPECT_EQ(*mgr.netType(), "wifi");
    EXPECT_EQ(mgr.currentReachabilityStatus(), 1);

    std::vector<std::string> seen;
    auto token = mgr.addNetTypeObserver([&](const std::string& type) { seen.push_back(type); });
    platform::Reachability::setNetworkStatus(platform::NotReachable);
    EXPECT_EQ(mgr.currentReachabilityStatus(), 0);  // read at the moment of the call
    platform::RunLoop::main().runUntilIdle();
    platform::Reachability::setNetworkStatus(platform::ReachableViaWWAN);
    platform::RunLoop::main().runUntilIdle();
    // The observer was added after Wi-Fi was in place, so the list holds the two later changes in
    // order, without a starting value.
    EXPECT_EQ(seen, (std::vector<std::string>{"NotReachable", "2G/3G"}));
    EXPECT_EQ(*mgr.netType(), "2G/3G");

    platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(*mgr.netType(), "wifi");
}
