// Named images decode on first use, and decodeAsync() decodes off the main loop: both must
// give exactly the pixels an eager decode gives.

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "tests/platform/media/MediaTestSupport.h"

using platform::BackgroundQueues;
using platform::RunLoop;
using platform::media::Image;
using platform::media::ImagePtr;

namespace {

// The mask keeps each value within a byte: at (7, 7), 259 + 77 = 336 becomes 80. Neighbours in a
// row differ by 37 before masking, so a shifted pixel would show.
std::vector<std::uint8_t> lazyTestPng(int w, int h) {
    return media_test::makeImage(w, h, [](int x, int y) { return (x * 37 + y * 11) & 0xFF; })
        ->pngData();
}

// The encoder's buffer is copied before WebPFree releases it, so the returned vector owns its
// bytes.
std::vector<std::uint8_t> lazyTestWebP(int w, int h) {
    auto image = media_test::makeImage(w, h, [](int x, int y) { return (x * 5 + y) & 0xFF; });
    std::uint8_t* out = nullptr;
    std::size_t size = WebPEncodeLosslessRGBA(image->pixels().data(), w, h, w * 4, &out);
    std::vector<std::uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

class ImageLazyTest : public ::testing::Test {
  protected:
    // The resources root, preferred scale and name cache are shared by the whole process. The
    // cache is cleared so that no image named by an earlier test is served in place of these
    // files.
    void SetUp() override {
        dir_.write("wide@2x.png", lazyTestPng(6, 4));
        dir_.write("photo.jpg",
                   media_test::makeImage(7, 5, [](int x, int) { return x * 30; })->jpegData(0.9));
        dir_.write("leaf.webp", lazyTestWebP(5, 3));
        auto png = lazyTestPng(8, 8);
        // A PNG's closing chunk takes 12 bytes, so cutting 24 reaches into the chunk before it as
        // well.
        png.resize(png.size() - 24);  // the header survives, the pixel data does not
        dir_.write("cut.png", png);
        dir_.writeText("junk.png", "not a picture at all");
        Image::setResourcesRoot(dir_.path().string());
        Image::setPreferredScale(2);
        Image::clearNamedCache();
    }
    // Runs before dir_ is destroyed, so Image stops referring to the folder first.
    void TearDown() override {
        Image::setResourcesRoot("");
        Image::clearNamedCache();
    }

    media_test::TempDir dir_;
};

TEST_F(ImageLazyTest, NamedImagesKnowTheirSizeAtOnceAndDecodeTheFilesPixelsOnFirstUse) {
    struct Case {
        const char* name;
        const char* file;
        int width, height;
        double scale;
    };
    const Case cases[] = {
        {"wide", "wide@2x.png", 6, 4, 2},
        {"photo", "photo.jpg", 7, 5, 1},
        {"leaf.webp", "leaf.webp", 5, 3, 1},
    };
    for (const auto& c : cases) {
        auto image = Image::named(c.name);
        ASSERT_NE(image, nullptr) << c.name;
        // Must come before any use of the pixels, because the first use decodes the image for
        // good.
        EXPECT_FALSE(image->isDecoded()) << c.name;
        EXPECT_EQ(image->pixelWidth(), c.width) << c.name;
        EXPECT_EQ(image->pixelHeight(), c.height) << c.name;
        EXPECT_EQ(image->scale(), c.scale) << c.name;

        // A metadata copy shares the pixels: using it decodes the original too.
        auto stretched = image->resizableImageWithCapInsets({1, 1, 1, 1});
        // Reads the same file through the eager path, which supplies the reference pixels.
        auto eager = Image::imageWithContentsOfFile((dir_.path() / c.file).string());
        ASSERT_NE(eager, nullptr) << c.name;
        // Only the stretched copy is asked for pixels here, yet the next check finds the original
        // decoded.
        EXPECT_EQ(stretched->pixels(), eager->pixels()) << c.name;
        EXPECT_TRUE(image->isDecoded()) << c.name;
        // Compares addresses, not contents: both images must use one buffer.
        EXPECT_EQ(&image->pixels(), &stretched->pixels()) << c.name;
        EXPECT_EQ(image->pixelAt(2, 1), eager->pixelAt(2, 1)) << c.name;
    }
}

TEST_F(ImageLazyTest, ReadersRacingForTheFirstUseGetOneDecode) {
    auto image = Image::named("wide");
    ASSERT_NE(image, nullptr);
    // Sized before the threads start, so each reader writes its own slot and no lock is needed.
    // The joins make those writes visible to the checks that follow.
    std::vector<const std::vector<std::uint8_t>*> seen(4);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < seen.size(); ++i)
        readers.emplace_back([&, i] { seen[i] = &image->pixels(); });
    for (auto& t : readers) t.join();
    // Equal addresses mean that all four readers were given the same buffer.
    for (auto* pixels : seen) EXPECT_EQ(pixels, seen.front());
    auto eager = Image::imageWithContentsOfFile((dir_.path() / "wide@2x.png").string());
    EXPECT_EQ(*seen.front(), eager->pixels());
}

TEST_F(ImageLazyTest, AFileThatBreaksAfterItsHeaderShowsTransparentAndJunkIsNoImage) {
    auto cut = Image::named("cut");
    ASSERT_NE(cut, nullptr) << "the header alone promises an 8x8 picture";
    // The caller already holds an image of the promised size, so a late failure cannot become
    // null. It yields 8 * 8 * 4 = 256 zero bytes instead.
    EXPECT_EQ(cut->pixels(), std::vector<std::uint8_t>(8 * 8 * 4, 0));
    EXPECT_EQ(Image::named("junk"), nullptr);
}

// Gives the test control over both halves of an asynchronous decode: in test mode background work
// waits for drain(), and its results wait until the main loop is run.
class ImageDecodeAsyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useManualClock();
        BackgroundQueues::setTestMode(true);
        BackgroundQueues::reset();
    }
    void TearDown() override {
        BackgroundQueues::reset();
        BackgroundQueues::setTestMode(false);
        RunLoop::main().reset();
    }
};

