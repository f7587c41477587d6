// Draws the login screens' built-in artwork into app/Resources/: the animated background
// ("loginBg.jpg", 1500 × 1000 pixels), the captcha placeholder ("identifyingCode@2x.png"),
// and the step-one row pictures ("login_clear", "login_warning", "login_agree_normal",
// "login_agree_selected", "login_wechat", "login_bottom", all @2x).
//
// Build and run from the repository root after a build of the platform libraries:
//   c++ -std=c++20 -I. -I<build>/generated tools/make-login-artwork.cpp \
//     <build>/platform/media/libqv_platform_media.a \
//     <build>/platform/foundation/libqv_platform_foundation.a <their system libraries>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/media/Image.h"

namespace {
// Colour (0xAARRGGBB) at a point of the unit square (y down), 0 for nothing.
using Paint = std::function<std::uint32_t(double x, double y)>;

// Replaces the file at path and reports whether the stream is still good, so a folder that can't
// be opened gives false.
bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Renders paint into a w × h pixel image, averaging four samples a pixel to smooth the edges.
// Paint sees only unit coordinates, so the same function works at any size, but a circle stays
// round only when w equals h.
platform::media::ImagePtr draw(const Paint& paint, int w, int h, double scale) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Colours are summed weighted by their alpha, so a transparent sample adds no black to
            // an edge.
            double a = 0, r = 0, g = 0, b = 0;
            for (int s = 0; s < 4; ++s) {
                const std::uint32_t c =
                    paint((x + (s % 2 + 0.5) / 2) / w, (y + (s / 2 + 0.5) / 2) / h);
                const double ca = ((c >> 24) & 0xFF) / 255.0;
                a += ca / 4;
                r += ((c >> 16) & 0xFF) * ca / 4;
                g += ((c >> 8) & 0xFF) * ca / 4;
                b += (c & 0xFF) * ca / 4;
            }
            auto* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
            // Dividing by the alpha undoes the weighting. With two opaque white samples and two
            // empty ones, a is 0.5 and r is 127.5, giving red 255 at alpha 127: half-clear white,
            // not grey. The test on a avoids dividing by zero where all four samples are empty.
            p[0] = static_cast<std::uint8_t>(a > 0 ? r / a : 0);
            p[1] = static_cast<std::uint8_t>(a > 0 ? g / a : 0);
            p[2] = static_cast<std::uint8_t>(a > 0 ? b / a : 0);
            p[3] = static_cast<std::uint8_t>(a * 255);
        }
    }
    return platform::media::Image::create(w, h, std::move(rgba), scale);
}

double dist(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

// Blends each channel, alpha included, from a at t = 0 to b at t = 1. t must stay within 0..1, or
// a channel could spill into its neighbour. Halfway from 0x0B to 0x2C is 27.5, truncated to 27.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
    auto ch = [&](int shift) {
        const double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
        return static_cast<std::uint32_t>(va + (vb - va) * t) << shift;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}
}  // namespace

