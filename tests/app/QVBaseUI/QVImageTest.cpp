/*
 * Checks the image helpers: pictures made from a colour, stretchable pictures from the resources,
 * redrawing at another size, two kinds of blur, and a snapshot of a view. Inputs are small
 * pictures built in memory, so expected pixels can be worked out by hand. The fixture points the
 * resource lookup at a folder in a temporary home; a test writes a PNG there and then asks for it
 * by name. The helpers are also given a missing name, a null picture, a null view and an empty
 * rectangle, and must return null.
 */
#include <gtest/gtest.h>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Label.h"

using platform::media::Image;
using platform::media::Pixel;
using platform::ui::Color;
using platform::ui::Rect;
using platform::ui::Size;

namespace {

// A picture with a left half red and a right half blue, for blurs and resizes.
platform::media::ImagePtr halves(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The split uses whole-number division: with a width of 40, columns 0 to 19 are red
            // and 20 to 39 blue.
            bool left = x < width / 2;
            rgba.insert(rgba.end(),
                        {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255), 255});
        }
    }
    return Image::create(width, height, std::move(rgba), 1);
}

class QVImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = platform::Sandbox::useTemporaryHome() + "/resources";
        platform::FileUtil::createDirectories(root_);
        Image::setResourcesRoot(root_);
        // Pictures found by name are cached, so without clearing, one loaded under another
        // resource folder could be returned here. TearDown clears the cache again for the same
        // reason.
        Image::clearNamedCache();
    }
    void TearDown() override {
        Image::setResourcesRoot("");
        Image::clearNamedCache();
        platform::FileUtil::removeItem(platform::Sandbox::home());
    }
    void writeImage(const std::string& name, const platform::media::ImagePtr& image) {
        auto png = image->pngData();
        platform::FileUtil::writeAtomically(root_ + "/" + name, std::span<const std::uint8_t>(png));
    }
    std::string root_;
};

TEST_F(QVImageTest, ColourImages) {
    auto half = QVImage::imageWithColor(Color::rgba(1, 0, 0, 0.5));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->pixelWidth(), 1);
    EXPECT_EQ(half->scale(), 1);
    // Half opacity is 0.5 × 255 = 127.5, rounded up to 128, and the red is stored without being
    // scaled by it.
    EXPECT_EQ(half->pixelAt(0, 0), (Pixel{255, 0, 0, 128}));

    // The rectangle at its own origin: the rest of the canvas stays transparent.
    auto offset = QVImage::imageWithColor(QVColor::colorWithValue(0xFF00FF00), Rect(2, 0, 4, 3));
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->pixelWidth(), 4);
    EXPECT_EQ(offset->pixelHeight(), 3);
    // The canvas is 4 by 3 but filling starts at x = 2, so column 0 stays clear and column 3 is
    // green. The colour value has its alpha in the top byte.
    EXPECT_EQ(offset->pixelAt(0, 0).a, 0);
    EXPECT_EQ(offset->pixelAt(3, 2), (Pixel{0, 255, 0, 255}));

    auto line = QVImage::imageWithColor(Color::black(), Rect(0, 0, 0.5, 60));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->pixelHeight(), 60);
    // A width of 0.5 still gives a picture, while a width of 0 gives none.
    EXPECT_EQ(QVImage::imageWithColor(Color::black(), Rect(0, 0, 0, 10)), nullptr);

    EXPECT_EQ(QVImage::mainImage(), QVImage::mainImage());
    EXPECT_EQ(QVImage::mainImage()->pixelAt(0, 0), (Pixel{0x97, 0x6A, 0x01, 255}));
}

TEST_F(QVImageTest, StretchableBundleImages) {
    writeImage("button_style.png", halves(20, 10));
    auto stretched = QVImage::stretchImage("button_style");
    ASSERT_TRUE(stretched);
    // The insets are half the picture's size, 10 / 2 = 5 above and below and 20 / 2 = 10 at the
    // sides. The horizontal variant keeps only the sides.
    EXPECT_EQ(stretched->capInsets(), (platform::media::CapInsets{5, 10, 5, 10}));
    auto horizontal = QVImage::stretchXImage("button_style");
    EXPECT_EQ(horizontal->capInsets(), (platform::media::CapInsets{0, 10, 0, 10}));
    EXPECT_EQ(QVImage::stretchImage("no_such_image"), nullptr);
    EXPECT_EQ(QVImage::stretchXImage("no_such_image"), nullptr);
}

TEST_F(QVImageTest, RedrawAtAnotherSizeIgnoresTheAspectRatio) {
    auto squeezed = QVImage::stretchImage(halves(100, 50), Size{50, 50});
    ASSERT_TRUE(squeezed);
    EXPECT_EQ(squeezed->pixelWidth(), 50);
    EXPECT_EQ(squeezed->pixelHeight(), 50);
    // The boundary moves from x = 50 to x = 25, and the samples at 5 and 45 keep well clear of any
    // blending around it.
    EXPECT_EQ(squeezed->pixelAt(5, 25).r, 255);
    EXPECT_EQ(squeezed->pixelAt(45, 25).b, 255);
    EXPECT_EQ(QVImage::stretchImage(nullptr, Size{5, 5}), nullptr);
}

TEST_F(QVImageTest, BoxBlurSizes) {
    struct Case {
        double level;
        int box;
    };
    // Every box is odd. Levels of 0.001 and 5 get the same box as 0.3, while 0.01 and 2 still
    // count as themselves, giving 1 and 199.
    const Case cases[] = {{0.2, 19},  {0.3, 29}, {2, 199},  {5, 29},  {0.001, 29},
                          {0.015, 1}, {0.01, 1}, {0.04, 3}, {0.05, 3}};
    for (const auto& c : cases) EXPECT_EQ(QVImage::vBlurBoxSize(c.level), c.box) << c.level;
}

TEST_F(QVImageTest, BoxBlur) {
    EXPECT_EQ(QVImage::vBlurImage(nullptr, 0.2), nullptr);
    auto source = halves(40, 4);
    auto same = QVImage::vBlurImage(source, 0.015);  // a box of 1 leaves the picture
    ASSERT_TRUE(same);
    EXPECT_EQ(same->pixels(), source->pixels());
    testing::internal::CaptureStderr();
    auto blurred = QVImage::vBlurImage(source, 0.05);  // box 3: the edge mixes
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a blur that works says nothing";
    ASSERT_TRUE(blurred);
    // Column 19 is the last red one. A box of 3 covers columns 18 to 20, two red and one blue, so
    // one pass gives about 170 red and 85 blue; the limits leave room for rounding.
    Pixel edge = blurred->pixelAt(19, 2);
    EXPECT_GT(edge.r, 100);
    EXPECT_GT(edge.b, 50);
    EXPECT_EQ(blurred->pixelAt(0, 0), source->pixelAt(0, 0));  // edges extended

    auto gaussian = QVImage::coreBlurImage(source, 3);
    ASSERT_TRUE(gaussian);
    EXPECT_EQ(gaussian->pixelWidth(), 40);
    // Column 20 was pure blue, so any red in it must have been spread across the edge.
    EXPECT_GT(gaussian->pixelAt(20, 2).r, 0);
}

TEST_F(QVImageTest, SnapshotOfAView) {
    auto view = platform::ui::View::make<platform::ui::View>(Rect(0, 0, 20, 10));
    view->setBackgroundColor(Color::fromRGB(0x0000FF));
    auto shot = QVImage::shotView(view);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size().width, 20);
    EXPECT_EQ(shot->pixelAt(1, 1), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(QVImage::shotView(nullptr), nullptr);
}

}  // namespace