TEST_F(ImageDecodeAsyncTest, DecodesOffTheMainLoopAndHandsBackInCallOrder) {
    const auto png = lazyTestPng(3, 2);
    const auto webp = lazyTestWebP(4, 4);
    std::vector<std::string> order;
    std::vector<ImagePtr> got;
    // Makes a callback that logs its tag and image. The tag is copied because this parameter is
    // gone by the time the callback runs; the two vectors live until the test ends.
    auto keep = [&](const char* tag) {
        return [&, tag](ImagePtr image) {
            order.push_back(tag);
            got.push_back(std::move(image));
        };
    };
    Image::decodeAsync(png, 2, keep("png"));
    // Undecodable data still gets its callback, with a null image and in its turn, so the caller
    // is not left waiting.
    Image::decodeAsync({'n', 'o', 'p', 'e'}, 1, keep("junk"));
    Image::decodeAsync(webp, 1, keep("webp"));

    EXPECT_EQ(RunLoop::main().runUntilIdle(), 0u) << "nothing decoded yet";
    EXPECT_TRUE(order.empty());
    // One job for each call, the undecodable one included.
    EXPECT_EQ(BackgroundQueues::drain(), 3u);
    EXPECT_TRUE(order.empty()) << "results come back only through the main loop";
    RunLoop::main().runUntilIdle();

    // Has to stop the test on a mismatch, since the lines below index three results.
    ASSERT_EQ(order, (std::vector<std::string>{"png", "junk", "webp"}));
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0]->scale(), 2);
    EXPECT_EQ(got[0]->pixels(), Image::imageWithData(png)->pixels());
    EXPECT_EQ(got[1], nullptr);
    ASSERT_NE(got[2], nullptr);
    EXPECT_EQ(got[2]->pixels(), Image::imageWithData(webp)->pixels());
}

}  // namespace
