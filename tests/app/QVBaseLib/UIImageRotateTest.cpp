#include <gtest/gtest.h>

#include <vector>

#include "QVBaseLib/QVUtils/UIImage+Rotate.h"

using platform::media::Image;
using platform::media::ImagePtr;
using platform::media::Pixel;

namespace {

// A W x H image whose pixel (x, y) encodes its own coordinates.
ImagePtr coordinateImage(int w, int h, double scale = 2) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
            rgba[i] = static_cast<std::uint8_t>(x);
            rgba[i + 1] = static_cast<std::uint8_t>(y);
            rgba[i + 2] = 7;
            rgba[i + 3] = 255;
        }
    }
    return Image::create(w, h, std::move(rgba), scale);
}

// Where the source pixel (x, y) of a W x H image lands, per orientation code.
struct Landing {
    int code;
    int width, height;  // of the result
    int (*dx)(int x, int y, int w, int h);
    int (*dy)(int x, int y, int w, int h);
};

TEST(UIImageRotateTest, EveryOrientationMovesPixelsWhereItSays) {
    const int W = 5, H = 3;
    auto source = coordinateImage(W, H);
    const Landing landings[] = {
        {1, W, H, [](int x, int, int w, int) { return w - 1 - x; },
         [](int, int y, int, int h) { return h - 1 - y; }},
        // A quarter turn counter-clockwise: the right column becomes the top row.
        {2, H, W, [](int, int y, int, int) { return y; },
         [](int x, int, int w, int) { return w - 1 - x; }},
        // A quarter turn clockwise: the left column becomes the top row.
        {3, H, W, [](int, int y, int, int h) { return h - 1 - y; },
         [](int x, int, int, int) { return x; }},
        {4, W, H, [](int x, int, int w, int) { return w - 1 - x; },
         [](int, int y, int, int) { return y; }},
        {5, W, H, [](int x, int, int, int) { return x; },
         [](int, int y, int, int h) { return h - 1 - y; }},
        {6, H, W, [](int, int y, int, int h) { return h - 1 - y; },
         [](int x, int, int w, int) { return w - 1 - x; }},
        {7, H, W, [](int, int y, int, int) { return y; }, [](int x, int, int, int) { return x; }},
    };
    for (const Landing& l : landings) {
        SCOPED_TRACE(l.code);
        auto out = UIImageRotate::rotate(source, l.code);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->pixelWidth(), l.width);
        ASSERT_EQ(out->pixelHeight(), l.height);
        EXPECT_EQ(out->scale(), 1);
        EXPECT_EQ(out->size().width, l.width);  // points = the source's pixels, at scale 1
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                Pixel p = out->pixelAt(l.dx(x, y, W, H), l.dy(x, y, W, H));
                ASSERT_EQ(p.r, x);
                ASSERT_EQ(p.g, y);
            }
        }
    }
}

TEST(UIImageRotateTest, UpAndUnknownCodesReturnTheSameImage) {
    auto source = coordinateImage(4, 4);
    EXPECT_EQ(UIImageRotate::rotate(source, 0), source);
    EXPECT_EQ(UIImageRotate::rotate(source, 8), source);
    EXPECT_EQ(UIImageRotate::rotate(source, -1), source);
    EXPECT_EQ(UIImageRotate::fixOrientation(source), source);
}

TEST(UIImageRotateTest, FlipVerticalOfAWideImage) {
    auto source = coordinateImage(200, 100);
    auto flipped = UIImageRotate::flipVertical(source);
    EXPECT_EQ(flipped->size().width, 200);
    EXPECT_EQ(flipped->size().height, 100);
    EXPECT_EQ(flipped->pixelAt(10, 0).g, 99);  // the top row is the source's bottom row
    EXPECT_EQ(UIImageRotate::flipHorizontal(source)->pixelAt(0, 5).r, 199);
}

TEST(UIImageRotateTest, FreeAngleTurnsOnTheBoundingBox) {
    auto source = coordinateImage(40, 20, 1);
    auto quarter = UIImageRotate::imageRotatedByDegrees(source, 90);
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->pixelWidth(), 20);
    EXPECT_EQ(quarter->pixelHeight(), 40);
    // Clockwise on screen: the source's bottom-left pixel ends at the top-left.
    EXPECT_EQ(quarter->pixelAt(0, 0).r, 0);
    EXPECT_EQ(quarter->pixelAt(0, 0).g, 19);
    auto diagonal = UIImageRotate::imageRotatedByDegrees(source, 45);
    EXPECT_EQ(diagonal->pixelWidth(), 43);    // ceil(40 cos 45 + 20 sin 45)
    EXPECT_EQ(diagonal->pixelAt(0, 0).a, 0);  // corners of the canvas stay clear
}

}  // namespace
