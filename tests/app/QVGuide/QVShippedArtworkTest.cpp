// The pictures the app ships for what a person meets first, on the phone-change and lock
// screens and in the card scanner: present under the names the code asks for, at their
// point sizes, and the full-screen ones at the pixels of the screens they cover (not small
// pictures stretched).

#include <gtest/gtest.h>

#include <string>

#include "QVSourcePaths.h"
#include "platform/foundation/FileUtil.h"
#include "platform/media/Image.h"

namespace {

using platform::media::Image;

class QVShippedArtworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Image::setResourcesRoot(KQVAppResourcesDir);
        Image::clearNamedCache();
    }
    void TearDown() override {
        Image::setResourcesRoot("");
        Image::clearNamedCache();
    }
};

TEST_F(QVShippedArtworkTest, NamedPicturesExistAtTheirPointSizes) {
    struct Case {
        const char* name;
        double width, height;
    };
    const Case cases[] = {
        {"icon_checkbox_unchecked", 16, 16},
        {"icon_checkbox_checked", 16, 16},
        {"icon_warning", 14, 14},
        {"shakeBgImage", 120, 50},
        {"ocr_back", 30, 30},
        {"ocr_back_highlight", 30, 30},
        {"ocr_openFlash", 30, 30},
        {"ocr_openFlash_highlight", 30, 30},
    };
    for (const auto& c : cases) {
        auto image = Image::named(c.name);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->size().width, c.width) << c.name;
        EXPECT_EQ(image->size().height, c.height) << c.name;
    }
    for (int n = 1; n <= 9; ++n) {
        const std::string name = "shake_animation_" + std::to_string(n);
        auto image = Image::named(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->size().width, 40) << name;
    }
    // The two states of the agreement box differ: a tick shows.
    EXPECT_NE(Image::named("icon_checkbox_unchecked")->pixels(),
              Image::named("icon_checkbox_checked")->pixels());
}

TEST_F(QVShippedArtworkTest, FullScreenPicturesHaveTheScreensPixels) {
    struct Case {
        const char* file;
        int width, height;
    };
    const Case cases[] = {
        {"guide_0~1334h.webp", 750, 1334},
        {"guide_3~1334h.webp", 750, 1334},
        {"guide_0~2436h.webp", 1125, 2436},
        {"guide_3~2436h.webp", 1125, 2436},
        {"LaunchImage-700@2x.png", 640, 960},
        {"LaunchImage-700-568h@2x.png", 640, 1136},
        {"LaunchImage-800-667h@2x.png", 750, 1334},
        {"LaunchImage-800-Portrait-736h@3x.png", 1242, 2208},
        {"LaunchImage-1100-Portrait-2436h@3x.png", 1125, 2436},
        {"loading750x1334.webp", 750, 1334},
        {"loading1125x2343.webp", 1125, 2343},
        {"launch_birthday750x1334.webp", 750, 1334},
        {"launch_birthday1125x2343.webp", 1125, 2343},
    };
    for (const auto& c : cases) {
        auto image =
            Image::imageWithContentsOfFile(platform::FileUtil::join(KQVAppResourcesDir, c.file));
        ASSERT_TRUE(image) << c.file;
        EXPECT_EQ(image->pixelWidth(), c.width) << c.file;
        EXPECT_EQ(image->pixelHeight(), c.height) << c.file;
    }
}

}  // namespace
