/*
 * Builds colours from packed values or 0..255 components; the main colour is made on first request
 * and then handed out as copies.
 */
#include "QVBaseUI/QVCommon/QVColor.h"

#include <optional>

platform::ui::Color QVColor::colorWithValue(std::uint32_t value) {
    return platform::ui::Color::fromARGB(value);
}

platform::ui::Color QVColor::colorWithR(double r, double G, double B, double A) {
    // Only the colour components are divided; 255 becomes 1.0, while alpha passes through as
    // given.
    return platform::ui::Color::rgba(r / 255.0, G / 255.0, B / 255.0, A);
}

platform::ui::Color QVColor::mainColor() {
    static std::optional<platform::ui::Color> sharedMainColor;
    if (!sharedMainColor) sharedMainColor = colorWithValue(0xFF976A01u);
    return *sharedMainColor;
}
