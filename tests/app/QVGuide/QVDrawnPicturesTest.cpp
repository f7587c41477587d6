// The pictures the build draws (tools/artwork/pictures.txt): found by name at the screen's
// scale and their point size, the icons in their colour from the icon font (not an empty
// square or a stand-in font's box), and the titled plates carrying their words.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "QVSourcePaths.h"
#include "platform/foundation/FileUtil.h"
#include "platform/media/Image.h"

namespace {

using platform::media::Image;

class QVDrawnPicturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Image::setResourcesRoot(KQVAppResourcesDir);
        Image::clearNamedCache();
    }
    void TearDown() override {
        Image::setPreferredScale(2);
        Image::setResourcesRoot("");
        Image::clearNamedCache();
    }
};

struct Ink {
    int opaque = 0;        // pixels with alpha over half
    int ofColour = 0;      // of those, the ones within a small distance of the colour
    int columnsInked = 0;  // columns holding at least one opaque pixel
};

Ink inkOf(const platform::media::ImagePtr& image, std::uint32_t rgb) {
    Ink ink;
    for (int x = 0; x < image->pixelWidth(); ++x) {
        bool any = false;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            auto p = image->pixelAt(x, y);
            if (p.a < 128) continue;
            any = true;
            ++ink.opaque;
            const int dr = p.r - static_cast<int>((rgb >> 16) & 0xFF);
            const int dg = p.g - static_cast<int>((rgb >> 8) & 0xFF);
            const int db = p.b - static_cast<int>(rgb & 0xFF);
            if (std::abs(dr) + std::abs(dg) + std::abs(db) < 24) ++ink.ofColour;
        }
        ink.columnsInked += any;
    }
    return ink;
}

TEST_F(QVDrawnPicturesTest, IconsAreGlyphsInTheirColourAtEachScale) {
    struct Case {
        const char* name;
        double width, height;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {"main_bottombar_home_selected", 25, 25, 0x976A01},
        {"main_bottombar_account_normal", 25, 25, 0x999999},
        {"arrow_right", 8, 13, 0xC7C7C7},
        {"bindcard_camera", 22, 22, 0xC8A556},
        {"icon_question", 18, 18, 0x999999},
        {"wagePlan_detail_more", 22, 22, 0xC8A556},
        {"warning", 16, 16, 0xF5A623},
    };
    for (int scale : {2, 3}) {
        Image::setPreferredScale(scale);
        Image::clearNamedCache();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " @" + std::to_string(scale) + "x");
            auto image = Image::named(c.name);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->scale(), scale);
            EXPECT_EQ(image->size().width, c.width);
            EXPECT_EQ(image->size().height, c.height);
            const Ink ink = inkOf(image, c.rgb);
            const int area = image->pixelWidth() * image->pixelHeight();
            // A glyph: some ink, mostly of its colour, far from filling its square.
            EXPECT_GT(ink.opaque, area / 20);
            EXPECT_LT(ink.opaque, area * 3 / 4);
            EXPECT_GT(ink.ofColour, ink.opaque * 9 / 10);
        }
    }
    // Normal and selected tab icons differ in colour, not in shape.
    auto normal = Image::named("main_bottombar_home_normal");
    auto selected = Image::named("main_bottombar_home_selected");
    EXPECT_EQ(inkOf(normal, 0).opaque, inkOf(selected, 0).opaque);
    EXPECT_EQ(inkOf(normal, 0x976A01).ofColour, 0);
}

TEST_F(QVDrawnPicturesTest, TitledPlatesCarryTheirWords) {
    // The banner's white title over its gold ground, the hot tag's white "HOT" on red.
    for (const char* name : {"discovery_banner_default", "discovery_hot_tag", "icon_new_gray"}) {
        SCOPED_TRACE(name);
        auto image = Image::named(name);
        ASSERT_TRUE(image);
        const Ink white = inkOf(image, 0xFFFFFF);
        EXPECT_GT(white.ofColour, 20);
        EXPECT_GT(white.columnsInked, image->pixelWidth() / 5);
    }
    // Two plan cards told apart by colour.
    EXPECT_NE(Image::named("RentOrMortgagePlan_rentBg")->pixels(),
              Image::named("RentOrMortgagePlan_mortgageBg")->pixels());
}

TEST_F(QVDrawnPicturesTest, TheDreamBackgroundIsTheWebPThePagesRead) {
    const auto path = platform::FileUtil::join(KQVAppResourcesDir, "plan_background.webp");
    auto image = Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1624);
}

TEST_F(QVDrawnPicturesTest, TheBackEndServesDrawnBannersAndIcons) {
    // What each shows in which colour: the banner's title, the icons' glyphs.
    const std::pair<const char*, std::uint32_t> cases[] = {{"home/img/banner1.png", 0xFFFFFF},
                                                           {"home/img/activity.png", 0xFFFFFF},
                                                           {"h5/tabbar/tab1_default.png", 0x8A8A8A},
                                                           {"h5/tabbar/tab1_press.png", 0xD0312D}};
    for (const auto& [path, rgb] : cases) {
        SCOPED_TRACE(path);
        auto image =
            Image::imageWithContentsOfFile(platform::FileUtil::join(KQVServerPicturesDir, path));
        ASSERT_TRUE(image);
        EXPECT_GT(inkOf(image, rgb).ofColour, 20);
    }
}

}  // namespace
