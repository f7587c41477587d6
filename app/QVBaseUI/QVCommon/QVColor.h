#pragma once
// The app's colours: colours from 32-bit 0xAARRGGBB values and the main colour.
//
// Main thread only (the main colour is cached without a lock on first use).

#include <cstdint>

#include "platform/ui/Color.h"

class QVColor {
  public:
    // Alpha, red, green and blue are the four bytes of 0xAARRGGBB, each divided by 255;
    // a value written as 0xRRGGBB alone is fully transparent.
    static platform::ui::Color colorWithValue(std::uint32_t value);
    // Red, green and blue in 0..255, alpha in 0..1.
    static platform::ui::Color colorWithR(double r, double G, double B, double A);
    // 0xFF976A01 (dark gold), made once.
    static platform::ui::Color mainColor();
};
