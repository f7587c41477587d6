// The in-memory picture cache holds a bounded number of pixel bytes, dropping the picture used
// longest ago first, so a list of thousands of pictures scrolled through keeps only the recent.

#include <gtest/gtest.h>

#include <string>

#include "QVBaseLib/QVCache/QVImageCache.h"

namespace {

using platform::media::Image;

class QVImageCacheLimitTest : public ::testing::Test {
  protected:
    void SetUp() override { cache.removeAllObjects(); }
    void TearDown() override { cache.removeAllObjects(); }
    QVImageCache& cache = QVImageCache::sharedImageCache();
};

TEST_F(QVImageCacheLimitTest, HoldsAtMostItsLimitDroppingTheLeastRecentlyUsed) {
    // Pictures of 256 KiB: 256 fit.
    auto picture = [] { return Image::blank(256, 256); };
    const std::size_t fit = QVImageCache::totalCostLimit() / QVImageCache::costOf(*picture());
    ASSERT_EQ(fit, 256u);
    for (std::size_t i = 0; i < fit; ++i) QVImageCache::setImage(picture(), std::to_string(i));
    EXPECT_EQ(cache.imagesCacheDicCount(), fit);
    // Reading "0" makes it the most recent: the next store drops "1" instead.
    ASSERT_TRUE(QVImageCache::imageForKey("0"));
    QVImageCache::setImage(picture(), "new");
    EXPECT_TRUE(QVImageCache::imageForKey("0"));
    EXPECT_FALSE(QVImageCache::imageForKey("1"));
    EXPECT_TRUE(QVImageCache::imageForKey("2"));
    EXPECT_TRUE(QVImageCache::imageForKey("new"));

    // A thousand pictures later, the cache still holds no more than its limit: the last.
    for (int i = 0; i < 1000; ++i) QVImageCache::setImage(picture(), "row" + std::to_string(i));
    EXPECT_EQ(cache.totalCost(), QVImageCache::totalCostLimit());
    EXPECT_EQ(cache.imagesCacheDicCount(), fit);
    EXPECT_TRUE(QVImageCache::imageForKey("row999"));
    EXPECT_FALSE(QVImageCache::imageForKey("row0"));

    // Storing under a held key replaces the picture and its cost.
    QVImageCache::setImage(Image::blank(1, 1), "row999");
    EXPECT_EQ(cache.totalCost(), QVImageCache::totalCostLimit() - (256u << 10) + 4);
    cache.removeAllObjects();
    EXPECT_EQ(cache.totalCost(), 0u);
}

}  // namespace
