/*
 * Covers writing named files below the app's Caches folder and the in-memory image cache. The
 * folder tests go through the real file system, so they remove what they create and clear
 * leftovers first. The image test works on one process-wide cache and ends by emptying it with a
 * memory warning.
 */
#include <gtest/gtest.h>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "QVBaseLib/QVUtils/QVSandBoxHelper.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"

using platform::FileUtil;

namespace {

// The Caches path is computed once per process; every test writes below it.
TEST(QVSandBoxHelperTest, WritesIntoNamedFoldersUnderCaches) {
    const std::string caches = QVSandBoxHelper::libCachePath();
    // "/Library/Caches" is 15 characters long, hence the length of the tail compared here.
    EXPECT_EQ(caches.substr(caches.size() - 15), "/Library/Caches");
    EXPECT_EQ(QVSandBoxHelper::libCachePath(), caches);

    const std::string folder =
        "blurImages-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    const std::string file = caches + "/" + folder + "/ABCDEF";
    // Removes anything an earlier run left, so the first write has to create the folder itself.
    FileUtil::removeItem(caches + "/" + folder);
    EXPECT_TRUE(QVSandBoxHelper::createFileAtCacheDirectory(folder, "ABCDEF", "first"));
    EXPECT_EQ(FileUtil::readFile(file), "first");
    // Writing to a name that exists replaces its content and still reports success.
    EXPECT_TRUE(QVSandBoxHelper::createFileAtCacheDirectory(folder, "ABCDEF", "second"));
    EXPECT_EQ(FileUtil::readFile(file), "second");
    FileUtil::removeItem(caches + "/" + folder);
}

TEST(QVSandBoxHelperTest, FolderNameTakenByAFileMakesTheWriteFail) {
    const std::string caches = QVSandBoxHelper::libCachePath();
    const std::string blocker = caches + "/plain-file-folder";
    // A plain file now holds the name the helper needs for its folder. The write must report
    // failure and leave that file's content as it was.
    ASSERT_TRUE(FileUtil::writeAtomically(blocker, std::string("x")));
    EXPECT_FALSE(QVSandBoxHelper::createFileAtCacheDirectory("plain-file-folder", "a", "bytes"));
    EXPECT_EQ(FileUtil::readFile(blocker), "x");
    FileUtil::removeItem(blocker);

    // Neither "new" nor "deep" exists, so touch has to create the parent as well.
    EXPECT_TRUE(QVSandBoxHelper::sharedInstance().touch(caches + "/new/deep"));
    EXPECT_TRUE(FileUtil::isDirectory(caches + "/new/deep"));
    FileUtil::removeItem(caches + "/new");
}

TEST(QVImageCacheTest, NullInputsAreIgnoredAndMemoryWarningEmptiesIt) {
    auto red = platform::media::Image::imageWithColor({1, 0, 0, 1});
    auto blue = platform::media::Image::imageWithColor({0, 0, 1, 1});
    QVImageCache::setImage(red, "k");
    EXPECT_EQ(QVImageCache::imageForKey("k"), red);
    QVImageCache::setImage(nullptr, "k");  // keeps the older image
    EXPECT_EQ(QVImageCache::imageForKey("k"), red);
    // An empty key is ignored on writing, so reading it back finds nothing.
    QVImageCache::setImage(blue, "");
    EXPECT_EQ(QVImageCache::imageForKey(""), nullptr);
    QVImageCache::setImage(blue, "k");
    EXPECT_EQ(QVImageCache::imageForKey("k"), blue);
    EXPECT_EQ(QVImageCache::imageForKey("missing"), nullptr);

    // The cache is read straight after posting, without running a loop, so it must be emptied
    // during the post.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::ui::ApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(QVImageCache::imageForKey("k"), nullptr);
}

}  // namespace