int main() {
    const std::string dir = "app/Resources/";
    // Results are gathered with &=, which does not short-circuit, so one failed write does not
    // stop the later pictures but still makes the exit code 1.
    bool ok = true;
    // A night city skyline under a deep blue sky: wide, so it can pan.
    auto background = draw(
        [](double x, double y) -> std::uint32_t {
            std::uint32_t sky = mix(0xFF0B1A3A, 0xFF2C4E7E, y);
            // Forty buildings, each 37.5 pixels wide, with a roof line fixed by the column number.
            // As y runs down, 0.45 is the tallest: column 0 reaches it, while column 1 starts at
            // about 0.70.
            const double height = 0.45 + 0.25 * std::fabs(std::sin(std::floor(x * 40) * 1.7));
            if (y > height) {
                // Windows repeat every 15 pixels across and about 16.7 down, each 4.5 by 5 pixels.
                // The sine test leaves only part of them lit, and being computed from the position
                // it gives the same picture on every run.
                const bool window = std::fmod(x * 400, 4) < 1.2 && std::fmod(y * 300, 5) < 1.5 &&
                                    std::sin(x * 977 + y * 131) > 0.6;
                return window ? 0xFFE8C56A : 0xFF101826;
            }
            // Star positions come from multiples of i wrapped by fmod, so they look scattered yet
            // repeat exactly. sy stays under 0.4, above the highest roof at 0.45, so no building
            // hides a star.
            for (int i = 0; i < 60; ++i) {
                const double sx = std::fmod(i * 0.1618 * 7, 1.0),
                             sy = std::fmod(i * 0.3141 * 3, 0.4);
                // Multiplying x by 1.5 matches the 1500 × 1000 shape, which keeps the stars round,
                // with a radius of 1.5 pixels.
                if (dist(x * 1.5, y, sx * 1.5, sy) < 0.0015) return 0xFFFFFFFF;
            }
            return sky;
        },
        1500, 1000, 1);
    // JPEG stores no alpha, so every branch of the painter above returns an opaque colour.
    ok &= write(dir + "loginBg.jpg", background->jpegData(0.8));
    ok &= write(
        dir + "identifyingCode@2x.png",
        draw([](double, double) -> std::uint32_t { return 0xFFDDE3EA; }, 140, 60, 2)->pngData());
    ok &= write(dir + "login_clear@2x.png",
                draw(
                    [](double x, double y) -> std::uint32_t {
                        // Outside the disc the picture stays transparent. The radius 0.48 leaves a
                        // small margin for the smoothed edge.
                        if (dist(x, y, 0.5, 0.5) > 0.48) return 0;
                        // Two diagonal bands, cut to a square 0.44 wide around the centre so that
                        // the arms end inside the disc.
                        const bool cross =
                            (std::fabs(x - y) < 0.06 || std::fabs(x + y - 1) < 0.06) &&
                            std::fabs(x - 0.5) < 0.22 && std::fabs(y - 0.5) < 0.22;
                        return cross ? 0xFF3A4A60 : 0x99FFFFFF;
                    },
                    44, 44, 2)
                    ->pngData());
    ok &= write(dir + "login_warning@2x.png",
                draw(
                    [](double x, double y) -> std::uint32_t {
                        if (dist(x, y, 0.5, 0.5) > 0.48) return 0;
                        // An upright bar from 0.2 to 0.6 and a dot around 0.75. The dot's top is
                        // at 0.67, leaving a gap between them.
                        const bool mark = (std::fabs(x - 0.5) < 0.07 && y > 0.2 && y < 0.6) ||
                                          dist(x, y, 0.5, 0.75) < 0.08;
                        return mark ? 0xFFFFFFFF : 0xFFFF8A65;
                    },
                    28, 28, 2)
                    ->pngData());
    ok &= write(dir + "login_agree_normal@2x.png", draw(
                                                       [](double x, double y) -> std::uint32_t {
                                                           const double d = dist(x, y, 0.5, 0.5);
                                                           // A ring between radii 0.38 and 0.46, about 2.2
                                                           // pixels thick at this size, clear inside and out.
                                                           return d < 0.46 && d > 0.38 ? 0xCCFFFFFF
                                                                                       : 0;
                                                       },
                                                       28, 28, 2)
                                                       ->pngData());
    ok &= write(dir + "login_agree_selected@2x.png",
                draw(
                    [](double x, double y) -> std::uint32_t {
                        if (dist(x, y, 0.5, 0.5) > 0.46) return 0;
                        // The short stroke runs down along y = x + 0.25 and the long one up along
                        // y = 1.1 - x. They cross at (0.425, 0.675), and their x ranges overlap
                        // from 0.42 to 0.45 so the corner has no gap.
                        const bool tick =
                            (std::fabs(y - (x + 0.25)) < 0.07 && x > 0.25 && x < 0.45) ||
                            (std::fabs(y - (1.1 - x)) < 0.07 && x > 0.42 && x < 0.75);
                        return tick ? 0xFFFFFFFF : 0xFFF5A623;
                    },
                    28, 28, 2)
                    ->pngData());
    ok &= write(dir + "login_wechat@2x.png", draw(
                                                 [](double x, double y) -> std::uint32_t {
                                                     if (dist(x, y, 0.5, 0.5) > 0.48) return 0;
                                                     // Scaling y by 1.2 flattens the circles into
                                                     // ellipses and moves them up: the first is centred
                                                     // at y = 0.5 / 1.2, about 0.42, and is 0.4 wide by
                                                     // 0.33 high.
                                                     const bool bubbles =
                                                         dist(x * 1.0, y * 1.2, 0.42, 0.5) < 0.2 ||
                                                         dist(x * 1.0, y * 1.2, 0.6, 0.68) < 0.16;
                                                     return bubbles ? 0xFFFFFFFF : 0xFF2DC100;
                                                 },
                                                 100, 100, 2)
                                                 ->pngData());
    ok &= write(dir + "login_bottom@2x.png",
                draw(
                    [](double x, double y) -> std::uint32_t {
                        return std::fabs(y - 0.5) < 0.04 && std::fabs(x - 0.5) < 0.45 ? 0x66FFFFFF
                                                                                      : 0;
                    },
                    320, 40, 2)
                    ->pngData());
    return ok ? 0 : 1;
}
