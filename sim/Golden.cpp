/*
 * Holds a drawn screen against its stored picture and, when they differ, leaves the drawn one on
 * disk and says why. matchGolden turns away an undrawn image first, then either writes the golden
 * and stops, or reads it, compares the sizes and counts the pixels that differ. An empty optional
 * means success; a text is the reason for failure.
 */
#include "sim/Golden.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/foundation/FileUtil.h"
#include "platform/media/Image.h"
#include "platform/media/PixelDiff.h"

namespace qvsim {

namespace {

// A file that cannot be opened comes back as an empty vector, the same as an empty file;
// matchGolden takes both as a missing golden.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return static_cast<bool>(out);
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> matchGolden(const platform::media::ImagePtr& drawn,
                                       const std::string& goldenPath, const std::string& actualDir,
                                       bool update) {
    if (!drawn || drawn->pixelWidth() <= 0 || drawn->pixelHeight() <= 0)
        return "the screen could not be drawn";
    if (update) {
        if (!writeFile(goldenPath, drawn->pngData())) return "cannot write " + goldenPath;
        return std::nullopt;
    }
    const auto expected = readFile(goldenPath);
    if (expected.empty()) return "no golden " + goldenPath + " (QV_UPDATE_GOLDEN=1 writes it)";
    auto golden = platform::media::Image::imageWithData(expected);
    if (!golden) return "cannot read " + goldenPath;
    std::string why;
    if (golden->pixelWidth() != drawn->pixelWidth() ||
        golden->pixelHeight() != drawn->pixelHeight()) {
        why = "the screen is drawn " + std::to_string(drawn->pixelWidth()) + "x" +
              std::to_string(drawn->pixelHeight()) + ", the golden " +
              std::to_string(golden->pixelWidth()) + "x" + std::to_string(golden->pixelHeight());
    } else {
        const std::size_t off =
            platform::media::countDifferingPixels(golden->pixels(), drawn->pixels(), 8);
        // Four bytes make a pixel, so a 400x800 screen has 320,000 pixels and passes with up to
        // 640 off. The division rounds down: below 500 pixels not one may differ.
        if (off <= golden->pixels().size() / 4 / 500) return std::nullopt;
        why = std::to_string(off) + " pixels differ from " + goldenPath;
    }
    std::string dir = actualDir;
    // A folder that is not given or cannot be made must not lose the picture, so it goes to the
    // temporary folder instead.
    if (dir.empty() || !platform::FileUtil::createDirectories(dir)) {
        const char* tmp = std::getenv("TMPDIR");
        dir = tmp && *tmp ? tmp : "/tmp";
    }
    const std::string actualPath =
        platform::FileUtil::join(dir, baseName(goldenPath).insert(0, "actual-"));
    if (writeFile(actualPath, quickPngData(*drawn)))
        why += " (the screen as drawn: " + actualPath + ")";
    return why;
}

std::vector<std::uint8_t> quickPngData(const platform::media::Image& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.pixelWidth());
    png.height = static_cast<png_uint_32>(image.pixelHeight());
    png.format = PNG_FORMAT_RGBA;
    png.flags = PNG_IMAGE_FLAG_FAST;
    const auto& pixels = image.pixels();
    // The product is taken in size_t because 32-bit sides could overflow it. A buffer too short is
    // turned away here, since libpng would read past its end.
    if (png.width == 0 || png.height == 0 ||
        pixels.size() < std::size_t(png.width) * png.height * 4)
        return {};
    // Room for the worst case, so the picture is compressed once (asking for the size first
    // would compress it twice).
    std::vector<std::uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = out.size();
    // size goes in as the room in out and comes back as the bytes written, hence the resize below.
    // The row stride of 0 tells libpng that rows follow each other without gaps.
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return {};
    }
    out.resize(size);
    return out;
}

}  // namespace qvsim
