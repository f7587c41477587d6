#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/Image.h"
#include "tests/platform/media/MediaTestSupport.h"

using platform::media::Image;

namespace {

// A resources folder whose files tell their variant by pixel width.
class NamedImages : public ::testing::Test {
  protected:
    void SetUp() override {
        auto png = [](int side) {
            return media_test::makeImage(side, side, [](int, int) { return 200; })->pngData();
        };
        dir_.write("icon.png", png(1));
        dir_.write("icon@2x.png", png(2));
        dir_.write("icon@3x.png", png(3));
        dir_.write("only3x@3x.png", png(3));
        dir_.write("only1x.png", png(1));
        dir_.write("commonButtonImage.bundle/button_style2_normal@2x.png", png(4));
        dir_.write("photo.jpg",
                   media_test::makeImage(5, 5, [](int, int) { return 9; })->jpegData(0.9));
        dir_.write("dot.name.png", png(6));
        Image::setResourcesRoot(dir_.path().string());
        Image::setPreferredScale(2);
        Image::clearNamedCache();
    }
    void TearDown() override {
        Image::setResourcesRoot("");
        Image::setPreferredScale(2);
        Image::clearNamedCache();
    }

    media_test::TempDir dir_;
};

TEST_F(NamedImages, PicksTheVariantForTheScreenScale) {
    struct Case {
        int preferred;
        const char* name;
        int pixelWidth;
        double scale;
    };
    const Case cases[] = {
        {2, "icon", 2, 2},
        {3, "icon", 3, 3},
        {1, "icon", 1, 1},
        {2, "icon.png", 2, 2},  // extension given
        {2, "only3x", 3, 3},    // no smaller variant: a larger one
        {3, "only1x", 1, 1},    // no larger variant: a smaller one
        {2, "commonButtonImage.bundle/button_style2_normal", 4, 2},
        {2, "commonButtonImage.bundle/button_style2_normal.png", 4, 2},
        {2, "photo", 5, 1},     // ".jpg" tried after ".png"
        {2, "dot.name", 6, 1},  // a dot that is not an extension
    };
    for (const auto& c : cases) {
        Image::setPreferredScale(c.preferred);
        auto image = Image::named(c.name);
        ASSERT_NE(image, nullptr) << c.name << " @" << c.preferred;
        EXPECT_EQ(image->pixelWidth(), c.pixelWidth) << c.name << " @" << c.preferred;
        EXPECT_EQ(image->scale(), c.scale) << c.name << " @" << c.preferred;
        EXPECT_DOUBLE_EQ(image->size().width, c.pixelWidth / c.scale) << c.name;
    }
}

TEST_F(NamedImages, MissingOrEscapingNamesGiveNullptr) {
    for (const char* name : {"missing", "", "icon.gif", "../icon", "/etc/passwd",
                             "commonButtonImage.bundle/../../icon", "commonButtonImage.bundle"}) {
        EXPECT_EQ(Image::named(name), nullptr) << name;
    }
}

TEST_F(NamedImages, CachesByNameUntilCleared) {
    auto first = Image::named("icon");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Image::named("icon"), first);

    // A missing name is not remembered: once the file appears it loads.
    EXPECT_EQ(Image::named("late"), nullptr);
    dir_.write("late.png", media_test::makeImage(1, 1, [](int, int) { return 1; })->pngData());
    EXPECT_NE(Image::named("late"), nullptr);

    Image::clearNamedCache();
    auto again = Image::named("icon");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
}

TEST_F(NamedImages, FallsBackToTheSandboxResourcesFolder) {
    Image::setResourcesRoot("");
    const std::string before = platform::Sandbox::resourcesPath();
    platform::Sandbox::setResourcesPath(dir_.path().string());
    EXPECT_EQ(Image::resourcesRoot(), dir_.path().string());
    auto image = Image::named("icon");
    platform::Sandbox::setResourcesPath(before);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 2);
}

// Names are looked up in a listing of their folder, read again when the folder changes.
TEST_F(NamedImages, SeesFilesAddedToAListedFolder) {
    auto png = media_test::makeImage(1, 1, [](int, int) { return 1; })->pngData();
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    const auto bundle = dir_.path() / "commonButtonImage.bundle";
    for (const auto& folder : {dir_.path(), bundle}) {
        std::filesystem::last_write_time(folder, hourAgo);
        const std::string prefix = folder == bundle ? "commonButtonImage.bundle/" : "";
        // A settled folder's listing is kept: the miss is answered from it.
        EXPECT_EQ(Image::named(prefix + "added"), nullptr) << folder;
        dir_.write(prefix + "added@2x.png", png);
        EXPECT_NE(Image::named(prefix + "added"), nullptr) << folder;
    }
}

TEST_F(NamedImages, AFolderChangedJustNowIsListedAgain) {
    // A change within the same tick of the file clock leaves the folder's time as it was.
    const auto changed = std::filesystem::last_write_time(dir_.path());
    EXPECT_EQ(Image::named("sameTick"), nullptr);
    dir_.write("sameTick.png", media_test::makeImage(1, 1, [](int, int) { return 1; })->pngData());
    std::filesystem::last_write_time(dir_.path(), changed);
    EXPECT_NE(Image::named("sameTick"), nullptr);
}

// A first start has no record yet; its folder listing is still read ahead, off the caller's
// thread. Shown by a file that slips in without the folder's time moving: a listing made
// ahead does not hold it, one made on the spot would.
TEST_F(NamedImages, AFirstStartListsTheFolderAhead) {
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(dir_.path(), hourAgo);
    // The record lives elsewhere: its writes must not move the folder's time.
    media_test::TempDir caches;
    Image::prepareNamedImages((caches.path() / "NamedImages.record").string());
    Image::finishNamedReadAhead();
    dir_.write("slipped.png", media_test::makeImage(1, 1, [](int, int) { return 1; })->pngData());
    std::filesystem::last_write_time(dir_.path(), hourAgo);
    EXPECT_EQ(Image::named("slipped"), nullptr);
    EXPECT_NE(Image::named("icon"), nullptr);
    platform::FileUtil::flushPendingWrites();
    Image::prepareNamedImages("");
}

// A start records the names it drew; the next start reads those ahead, so they are there
// even if the file can no longer be read then.
TEST_F(NamedImages, TheNamesOfTheLastStartAreReadAhead) {
    const std::string record = (dir_.path() / "NamedImages.record").string();
    Image::prepareNamedImages(record);
    ASSERT_TRUE(Image::named("icon"));
    ASSERT_TRUE(Image::named("photo"));
    ASSERT_TRUE(Image::named("icon"));  // recorded once
    EXPECT_FALSE(Image::named("missing"));
    platform::FileUtil::flushPendingWrites();
    EXPECT_EQ(platform::FileUtil::readFile(record).value_or(""), "icon\nphoto\nmissing\n");

    // The next start.
    Image::clearNamedCache();
    Image::prepareNamedImages(record);
    Image::finishNamedReadAhead();
    std::filesystem::remove(dir_.path() / "icon@2x.png");
    std::filesystem::remove(dir_.path() / "photo.jpg");
    auto icon = Image::named("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixelWidth(), 2);
    EXPECT_TRUE(Image::named("photo"));

    // Read ahead for another scale: not served.
    Image::clearNamedCache();
    Image::prepareNamedImages(record);
    Image::setPreferredScale(3);
    Image::finishNamedReadAhead();
    auto larger = Image::named("icon");
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->pixelWidth(), 3);
    Image::prepareNamedImages("");
}

}  // namespace
