// The blurred-picture cache of the dream plans: its key and file, a download blurred once and
// then served from memory and, after a restart, from its file; a failed download leaving the
// placeholder; and blurring that runs off the main loop and comes back in order.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "QVBaseLib/QVUtils/QVSandBoxHelper.h"
#include "QVDreamPlan/View/QVDreamPlanBlurImageCache.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/HttpClient.h"
#include "platform/media/Image.h"
#include "server/QVTestServer.h"
#include "tests/support/QVLoopbackWait.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using platform::media::Image;
using platform::media::ImagePtr;
using platform::ui::ImageView;
using platform::ui::View;
using Cache = QVDreamPlanBlurImageCache;

class QVDreamPictureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::HttpClient::setOffline(false);
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
    }
    void TearDown() override {
        platform::BackgroundQueues::setTestMode(false);
        settle();
        server_.reset();
    }
    std::string pictureUrl() const {
        return server_->core().origin() + "/images/dreamPlan/default.png";
    }
    static void settle() {
        platform::BackgroundQueues::waitUntilIdle(60);
        platform::RunLoop::main().runUntilIdle();
        platform::BackgroundQueues::waitUntilIdle(60);
        platform::RunLoop::main().runUntilIdle();
    }
    static ImagePtr placeholder() { return Image::named(Cache::kPlaceholderName); }

    qvtest::QVTestEnvironment env_;
    std::unique_ptr<QVTestServer> server_;
};

TEST_F(QVDreamPictureCacheTest, KeyIsTheUpperCaseMd5OfTheUrlAndNamesTheFile) {
    const std::string url = "https://img.qvwealth.test/dream/1.jpg";
    const std::string key = Cache::keyForUrl(url);
    EXPECT_EQ(key, platform::toHex(platform::md5(url), true));
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(Cache::filePathForKey(key), QVSandBoxHelper::libCachePath() + "/blurImages/" + key);
}

TEST_F(QVDreamPictureCacheTest, DownloadedOnceThenMemoryThenFileAfterRestart) {
    const std::string url = pictureUrl();
    const std::string key = Cache::keyForUrl(url);
    auto view = View::make<ImageView>();
    Cache::loadBackgroundImageView(view, url, Cache::kPlaceholderName);
    ASSERT_TRUE(placeholder());
    EXPECT_EQ(view->image(), placeholder());  // at once, while the picture travels
    ASSERT_TRUE(qvRunLoopUntil([&] { return view->image() != placeholder(); }));
    settle();
    const ImagePtr blurred = view->image();
    ASSERT_TRUE(blurred);
    EXPECT_EQ(QVImageCache::imageForKey(key), blurred);
    ASSERT_TRUE(platform::FileUtil::exists(Cache::filePathForKey(key)));

    // Memory first: a second view gets the same picture without reading the file.
    ASSERT_TRUE(platform::FileUtil::removeItem(Cache::filePathForKey(key)));
    auto again = View::make<ImageView>();
    Cache::loadBackgroundImageView(again, url, Cache::kPlaceholderName);
    EXPECT_EQ(again->image(), blurred);

    // After a restart the file serves, with no download.
    Cache::blurAndStore(blurred, key, nullptr);
    settle();
    env_.relaunch();
    ASSERT_FALSE(QVImageCache::imageForKey(key));
    server_.reset();  // nothing to download from any more
    auto later = View::make<ImageView>();
    Cache::loadBackgroundImageView(later, url, Cache::kPlaceholderName);
    ASSERT_TRUE(later->image());
    EXPECT_NE(later->image(), placeholder());
    EXPECT_EQ(later->image()->size().width, blurred->size().width);
    EXPECT_TRUE(QVImageCache::imageForKey(key));
}

TEST_F(QVDreamPictureCacheTest, AFailedDownloadKeepsThePlaceholderAndStoresNothing) {
    const std::string url = server_->core().origin() + "/images/dreamPlan/missing.png";
    auto view = View::make<ImageView>();
    Cache::loadBackgroundImageView(view, url, Cache::kPlaceholderName);
    ASSERT_TRUE(qvRunLoopUntil([] { return platform::HttpClient::networkActivityCount() == 0; }));
    settle();
    EXPECT_EQ(view->image(), placeholder());
    EXPECT_FALSE(QVImageCache::imageForKey(Cache::keyForUrl(url)));
    EXPECT_FALSE(platform::FileUtil::exists(Cache::filePathForKey(Cache::keyForUrl(url))));
    // A file that no longer decodes counts as missing: the picture is fetched again.
    ASSERT_TRUE(QVSandBoxHelper::createFileAtCacheDirectory(
        KQVBlurImagesFolderName, Cache::keyForUrl(pictureUrl()), "not a picture"));
    auto fresh = View::make<ImageView>();
    Cache::loadBackgroundImageView(fresh, pictureUrl(), Cache::kPlaceholderName);
    EXPECT_EQ(fresh->image(), placeholder());
    ASSERT_TRUE(qvRunLoopUntil([&] { return fresh->image() != placeholder(); }));
}

TEST_F(QVDreamPictureCacheTest, BlurringRunsOffTheMainLoopAndComesBackInOrder) {
    platform::BackgroundQueues::setTestMode(true);
    auto a = Image::imageWithColor({1, 0, 0, 1}, {40, 30});
    auto b = Image::imageWithColor({0, 0, 1, 1}, {20, 10});
    std::vector<std::string> order;
    Cache::blurAndStore(a, "A", [&](ImagePtr image) { order.push_back(image ? "A" : "-"); });
    Cache::blurAndStore(b, "B", [&](ImagePtr image) { order.push_back(image ? "B" : "-"); });
    platform::RunLoop::main().runUntilIdle();
    // Nothing ran on the main loop: no picture, no file, no callback yet.
    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(QVImageCache::imageForKey("A"));
    platform::BackgroundQueues::drain();
    EXPECT_TRUE(order.empty());  // handed back through the main loop only
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B"}));
    ASSERT_TRUE(QVImageCache::imageForKey("B"));
    EXPECT_EQ(QVImageCache::imageForKey("B")->size().width, 20);
    EXPECT_TRUE(platform::FileUtil::exists(Cache::filePathForKey("A")));
}

// A view asked for another picture meanwhile keeps the newer one.
TEST_F(QVDreamPictureCacheTest, ALateBlurDoesNotReplaceANewerPicture) {
    platform::BackgroundQueues::setTestMode(true);
    const std::string oldUrl = server_->core().origin() + "/images/dreamPlan/old.png";
    const std::string newUrl = server_->core().origin() + "/images/dreamPlan/new.png";
    auto newer = Image::imageWithColor({0, 1, 0, 1}, {8, 8});
    QVImageCache::setImage(newer, Cache::keyForUrl(newUrl));
    auto view = View::make<ImageView>();
    Cache::loadBackgroundImageView(view, oldUrl, Cache::kPlaceholderName);
    Cache::loadBackgroundImageView(view, newUrl, Cache::kPlaceholderName);
    Cache::blurAndStore(Image::imageWithColor({0.1, 0.1, 0.1, 1}, {8, 8}), Cache::keyForUrl(oldUrl),
                        nullptr);
    platform::BackgroundQueues::drain();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->image(), newer);
}

}  // namespace
