#include "sim/Golden.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/foundation/FileUtil.h"
#include "platform/media/Image.h"
#include "platform/media/PixelDiff.h"

namespace qvsim {

namespace {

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

std::optional<std::string> matchGolden(const std::vector<std::uint8_t>& png,
                                       const std::string& goldenPath, const std::string& actualDir,
                                       bool update) {
    if (png.empty()) return "the screen could not be drawn";
    if (update) {
        if (!writeFile(goldenPath, png)) return "cannot write " + goldenPath;
        return std::nullopt;
    }
    const auto expected = readFile(goldenPath);
    if (expected.empty()) return "no golden " + goldenPath + " (QV_UPDATE_GOLDEN=1 writes it)";
    if (expected == png) return std::nullopt;
    auto golden = platform::media::Image::imageWithData(expected);
    auto actual = platform::media::Image::imageWithData(png);
    if (!golden || !actual) return "cannot read " + goldenPath;
    std::string why;
    if (golden->pixelWidth() != actual->pixelWidth() ||
        golden->pixelHeight() != actual->pixelHeight()) {
        why = "the screen is drawn " + std::to_string(actual->pixelWidth()) + "x" +
              std::to_string(actual->pixelHeight()) + ", the golden " +
              std::to_string(golden->pixelWidth()) + "x" + std::to_string(golden->pixelHeight());
    } else {
        const std::size_t off =
            platform::media::countDifferingPixels(golden->pixels(), actual->pixels(), 8);
        if (off <= golden->pixels().size() / 4 / 500) return std::nullopt;
        why = std::to_string(off) + " pixels differ from " + goldenPath;
    }
    std::string dir = actualDir;
    if (dir.empty() || !platform::FileUtil::createDirectories(dir)) {
        const char* tmp = std::getenv("TMPDIR");
        dir = tmp && *tmp ? tmp : "/tmp";
    }
    const std::string actualPath =
        platform::FileUtil::join(dir, baseName(goldenPath).insert(0, "actual-"));
    if (writeFile(actualPath, png)) why += " (the screen as drawn: " + actualPath + ")";
    return why;
}

}  // namespace qvsim
