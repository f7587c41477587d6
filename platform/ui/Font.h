#pragma once
// A font as the app names it: a family (or the system font), a point size and a weight.
// Text is measured with the same font machinery the renderer draws with.

#include <string>

namespace platform::ui {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

struct Font {
    std::string family;  // empty: the system font
    double pointSize = 17;
    FontWeight weight = FontWeight::Regular;
    bool operator==(const Font&) const = default;

    static Font systemFont(double size, FontWeight w = FontWeight::Regular) {
        return {"", size, w};
    }
    static Font boldSystemFont(double size) { return {"", size, FontWeight::Bold}; }
    // A named font ("PingFangSC-Regular", "DINAlternate-Bold", ...). Returns it even when
    // the machine lacks the face; drawing falls back to the system font.
    static Font fontWithName(const std::string& name, double size) {
        return {name, size, FontWeight::Regular};
    }

    // Typographic metrics in points.
    double lineHeight() const;
    double ascender() const;
    double descender() const;  // negative
};

}  // namespace platform::ui
