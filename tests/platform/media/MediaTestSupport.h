#pragma once
// Helpers shared by the media tests: a temporary folder and small known images.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/media/Image.h"

namespace media_test {

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-media-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        path_ = mkdtemp(buf.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& relative,
                                const std::vector<std::uint8_t>& bytes) const {
        auto full = path_ / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return full;
    }
    std::filesystem::path writeText(const std::string& relative, const std::string& text) const {
        return write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

  private:
    std::filesystem::path path_;
};

// An opaque image whose pixel (x, y) has red = f(x, y).
template <class F>
platform::media::ImagePtr makeImage(int w, int h, F redOf, double scale = 1) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(redOf(x, y)), 0, 0, 255});
        }
    }
    return platform::media::Image::create(w, h, std::move(rgba), scale);
}

}  // namespace media_test
