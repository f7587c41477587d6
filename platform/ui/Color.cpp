/*
 * Packs four double components into one ARGB word, from which the hex text is printed.
 */
#include "platform/ui/Color.h"

#include <cmath>
#include <cstdio>

namespace platform::ui {

namespace {
std::uint32_t channel(double v) {
    if (v < 0) v = 0;
    if (v > 1) v = 1;
    // Rounds to nearest: 0.5 gives 127.5, then 128.
    return std::uint32_t(std::lround(v * 255.0));
}
}  // namespace

std::uint32_t Color::argb() const {
    return (channel(alpha) << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

std::string Color::hex() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%08X", argb());
    return buf;
}

}  // namespace platform::ui
