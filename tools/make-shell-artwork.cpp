// Draws the main frame's two advert-strip pictures into app/Resources/ ("appleAd01.jpg",
// "appleAd02.jpg", 375 × 50 points at 2×). The tab icons are drawn by the build from the
// icon font (tools/artwork/pictures.txt).
//
// Build and run from the repository root after a build of the platform libraries:
//   tools/make-artwork.sh shell build/<folder>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace {
bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Binary mode keeps line-end translation from altering the JPEG bytes on platforms that do it.
    // An existing file is replaced. If the open fails, the write does nothing and the result is
    // false.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

platform::media::ImagePtr advert(const std::string& title, const std::string& subtitle,
                                 platform::ui::Color from, platform::ui::Color to) {
    auto view = platform::ui::View::make<platform::ui::View>(platform::ui::Rect{0, 0, 375, 50});
    auto gradient = std::make_shared<platform::ui::GradientLayer>();
    // The gradient covers the whole strip, which matters because JPEG cannot store transparency.
    gradient->setFrame({0, 0, 375, 50});
    gradient->colors = {from, to};
    // Start and end are fractions of the layer's size, so this runs from the left edge to the
    // right at mid-height.
    gradient->startPoint = {0, 0.5};
    gradient->endPoint = {1, 0.5};
    view->layer().addSublayer(gradient);
    // The title spans 6 to 28 and the subtitle 28 to 44, leaving 6 points above and below the
    // pair. Text must fit in 300 points.
    auto big = platform::ui::View::make<platform::ui::Label>(platform::ui::Rect{16, 6, 300, 22});
    big->setText(title);
    big->setFont(platform::ui::Font::boldSystemFont(17));
    big->setTextColor(platform::ui::Color::white());
    view->addSubview(big);
    auto small = platform::ui::View::make<platform::ui::Label>(platform::ui::Rect{16, 28, 300, 16});
    small->setText(subtitle);
    small->setFont(platform::ui::Font::systemFont(11));
    small->setTextColor(platform::ui::Color::white(1, 0.85));
    view->addSubview(small);
    return platform::render::renderView(*view, 2);
}
}  // namespace

int main() {
    const std::string dir = "app/Resources/";
    bool ok = true;
    auto ad1 =
        advert("新人专享 加息理财", "稳健收益 · 随存随取", platform::ui::Color::fromRGB(0xC8A556),
               platform::ui::Color::fromRGB(0x976A01));
    auto ad2 =
        advert("周末观影 精选好片", "影院指南 · 在线选座", platform::ui::Color::fromRGB(0x3A6FB0),
               platform::ui::Color::fromRGB(0x1F3F66));
    // Both images are checked before either is used, so a failed render leaves the two existing
    // files untouched and no null pointer is followed.
    ok &= ad1 && ad2;
    if (ok) {
        ok &= write(dir + "appleAd01.jpg", ad1->jpegData(0.85));
        // Tried even when the first write failed; either failure makes the exit status 1.
        ok &= write(dir + "appleAd02.jpg", ad2->jpegData(0.85));
    }
    std::cout << (ok ? "artwork written" : "artwork failed") << "\n";
    return ok ? 0 : 1;
}
