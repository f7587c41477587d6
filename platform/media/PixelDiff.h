#pragma once
// Counting how far two renders of one screen differ, for golden pictures (tests and qv-sim).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform::media {

// Pixels (RGBA) of two same-sized pictures where any channel differs by more than tolerance.
inline std::size_t countDifferingPixels(const std::vector<std::uint8_t>& a,
                                        const std::vector<std::uint8_t>& b, int tolerance) {
    std::size_t off = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(int(a[i + c]) - int(b[i + c])) > tolerance) {
                ++off;
                break;
            }
        }
    }
    return off;
}

}  // namespace platform::media
