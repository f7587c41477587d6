// Draws the main frame's built-in artwork into app/Resources/: the eight tab icons
// ("main_bottombar_<tab>_<normal|selected>@2x.png", 25 points) and the two advert-strip
// pictures ("appleAd01.jpg", "appleAd02.jpg", 375 × 50 points at 2×).
//
// Build and run from the repository root after a build of the platform libraries:
//   tools/make-artwork.sh shell build/<folder>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace {
using Shape = std::function<bool(double x, double y)>;  // unit square, y down

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// 4× supersampled coverage of the shape, in the colour.
platform::media::ImagePtr drawIcon(const Shape& shape, std::uint32_t rgb, int px) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(px * px * 4), 0);
    for (int y = 0; y < px; ++y) {
        for (int x = 0; x < px; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += shape((x + (sx + 0.5) / 4) / px, (y + (sy + 0.5) / 4) / px);
            auto* p = &rgba[static_cast<std::size_t>((y * px + x) * 4)];
            p[0] = (rgb >> 16) & 0xFF;
            p[1] = (rgb >> 8) & 0xFF;
            p[2] = rgb & 0xFF;
            p[3] = static_cast<std::uint8_t>(hits * 255 / 16);
        }
    }
    return platform::media::Image::create(px, px, std::move(rgba), 2);
}

bool inCircle(double x, double y, double cx, double cy, double r) {
    return std::hypot(x - cx, y - cy) <= r;
}
bool inRing(double x, double y, double cx, double cy, double r, double w) {
    double d = std::hypot(x - cx, y - cy);
    return d <= r && d >= r - w;
}
bool inRect(double x, double y, double l, double t, double r, double b) {
    return x >= l && x <= r && y >= t && y <= b;
}

// A house: roof triangle and body, outlined (normal) or filled (selected).
Shape home(bool filled) {
    return [filled](double x, double y) {
        const double w = 0.07;
        bool roof = y >= 0.12 && y <= 0.48 && std::abs(x - 0.5) <= (y - 0.12) * 1.1 + 0.02 &&
                    (filled || std::abs(x - 0.5) >= (y - 0.12) * 1.1 - 0.1 || y > 0.44);
        bool body = inRect(x, y, 0.22, 0.45, 0.78, 0.88) &&
                    (filled || !inRect(x, y, 0.22 + w, 0.45, 0.78 - w, 0.88 - w));
        bool door = filled && inRect(x, y, 0.43, 0.64, 0.57, 0.88);
        return (roof || body) && !door;
    };
}

// A list: a sheet with three lines.
Shape planList(bool filled) {
    return [filled](double x, double y) {
        const double w = 0.07;
        bool sheet = inRect(x, y, 0.18, 0.12, 0.82, 0.88) &&
                     (filled || !inRect(x, y, 0.18 + w, 0.12 + w, 0.82 - w, 0.88 - w));
        bool line = false;
        for (double ly : {0.32, 0.5, 0.68})
            line = line || inRect(x, y, 0.32, ly - 0.035, 0.68, ly + 0.035);
        return filled ? sheet && !line : sheet || line;
    };
}

// A compass: a ring with a diamond needle.
Shape discovery(bool filled) {
    return [filled](double x, double y) {
        bool ring = filled ? inCircle(x, y, 0.5, 0.5, 0.4) : inRing(x, y, 0.5, 0.5, 0.4, 0.07);
        bool needle = std::abs(x - 0.5) * 2.2 + std::abs(y - 0.5) <= 0.26 &&
                      (x - 0.5) + (y - 0.5) * 0.2 >= -1;
        return filled ? ring && !needle : ring || needle;
    };
}

// A person: head and shoulders.
Shape account(bool filled) {
    return [filled](double x, double y) {
        bool head = filled ? inCircle(x, y, 0.5, 0.33, 0.19) : inRing(x, y, 0.5, 0.33, 0.19, 0.07);
        double d = std::hypot((x - 0.5) / 0.36, (y - 0.92) / 0.34);
        bool shoulders = y <= 0.88 && (filled ? d <= 1 : d <= 1 && d >= 0.78);
        return head || shoulders;
    };
}

platform::media::ImagePtr advert(const std::string& title, const std::string& subtitle,
                                 platform::ui::Color from, platform::ui::Color to) {
    auto view = platform::ui::View::make<platform::ui::View>(platform::ui::Rect{0, 0, 375, 50});
    auto gradient = std::make_shared<platform::ui::GradientLayer>();
    gradient->setFrame({0, 0, 375, 50});
    gradient->colors = {from, to};
    gradient->startPoint = {0, 0.5};
    gradient->endPoint = {1, 0.5};
    view->layer().addSublayer(gradient);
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
    struct Tab {
        const char* name;
        Shape (*shape)(bool);
    };
    const Tab tabs[] = {
        {"home", home}, {"planList", planList}, {"events", discovery}, {"account", account}};
    bool ok = true;
    for (const auto& tab : tabs) {
        ok &= write(dir + "main_bottombar_" + tab.name + "_normal@2x.png",
                    drawIcon(tab.shape(false), 0x999999, 50)->pngData());
        ok &= write(dir + "main_bottombar_" + tab.name + "_selected@2x.png",
                    drawIcon(tab.shape(true), 0x976A01, 50)->pngData());
    }
    auto ad1 =
        advert("新人专享 加息理财", "稳健收益 · 随存随取", platform::ui::Color::fromRGB(0xC8A556),
               platform::ui::Color::fromRGB(0x976A01));
    auto ad2 =
        advert("周末观影 精选好片", "影院指南 · 在线选座", platform::ui::Color::fromRGB(0x3A6FB0),
               platform::ui::Color::fromRGB(0x1F3F66));
    ok &= ad1 && ad2;
    if (ok) {
        ok &= write(dir + "appleAd01.jpg", ad1->jpegData(0.85));
        ok &= write(dir + "appleAd02.jpg", ad2->jpegData(0.85));
    }
    std::cout << (ok ? "artwork written" : "artwork failed") << "\n";
    return ok ? 0 : 1;
}
