/*
 * Encodes small pictures in memory, decodes them through Image and compares the result with the
 * source. PNG and lossless WebP must give back the same bytes, while JPEG is held to a tolerance.
 * Orientation and animation are tested with an Exif segment and a GIF put together here, so the
 * expected values can be traced byte by byte. Damaged or undersized input must give a null image.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstring>

#include "platform/media/Image.h"
#include "tests/platform/media/MediaTestSupport.h"

using platform::media::Image;
using platform::media::ImageFormat;
using platform::media::ImageOrientation;
using platform::media::ImagePtr;
using platform::media::Pixel;

namespace {

// A 16×16 picture with varied colours and alpha, so every channel is checked.
ImagePtr colourfulImage(int w = 16, int h = 16) {
    // Four bytes per pixel, row by row. At 16×16 no channel wraps: red and green reach 240, blue
    // reaches 240, and alpha falls from 255 to 135, so no pixel is fully transparent.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rgba.insert(
                rgba.end(),
                {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16),
                 static_cast<std::uint8_t>((x + y) * 8), static_cast<std::uint8_t>(255 - x * 8)});
        }
    }
    return Image::create(w, h, std::move(rgba));
}

// Opaque noise: JPEG can't compress it away, so quality shows in the size.
ImagePtr noiseImage(int w, int h) {
    std::vector<std::uint8_t> rgba;
    // A fixed seed gives the same noise on each run, which keeps the size comparison repeatable.
    std::uint32_t state = 12345;
    for (int i = 0; i < w * h; ++i) {
        // Linear congruential step; unsigned overflow wraps modulo 2^32, as the generator needs.
        // The byte is taken from bits 16 to 23 because the lowest bits repeat after short periods.
        state = state * 1103515245u + 12345u;
        auto v = static_cast<std::uint8_t>(state >> 16);
        rgba.insert(rgba.end(),
                    {v, static_cast<std::uint8_t>(v / 2), static_cast<std::uint8_t>(255 - v), 255});
    }
    return Image::create(w, h, std::move(rgba));
}

// Output callback for giflib. UserData is the vector given to EGifOpen, and the return value must
// equal len, since giflib takes a different count as a failed write.
int gifWrite(GifFileType* gif, const GifByteType* data, int len) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + len);
    return len;
}

}  // namespace

TEST(ImageCodecs, PngRoundTripKeepsEveryPixelAndAlpha) {
    auto image = colourfulImage();
    auto png = image->pngData();
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(Image::sniffFormat(png), ImageFormat::PNG);

    auto decoded = Image::imageWithData(png, 2);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixelWidth(), 16);
    EXPECT_EQ(decoded->pixelHeight(), 16);
    EXPECT_EQ(decoded->scale(), 2);
    // Size is in points: 16 pixels at scale 2 make 8.
    EXPECT_EQ(decoded->size().width, 8);
    EXPECT_EQ(decoded->pixels(), image->pixels());
}

TEST(ImageCodecs, JpegRoundTripIsCloseAndQualityChangesSize) {
    auto image = noiseImage(64, 64);
    auto high = image->jpegData(0.95);
    auto low = image->jpegData(0.1);
    ASSERT_FALSE(high.empty());
    ASSERT_FALSE(low.empty());
    EXPECT_EQ(Image::sniffFormat(high), ImageFormat::JPEG);
    EXPECT_LT(low.size(), high.size() / 2);
    // Out-of-range qualities are clamped, not refused.
    EXPECT_FALSE(image->jpegData(-1).empty());
    EXPECT_EQ(image->jpegData(7), image->jpegData(1));

    // A smooth picture survives high quality almost unchanged.
    auto smooth = media_test::makeImage(32, 32, [](int x, int y) { return x * 4 + y * 2; });
    // The brightest source value is 31 * 4 + 31 * 2 = 186, so the gradient never wraps and has no
    // hard edge for JPEG to blur.
    auto decoded = Image::imageWithData(smooth->jpegData(1.0));
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->pixelWidth(), 32);
    ASSERT_EQ(decoded->pixelHeight(), 32);
    EXPECT_EQ(decoded->imageOrientation(), ImageOrientation::Up);
    for (int y = 0; y < 32; y += 5) {
        for (int x = 0; x < 32; x += 5) {
            Pixel p = decoded->pixelAt(x, y);
            EXPECT_NEAR(p.r, x * 4 + y * 2, 6) << x << "," << y;
            // JPEG stores no alpha, so the decoder has to fill in opaque.
            EXPECT_EQ(p.a, 255);
        }
    }
}

TEST(ImageCodecs, JpegExifOrientationBecomesTheImagesFlag) {
    auto jpeg = media_test::makeImage(4, 2, [](int x, int) { return x * 60; })->jpegData(0.9);
    // Guards the insertion below, which needs the two-byte start marker to be there.
    ASSERT_GT(jpeg.size(), 2u);
    // APP1 "Exif" with a little-endian TIFF whose first IFD holds Orientation = 6.
    std::vector<std::uint8_t> app1 = {
        0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,    'I',  'I',
        0x2A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00,                          // one entry
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // value 6
        0x00, 0x00, 0x00, 0x00};                                                 // no next IFD
    // The segment goes straight after the start-of-image marker. Its length field, 0x22 = 34,
    // counts itself but not the FF E1 marker: 2 length bytes, 6 for the Exif header and 26 of TIFF
    // data. A change to the array must keep that sum right.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());

    auto decoded = Image::imageWithData(jpeg);
    ASSERT_NE(decoded, nullptr);
    // Orientation 6 means a quarter turn clockwise for display, so the stored 4×2 pixels show as
    // 2×4.
    EXPECT_EQ(decoded->imageOrientation(), ImageOrientation::Right);
    EXPECT_EQ(decoded->size().width, 2);  // shown upright: width and height swap
    EXPECT_EQ(decoded->size().height, 4);
    auto upright = decoded->fixOrientation();
    // The pixels themselves are now turned, so the stored width is 2 and the flag returns to Up.
    EXPECT_EQ(upright->pixelWidth(), 2);
    EXPECT_EQ(upright->imageOrientation(), ImageOrientation::Up);
}

TEST(ImageCodecs, WebpLosslessDecodesExactly) {
    auto image = colourfulImage();
    std::uint8_t* out = nullptr;
    // The stride is in bytes, 64 for 16 RGBA pixels, and a result of 0 means failure. The encoder
    // may alter colour under fully transparent pixels; this picture has none, so an exact
    // comparison is fair.
    std::size_t size = WebPEncodeLosslessRGBA(image->pixels().data(), 16, 16, 16 * 4, &out);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> webp(out, out + size);
    // The buffer belongs to libwebp and needs its own release call, hence the copy into a vector
    // first.
    WebPFree(out);

    EXPECT_EQ(Image::sniffFormat(webp), ImageFormat::WebP);
    auto decoded = Image::imageWithData(webp);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixels(), image->pixels());
}

TEST(ImageCodecs, GifFramesAreComposedWithDurations) {
    // Frame 1 covers the 4×2 screen in red/green; frame 2 paints the right half blue, with
    // its transparent index keeping frame 1's pixel at (3, 1).
    std::vector<std::uint8_t> bytes;
    int error = 0;
    // The address of bytes reaches gifWrite as UserData, so the vector must outlive the writer.
    GifFileType* gif = EGifOpen(&bytes, gifWrite, &error);
    ASSERT_NE(gif, nullptr);
    // Selects GIF89a, the version that defines the graphics control extension used for delays and
    // transparency.
    EGifSetGifVersion(gif, true);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    ASSERT_EQ(EGifPutScreenDesc(gif, 4, 2, 8, 0, map), GIF_OK);
    GifFreeMapObject(map);  // the writer keeps its own copy
    // Writes one frame. The control extension must come before the image it applies to, and the
    // rows follow from top to bottom. The delay is in hundredths of a second.
    auto addFrame = [&](int left, int top, int w, int h, std::vector<GifByteType> raster,
                        int delayCs, int transparent) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = delayCs;
        gcb.TransparentColor = transparent;
        GifByteType extension[4];
        std::size_t len = EGifGCBToExtension(&gcb, extension);
        ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), extension),
                  GIF_OK);
        ASSERT_EQ(EGifPutImageDesc(gif, left, top, w, h, false, nullptr), GIF_OK);
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(EGifPutLine(gif, &raster[static_cast<std::size_t>(y) * w], w), GIF_OK);
        }
    };
    addFrame(0, 0, 4, 2, {0, 0, 1, 1, 0, 0, 1, 1}, 5, NO_TRANSPARENT_COLOR);
    // Placed at column 2, so the raster's last index, 3, lands on screen pixel (3, 1). That index
    // is the transparent one and lets the green below show through.
    addFrame(2, 0, 2, 2, {2, 2, 2, 3}, 20, 3);
    // Closing writes the trailer; bytes is a complete GIF only from here on.
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);

    EXPECT_EQ(Image::sniffFormat(bytes), ImageFormat::GIF);
    auto image = Image::imageWithData(bytes);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->frames().size(), 2u);
    EXPECT_DOUBLE_EQ(image->frames()[0].duration, 0.05);
    EXPECT_DOUBLE_EQ(image->frames()[1].duration, 0.2);
    // The total is the sum of the frame delays: 5 + 20 hundredths make 0.25 seconds.
    EXPECT_DOUBLE_EQ(image->duration(), 0.25);

    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    auto first = image->frames()[0].image;
    EXPECT_EQ(first->pixelAt(0, 0), red);
    EXPECT_EQ(first->pixelAt(3, 1), green);
    auto second = image->frames()[1].image;
    EXPECT_EQ(second->pixelAt(0, 1), red);  // outside frame 2: kept
    EXPECT_EQ(second->pixelAt(2, 0), blue);
    EXPECT_EQ(second->pixelAt(3, 1), green);  // transparent in frame 2: kept
    // The animated image shows its first frame.
    EXPECT_EQ(image->pixels(), first->pixels());
}

TEST(ImageCodecs, BadInputGivesNullptr) {
    EXPECT_EQ(Image::imageWithData({}), nullptr);
    EXPECT_EQ(Image::imageWithData({'h', 'e', 'l', 'l', 'o'}), nullptr);
    auto png = colourfulImage()->pngData();
    png.resize(png.size() / 2);  // truncated
    EXPECT_EQ(Image::imageWithData(png), nullptr);
    auto jpeg = colourfulImage()->jpegData(0.8);
    // Keeps the JPEG start marker but far too little for a picture, so recognising the format is
    // not enough to succeed.
    jpeg.resize(20);
    EXPECT_EQ(Image::imageWithData(jpeg), nullptr);
    EXPECT_EQ(Image::imageWithContentsOfFile("/nonexistent/file.png"), nullptr);
    // A 2×2 picture needs 2 * 2 * 4 = 16 bytes; one byte short is refused.
    EXPECT_EQ(Image::create(2, 2, std::vector<std::uint8_t>(15)), nullptr);
}

TEST(ImageCodecs, FileNameScaleSuffixSetsScale) {
    media_test::TempDir dir;
    auto png = colourfulImage(6, 6)->pngData();
    // The "@3x" before the extension sets scale 3, so 6 pixels make 2 points.
    auto at3 = Image::imageWithContentsOfFile(dir.write("a@3x.png", png).string());
    auto plain = Image::imageWithContentsOfFile(dir.write("a.png", png).string());
    ASSERT_NE(at3, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(at3->scale(), 3);
    EXPECT_EQ(at3->size().width, 2);
    EXPECT_EQ(plain->scale(), 1);
}
