// The in-memory picture cache holds a bounded number of pixel bytes, dropping the picture used
// longest ago first, so a list of thousands of pictures scrolled through keeps only the recent.

#include <gtest/gtest.h>

#include <string>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

namespace {

using platform::media::Image;

class QVImageCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { cache.removeAllObjects(); }
    void TearDown() override { cache.removeAllObjects(); }
    QVImageCache& cache = QVImageCache::sharedImageCache();
};

TEST_F(QVImageCacheTest, HoldsAtMostItsLimitDroppingTheLeastRecentlyUsed) {
    // 1 MiB pictures: 64 fit.
    auto picture = [] { return Image::blank(512, 512); };
    const std::size_t fit = QVImageCache::totalCostLimit() / QVImageCache::costOf(*picture());
    ASSERT_EQ(fit, 64u);
    for (std::size_t i = 0; i < fit; ++i) QVImageCache::setImage(picture(), std::to_string(i));
    EXPECT_EQ(cache.imagesCacheDicCount(), fit);
    // Reading "0" makes it the most recent: the next store drops "1" instead.
    ASSERT_TRUE(QVImageCache::imageForKey("0"));
    QVImageCache::setImage(picture(), "new");
    EXPECT_TRUE(QVImageCache::imageForKey("0"));
    EXPECT_FALSE(QVImageCache::imageForKey("1"));
    EXPECT_TRUE(QVImageCache::imageForKey("2"));
    EXPECT_TRUE(QVImageCache::imageForKey("new"));

    // Five thousand pictures later, the cache still holds no more than its limit: the last.
    for (int i = 0; i < 5000; ++i) QVImageCache::setImage(picture(), "row" + std::to_string(i));
    EXPECT_EQ(cache.totalCost(), QVImageCache::totalCostLimit());
    EXPECT_TRUE(QVImageCache::imageForKey("row4999"));
    EXPECT_FALSE(QVImageCache::imageForKey("row0"));

    // Storing under a held key replaces the picture and its cost.
    QVImageCache::setImage(Image::blank(1, 1), "row4999");
    EXPECT_EQ(cache.totalCost(), QVImageCache::totalCostLimit() - (1u << 20) + 4);

    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::ui::ApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(cache.imagesCacheDicCount(), 0u);
    EXPECT_EQ(cache.totalCost(), 0u);
}

}  // namespace
