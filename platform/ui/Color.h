/*
 * Holds a colour as four doubles that the factories store unclamped, so out-of-range values last
 * until argb() packs them into bytes.
 */
#pragma once
// An sRGB colour with straight (not premultiplied) alpha, components 0..1.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::ui {

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;
    // Compares doubles exactly: gray() differs from fromRGB(0x808080), though both pack to
    // 0xFF808080.
    bool operator==(const Color&) const = default;

    static Color rgba(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    // 0xAARRGGBB
    static Color fromARGB(std::uint32_t argb) {
        // Bytes survive the round trip through argb(): 0x80 becomes 128/255, about 0.502, and
        // rounds back to 128.
        return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                ((argb >> 24) & 0xFF) / 255.0};
    }
    // 0xRRGGBB, opaque
    static Color fromRGB(std::uint32_t rgb, double alpha = 1.0) {
        // Bits of rgb above the low 24 have no effect, since alpha replaces the top byte.
        Color c = fromARGB(0xFF000000u | rgb);
        c.alpha = alpha;
        return c;
    }
    static Color white(double w = 1.0, double a = 1.0) { return {w, w, w, a}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color red_() { return {1, 0, 0, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    std::uint32_t argb() const;
    // "#AARRGGBB"
    std::string hex() const;
};

}  // namespace platform::ui
