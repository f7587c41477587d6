/*
 * Checks what image operations do to pixels: turns, flips, crops, resizing, blurs, tints, metadata
 * copies, animation frames and Cairo conversion. The pictures are a few pixels large, so the right
 * answer can be written out by hand and compared, with a tolerance where rounding enters. Geometry
 * checks go through letters(), which gives each pixel a different red value, and layout(), which
 * reads a result back as a string, so a failure shows where the pixels went.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/media/Image.h"
#include "tests/platform/media/MediaTestSupport.h"

using platform::media::CapInsets;
using platform::media::FitMode;
using platform::media::Image;
using platform::media::ImageOrientation;
using platform::media::ImagePtr;
using platform::media::Pixel;
using platform::media::PointSize;
using platform::media::RenderingMode;
using platform::media::ResizingMode;
using platform::media::Rgba;

namespace {

// The 2×3 picture
//   a b
//   c d
//   e f
// where each pixel's red channel is its letter.
ImagePtr letters() {
    // Rows hold two letters, so pixel (1, 2) is 'a' + 2 * 2 + 1, the letter f.
    return media_test::makeImage(2, 3, [](int x, int y) { return 'a' + y * 2 + x; });
}

// The picture as rows of letters, e.g. "ab/cd/ef".
std::string layout(const ImagePtr& image) {
    // The image is dereferenced at once, so it must not be null; calls that yield null are
    // compared with nullptr directly.
    std::string out;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        if (y) out += '/';
        for (int x = 0; x < image->pixelWidth(); ++x)
            out += static_cast<char>(image->pixelAt(x, y).r);
    }
    return out;
}

}  // namespace

TEST(ImageTransforms, RotationsAndFlipsMoveKnownPixels) {
    auto image = letters();
    EXPECT_EQ(layout(image), "ab/cd/ef");
    // Turns are clockwise: the left column a, c, e read from the bottom up becomes the top row.
    EXPECT_EQ(layout(image->rotated(90)), "eca/fdb");
    EXPECT_EQ(layout(image->rotated(180)), "fe/dc/ba");
    EXPECT_EQ(layout(image->rotated(270)), "bdf/ace");
    // Angles count modulo 360: -90 is the same turn as 270, and 450 the same as 90.
    EXPECT_EQ(layout(image->rotated(-90)), "bdf/ace");
    EXPECT_EQ(layout(image->rotated(450)), "eca/fdb");
    EXPECT_EQ(image->rotated(45), nullptr);
    EXPECT_EQ(layout(image->flippedHorizontally()), "ba/dc/fe");
    EXPECT_EQ(layout(image->flippedVertically()), "ef/cd/ab");
}

TEST(ImageTransforms, OrientationTableMatchesThePhonesUprightPicture) {
    struct Case {
        ImageOrientation orientation;
        const char* upright;
        // A quarter turn swaps the sides, so the 2×3 picture is 3 points wide in the Left and
        // Right cases.
        double pointWidth;  // of the flagged image at scale 1
    };
    const Case cases[] = {
        {ImageOrientation::Up, "ab/cd/ef", 2},
        {ImageOrientation::Down, "fe/dc/ba", 2},
        {ImageOrientation::Left, "bdf/ace", 3},
        {ImageOrientation::Right, "eca/fdb", 3},
        {ImageOrientation::UpMirrored, "ba/dc/fe", 2},
        {ImageOrientation::DownMirrored, "ef/cd/ab", 2},
        {ImageOrientation::LeftMirrored, "ace/bdf", 3},
        {ImageOrientation::RightMirrored, "fdb/eca", 3},
    };
    for (const auto& c : cases) {
        auto image = letters();
        EXPECT_EQ(layout(image->applyingOrientation(c.orientation)), c.upright)
            << static_cast<int>(c.orientation);
        // The second way to the same picture: flag first, then bake the flag into the pixels. The
        // flag must end at Up, or a second pass would turn the picture again.
        auto flagged = image->withOrientation(c.orientation);
        EXPECT_EQ(flagged->size().width, c.pointWidth) << static_cast<int>(c.orientation);
        auto fixed = flagged->fixOrientation();
        EXPECT_EQ(layout(fixed), c.upright) << static_cast<int>(c.orientation);
        EXPECT_EQ(fixed->imageOrientation(), ImageOrientation::Up);
    }
    // Already upright: the same object.
    auto up = letters();
    // Compares the shared pointers, so a copy with equal pixels would fail here.
    EXPECT_EQ(up->fixOrientation(), up);
}

TEST(ImageTransforms, CropClipsToTheImage) {
    auto image = letters();
    EXPECT_EQ(layout(image->cropped({1, 1, 1, 2})), "d/f");
    // Columns -5 to 5 are cut to 0 to 2 and rows 2 to 12 to 2 to 3, which leaves the last row.
    EXPECT_EQ(layout(image->cropped({-5, 2, 10, 10})), "ef");
    EXPECT_EQ(image->cropped({2, 0, 1, 1}), nullptr);
    EXPECT_EQ(image->cropped({0, 0, 0, 3}), nullptr);
}

TEST(ImageTransforms, ResizeFitsFillsAndInterpolates) {
    auto wide = media_test::makeImage(
        4, 2, [](int, int) { return 100; }, 2);  // 2×1 points
    auto fill = wide->resized({3, 3});
    EXPECT_EQ(fill->pixelWidth(), 6);
    EXPECT_EQ(fill->pixelHeight(), 6);
    EXPECT_EQ(fill->scale(), 2);
    EXPECT_EQ(fill->pixelAt(5, 5), (Pixel{100, 0, 0, 255}));

    // Width allows a factor of 3 / 2 = 1.5 and height 3 / 1 = 3. Fit takes the smaller, giving
    // 3×1.5 points or 6×3 pixels.
    auto fit = wide->resized({3, 3}, FitMode::AspectFit);
    EXPECT_EQ(fit->pixelWidth(), 6);
    EXPECT_EQ(fit->pixelHeight(), 3);
    // Fill takes the larger factor, 3, which alone would make 12×6 pixels; the result keeps to the
    // requested 6×6.
    auto cover = wide->resized({3, 3}, FitMode::AspectFill);
    EXPECT_EQ(cover->pixelWidth(), 6);
    EXPECT_EQ(cover->pixelHeight(), 6);

    // Bilinear between pixel centres: black | white doubled.
    auto step = media_test::makeImage(2, 1, [](int x, int) { return x * 255; });
    // Target pixel 1 has its centre at 1.5 / 2 - 0.5 = 0.25 in source pixels, so it is a quarter
    // white, about 64; pixel 2 sits at 0.75 and gives 191. The end pixels lie outside the source
    // centres and take the edge colour.
    auto up = step->resizedToPixels(4, 1);
    EXPECT_EQ(up->pixelAt(0, 0).r, 0);
    EXPECT_NEAR(up->pixelAt(1, 0).r, 64, 1);
    EXPECT_NEAR(up->pixelAt(2, 0).r, 191, 1);
    EXPECT_EQ(up->pixelAt(3, 0).r, 255);
}

TEST(ImageTransforms, ResizeDoesNotBleedColourFromTransparentPixels) {
    // Transparent red next to opaque blue: the blend must stay blue.
    auto image = Image::create(2, 1, {255, 0, 0, 0, 0, 0, 255, 255});
    auto up = image->resizedToPixels(4, 1);
    // A quarter of the way from red to blue. Blending the raw channels would leave a red of about
    // 191; weighting the colours by alpha leaves 0.
    Pixel mid = up->pixelAt(1, 0);
    EXPECT_GT(mid.a, 0);
    EXPECT_EQ(mid.r, 0);
    EXPECT_EQ(mid.b, 255);
}

TEST(ImageTransforms, BlursKeepSizeAndSmoothAStep) {
    // Left half black, right half white.
    auto step = media_test::makeImage(20, 5, [](int x, int) { return x < 10 ? 0 : 255; });
    for (auto blurred : {step->boxBlurred(2), step->gaussianBlurred(2)}) {
        ASSERT_NE(blurred, nullptr);
        EXPECT_EQ(blurred->pixelWidth(), 20);
        EXPECT_EQ(blurred->pixelHeight(), 5);
        EXPECT_EQ(blurred->pixelAt(0, 2).r, 0);
        // If places beyond the edge counted as black, this pixel would drop below 255.
        EXPECT_EQ(blurred->pixelAt(19, 2).r, 255);
        EXPECT_GT(blurred->pixelAt(9, 2).r, 20);
        EXPECT_LT(blurred->pixelAt(10, 2).r, 235);
        for (int x = 1; x < 20; ++x) {
            EXPECT_GE(blurred->pixelAt(x, 2).r, blurred->pixelAt(x - 1, 2).r) << x;
        }
        EXPECT_EQ(blurred->pixelAt(5, 0).a, 255);  // opaque stays opaque at the edges
    }
    // A 5-wide box: pixel 9 averages pixels 7..11, two of them white.
    EXPECT_NEAR(step->boxBlurred(2)->pixelAt(9, 2).r, 102, 1);
    EXPECT_EQ(step->boxBlurred(0)->pixels(), step->pixels());
    EXPECT_EQ(step->gaussianBlurred(0)->pixels(), step->pixels());
}

TEST(ImageTransforms, ColourImagesAndTint) {
    auto dot = Image::imageWithColor({1, 0, 0, 0.5});
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->pixelWidth(), 1);
    EXPECT_EQ(dot->pixelAt(0, 0), (Pixel{255, 0, 0, 128}));

    // Half a point at scale 1 still gets a whole pixel, so a hairline does not vanish; a width of
    // exactly 0 gives null.
    auto line = Image::imageWithColor({0, 0, 0, 1}, {0.5, 60});
    EXPECT_EQ(line->pixelWidth(), 1);
    EXPECT_EQ(line->pixelHeight(), 60);
    EXPECT_EQ(Image::imageWithColor({0, 0, 0, 1}, {0, 10}), nullptr);

    auto tinted = Image::create(2, 1, {10, 20, 30, 255, 40, 50, 60, 100})->tinted({0, 1, 0, 1});
    EXPECT_EQ(tinted->pixelAt(0, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(tinted->pixelAt(1, 0), (Pixel{0, 255, 0, 100}));
}

TEST(ImageTransforms, MetadataCopiesKeepPixels) {
    auto image = letters();
    auto resizable = image->resizableImageWithCapInsets({1, 0.5, 1, 0.5}, ResizingMode::Stretch);
    EXPECT_TRUE(resizable->isResizable());
    EXPECT_EQ(resizable->capInsets(), (CapInsets{1, 0.5, 1, 0.5}));
    EXPECT_EQ(resizable->resizingMode(), ResizingMode::Stretch);
    EXPECT_EQ(resizable->pixels(), image->pixels());
    EXPECT_FALSE(image->isResizable());

    // Insets run top, left, bottom, right. The bottom is what remains of 3 points after a top of 1
    // and a middle of 1; the right is 2 - 1 - 1 = 0.
    auto stretch = image->stretchableImage(1, 1);  // 2×3 points: 1-point middle
    EXPECT_EQ(stretch->capInsets(), (CapInsets{1, 1, 1, 0}));

    EXPECT_EQ(image->imageWithRenderingMode(RenderingMode::AlwaysTemplate)->renderingMode(),
              RenderingMode::AlwaysTemplate);
    EXPECT_EQ(image->withScale(2)->size(), (PointSize{1, 1.5}));
}

TEST(ImageTransforms, AnimatedImageFromFrames) {
    auto a = letters();
    auto b = letters()->flippedVertically();
    // The null entry is dropped, and the one second is shared between the two frames left, 0.5
    // each.
    auto animated = Image::animatedImageWithImages({a, nullptr, b}, 1.0);
    ASSERT_NE(animated, nullptr);
    ASSERT_EQ(animated->images().size(), 2u);
    EXPECT_DOUBLE_EQ(animated->frames()[1].duration, 0.5);
    EXPECT_DOUBLE_EQ(animated->duration(), 1.0);
    EXPECT_EQ(animated->pixels(), a->pixels());
    EXPECT_EQ(Image::animatedImageWithImages({}, 1.0), nullptr);
}

TEST(ImageTransforms, CairoConversionPremultipliesAndComesBack) {
    auto image = Image::create(2, 1, {200, 100, 50, 128, 9, 9, 9, 0});
    auto argb = image->cairoARGB32();
    ASSERT_EQ(argb.size(), 8u);
    std::uint32_t word;
    // Cairo's ARGB32 is a word in the machine's byte order, so it is copied out whole; picking
    // single bytes would tie the check to one byte order.
    std::memcpy(&word, argb.data(), 4);
    EXPECT_EQ(word >> 24, 128u);
    EXPECT_EQ((word >> 16) & 0xFF, 100u);  // 200 × 128 / 255
    EXPECT_EQ((word >> 8) & 0xFF, 50u);
    EXPECT_EQ(word & 0xFF, 25u);
    std::memcpy(&word, argb.data() + 4, 4);
    EXPECT_EQ(word, 0u);

    auto back = Image::fromCairoARGB32(argb.data(), 2, 1, 8, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->scale(), 2);
    Pixel p = back->pixelAt(0, 0);
    // Premultiplying rounded the channels, so they return slightly off: 100 * 255 / 128 is 199.2,
    // not 200.
    EXPECT_NEAR(p.r, 200, 2);
    EXPECT_NEAR(p.g, 100, 2);
    EXPECT_NEAR(p.b, 50, 3);
    EXPECT_EQ(p.a, 128);
    EXPECT_EQ(back->pixelAt(1, 0), (Pixel{}));
}

TEST(ImageTransforms, CairoConversionInPlaceMatchesTheCopyingOne) {
    // Opaque, transparent, half and faint pixels, over a padded stride for the copying form.
    const std::uint32_t words[] = {0xFF336699u, 0x00000000u, 0x80402010u,
                                   0x01010101u, 0xC0C00000u, 0xFFFFFFFFu};
    std::vector<std::uint8_t> packed(sizeof words);
    std::memcpy(packed.data(), words, sizeof words);
    std::vector<std::uint8_t> padded(2 * 16, 0xEE);
    // Each padded row is 12 bytes of pixels and 4 of filler. Were the filler read as a pixel, the
    // second row would shift and differ from the packed form.
    std::memcpy(padded.data(), words, 12);
    std::memcpy(padded.data() + 16, words + 3, 12);

    auto copied = Image::fromCairoARGB32(padded.data(), 3, 2, 16, 3);
    auto inPlace = Image::fromCairoARGB32(std::move(packed), 3, 2, 3);
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(inPlace, nullptr);
    EXPECT_EQ(inPlace->pixels(), copied->pixels());
    EXPECT_EQ(inPlace->scale(), 3);
    // 3×2 pixels need 24 bytes, so 20 are refused.
    EXPECT_EQ(Image::fromCairoARGB32(std::vector<std::uint8_t>(20), 3, 2), nullptr)
        << "a buffer of the wrong size";
}
