// Goldens held against the screen as drawn, and the quick screenshot encoding.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/foundation/FileUtil.h"
#include "sim/Golden.h"
#include "tests/server/ServerTestFixture.h"

namespace qvsim {
namespace {

using platform::media::Image;
using platform::media::ImagePtr;

// A 100x50 picture (5,000 pixels: ten may differ): a gray ramp with `changed` pixels of the
// first row turned red.
ImagePtr picture(int changed = 0, int width = 100) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < width; ++x) {
            // The gray wraps at 256, so x = 40 on the first row gives 280 % 256 = 24. Its three
            // channels are equal, so it can never match the red below: each replaced pixel counts
            // as exactly one difference.
            const auto v = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
            // Only the first row is painted, so `changed` has no effect beyond `width`.
            if (y == 0 && x < changed)
                rgba.insert(rgba.end(), {255, 0, 0, 255});
            else
                rgba.insert(rgba.end(), {v, v, v, 255});
        }
    return Image::create(width, 50, std::move(rgba), 1);
}

std::vector<std::uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, which then fails the comparison with
    // real PNG bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GoldenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = qvserver::fixture::makeTempDir();
        golden_ = platform::FileUtil::join(dir_, "page_class1.png");
        // Only the path is set here; the directory does not exist until a failed match writes its
        // picture there.
        actualDir_ = platform::FileUtil::join(dir_, "shots");
    }
    void TearDown() override { platform::FileUtil::removeItem(dir_); }
    std::string dir_, golden_, actualDir_;
};

TEST_F(GoldenTest, WrittenAsPngDataThenHeldAgainstTheDrawnPixels) {
    const auto drawn = picture();
    // The last argument selects writing. This has to come first, since every case below is held
    // against the file it leaves.
    ASSERT_EQ(matchGolden(drawn, golden_, actualDir_, true), std::nullopt);
    // Written as before, so goldens already committed keep their bytes.
    EXPECT_EQ(bytesOf(golden_), drawn->pngData());

    // The 10 and 11 pixel cases sit on either side of the limit: 5,000 / 500 = 10 still passes.
    struct Case {
        const char* what;
        ImagePtr drawn;
        bool matches;
        const char* says;
    } cases[] = {
        {"the same screen", picture(), true, ""},
        {"one pixel in 500 off", picture(10), true, ""},
        {"more off", picture(11), false, "11 pixels differ"},
        {"another size", picture(0, 120), false, "drawn 120x50, the golden 100x50"},
        {"nothing drawn", nullptr, false, "could not be drawn"},
    };
    for (const auto& c : cases) {
        // Cleared each time so that a picture left by an earlier mismatch cannot stand in for one
        // this case failed to write.
        platform::FileUtil::removeItem(actualDir_);
        const auto why = matchGolden(c.drawn, golden_, actualDir_, false);
        EXPECT_EQ(!why, c.matches) << c.what << ": " << why.value_or("");
        if (c.matches) continue;
        EXPECT_NE(why->find(c.says), std::string::npos) << c.what << ": " << *why;
        // What was drawn lies beside the screenshots, pixel for pixel.
        if (!c.drawn) continue;
        auto actual = Image::imageWithContentsOfFile(
            platform::FileUtil::join(actualDir_, "actual-page_class1.png"));
        ASSERT_TRUE(actual) << c.what;
        EXPECT_EQ(actual->pixels(), c.drawn->pixels()) << c.what;
    }
}

TEST_F(GoldenTest, AMissingGoldenSaysHowToWriteIt) {
    // SetUp gives each test a new directory, so no golden exists at this path yet.
    const auto why = matchGolden(picture(), golden_, actualDir_, false);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("QV_UPDATE_GOLDEN=1"), std::string::npos) << *why;
}

TEST(QuickPng, KeepsEveryPixel) {
    // Three red pixels among the grays make a swap of colour channels show up.
    const auto drawn = picture(3);
    const auto png = quickPngData(*drawn);
    auto back = Image::imageWithData(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 100);
    EXPECT_EQ(back->pixelHeight(), 50);
    // The decoded pixels are compared, not the file's bytes, so the encoding may change as long as
    // it stays lossless.
    EXPECT_EQ(back->pixels(), drawn->pixels());
}

}  // namespace
}  // namespace qvsim
