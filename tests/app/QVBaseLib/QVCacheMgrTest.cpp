/*
 * Exercises the shared object cache, which keeps one instance per class under each named
 * identifier. The default behavior creates an object on first request, returns it again later and
 * drops the least recently used class when full; a take-once cache hands out just what was added.
 * All tests use the same singleton, so the fixture empties it before and after each one.
 */
#include <gtest/gtest.h>

#include <utility>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

namespace {
struct Cleared {
    void clearData() { ++clears; }
    int clears = 0;
};
// Inherits clearData but is a class of its own, so it must not share the instance kept for
// Cleared.
struct ClearedChild : Cleared {};
struct Plain {
    int value = 0;
};
template <int N>
struct Numbered {};

// The comma fold runs left to right, so the classes are requested in the order given; the eviction
// test depends on that order.
template <int... N>
void askForAll(std::integer_sequence<int, N...>) {
    (QVCacheMgr::sharedCacheMgr().objectFromCache<Numbered<N>>("lru"), ...);
}

class QVCacheMgrTest : public ::testing::Test {
  protected:
    void SetUp() override { mgr.clearAllCacheData(); }
    void TearDown() override { mgr.clearAllCacheData(); }
    QVCacheMgr& mgr = QVCacheMgr::sharedCacheMgr();
};

TEST_F(QVCacheMgrTest, SameInstanceAndClearDataOnlyOnReuse) {
    auto first = mgr.objectFromCache<Cleared>(KQVJsonParserCacheIdentifier);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->clears, 0);  // a fresh instance gets no clearData
    auto second = mgr.objectFromCache<Cleared>(KQVJsonParserCacheIdentifier);
    EXPECT_EQ(second, first);
    // The count goes from 0 to 1 because the second request reuses the object; the first one
    // created it.
    EXPECT_EQ(first->clears, 1);

    auto plain = mgr.objectFromCache<Plain>(KQVJsonParserCacheIdentifier);
    plain->value = 7;
    EXPECT_EQ(mgr.objectFromCache<Plain>(KQVJsonParserCacheIdentifier)->value, 7);  // no clearData
}

TEST_F(QVCacheMgrTest, SubclassAndBaseAndCachesAreSeparate) {
    auto base = mgr.objectFromCache<Cleared>(KQVJsonParserCacheIdentifier);
    auto child = mgr.objectFromCache<ClearedChild>(KQVJsonParserCacheIdentifier);
    EXPECT_NE(static_cast<Cleared*>(child.get()), base.get());
    EXPECT_NE(mgr.objectFromCache<Cleared>(KQVJsonBuilderCacheIdentifier), base);
}

TEST_F(QVCacheMgrTest, TwentyFirstClassEvictsTheLeastRecentlyUsed) {
    auto zero = mgr.objectFromCache<Numbered<0>>("lru");
    auto one = mgr.objectFromCache<Numbered<1>>("lru");
    mgr.objectFromCache<Numbered<0>>("lru");  // 0 becomes the most recently used
    askForAll(std::integer_sequence<int, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                    19, 20>{});  // 21 classes: 1 is evicted
    // The order of these two checks matters. After the 21 requests, 0 is the oldest left; asking
    // for 1 first would create it anew and push 0 out. The held pointers keep the old objects
    // alive, so a new one cannot reappear at an old address.
    EXPECT_EQ(mgr.objectFromCache<Numbered<0>>("lru"), zero);
    EXPECT_NE(mgr.objectFromCache<Numbered<1>>("lru"), one);
}

TEST_F(QVCacheMgrTest, EvictedClassComesBackAsNewInstance) {
    auto held = mgr.objectFromCache<Numbered<0>>("small");
    // The limit is lowered on a cache that already holds one object, and it applies from the next
    // request.
    mgr.setCacheIdentifier_withMaxCacheCapacity("small", 1);
    mgr.objectFromCache<Numbered<1>>("small");  // evicts 0
    auto again = mgr.objectFromCache<Numbered<0>>("small");
    EXPECT_NE(again, held);
}

TEST_F(QVCacheMgrTest, ClearAndMemoryWarningForgetEverything) {
    auto before = mgr.objectFromCache<Plain>(KQVJsonBuilderCacheIdentifier);
    mgr.clearAllCacheData();
    auto afterClear = mgr.objectFromCache<Plain>(KQVJsonBuilderCacheIdentifier);
    EXPECT_NE(afterClear, before);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::ui::ApplicationDidReceiveMemoryWarningNotification);
    EXPECT_FALSE(mgr.hasCache(KQVJsonBuilderCacheIdentifier));
    EXPECT_NE(mgr.objectFromCache<Plain>(KQVJsonBuilderCacheIdentifier), afterClear);
}

TEST_F(QVCacheMgrTest, EmptyIdentifierAndBadSettingsChangeNothing) {
    EXPECT_FALSE(mgr.objectFromCache<Plain>(""));
    EXPECT_FALSE(mgr.hasCache(""));
    // A policy of 3 and a capacity of 0 are both ignored, and neither call creates the cache as a
    // side effect.
    mgr.setCacheIdentifier_withCachePolicy("p", 3);
    mgr.setCacheIdentifier_withMaxCacheCapacity("p", 0);
    EXPECT_FALSE(mgr.hasCache("p"));
}

TEST_F(QVCacheMgrTest, TakeOncePolicyHandsAnAddedObjectOutOnce) {
    mgr.setCacheIdentifier_withCachePolicy("once", QVCachePolicyTypeTakeOnce);
    EXPECT_FALSE(mgr.objectFromCache<Plain>("once"));  // nothing kept: none
    auto object = std::make_shared<Plain>();
    mgr.addToCache("once", object);
    // Adding the same object twice lists it once; otherwise the second take below would still find
    // it.
    mgr.addToCache("once", object);  // already listed
    EXPECT_EQ(mgr.objectFromCache<Plain>("once"), object);
    EXPECT_FALSE(mgr.objectFromCache<Plain>("once"));
}

}  // namespace
