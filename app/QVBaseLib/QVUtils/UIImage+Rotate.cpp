/*
 * Makes turned and mirrored bitmaps, four bytes to a pixel. Both rotate and imageRotatedByRadians
 * walk the destination and look up the source pixel for each place, so rounding leaves no holes in
 * the result. Fixed codes go through SourceMap, free angles through an inverse rotation that takes
 * the pixel under the computed point. The flips and the degree version only pass their values on.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include "QVBaseLib/QVUtils/UIImage+Rotate.h"

using platform::media::Image;
using platform::media::ImageOrientation;
using platform::media::ImagePtr;

namespace {

// Maps a destination pixel back to its source pixel for each code (W x H source).
struct SourceMap {
    int code;
    // Size of the source. For the codes that exchange the axes dx runs up to h and dy up to w.
    int w, h;
    void operator()(int dx, int dy, int& sx, int& sy) const {
        switch (code) {
            case 1:
                sx = w - 1 - dx;
                sy = h - 1 - dy;
                break;  // half a turn
            case 2:
                // With a 3 by 2 source, destination (0,0) takes source (2,0): the top right corner
                // moves to the top left.
                sx = w - 1 - dy;
                sy = dx;
                break;  // quarter turn counter-clockwise
            case 3:
                // With a 3 by 2 source, destination (0,0) takes source (0,1): the bottom left
                // corner moves to the top left.
                sx = dy;
                sy = h - 1 - dx;
                break;  // quarter turn clockwise
            case 4:
                sx = w - 1 - dx;
                sy = dy;
                break;  // mirrored left to right
            case 5:
                sx = dx;
                sy = h - 1 - dy;
                break;  // mirrored top to bottom
            case 6:
                sx = w - 1 - dy;
                sy = h - 1 - dx;
                break;  // ccw quarter turn, then mirrored
            case 7:
                sx = dy;
                sy = dx;
                break;  // transpose
            default:
                sx = dx;
                sy = dy;
                break;
        }
    }
};

}  // namespace

ImagePtr UIImageRotate::rotate(const ImagePtr& image, int orientation) {
    // A null image comes back as null by the same path.
    if (!image || orientation <= 0 || orientation > 7) return image;
    const int w = image->pixelWidth();
    const int h = image->pixelHeight();
    // Must name the same codes for which SourceMap exchanges dx and dy, or the lookups would run
    // outside the source.
    const bool swapped =
        orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    const int dw = swapped ? h : w;
    const int dh = swapped ? w : h;
    // The cast comes first, so the whole product is computed in size_t and not in int.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh * 4);
    const auto& src = image->pixels();
    SourceMap map{orientation, w, h};
    for (int dy = 0; dy < dh; ++dy) {
        for (int dx = 0; dx < dw; ++dx) {
            int sx = 0, sy = 0;
            map(dx, dy, sx, sy);
            const std::size_t s = (static_cast<std::size_t>(sy) * w + sx) * 4;
            const std::size_t d = (static_cast<std::size_t>(dy) * dw + dx) * 4;
            for (int c = 0; c < 4; ++c) out[d + c] = src[s + c];
        }
    }
    // The source's orientation flag is neither read nor handed on; only its stored pixels are
    // turned.
    return Image::create(dw, dh, std::move(out), 1);
}

ImagePtr UIImageRotate::flipVertical(const ImagePtr& image) { return rotate(image, 5); }

ImagePtr UIImageRotate::flipHorizontal(const ImagePtr& image) { return rotate(image, 4); }

ImagePtr UIImageRotate::fixOrientation(const ImagePtr& image) {
    // Null is returned as null, before the flag is read.
    if (!image || image->imageOrientation() == ImageOrientation::Up) return image;
    return image->fixOrientation();
}

ImagePtr UIImageRotate::imageRotatedByDegrees(const ImagePtr& image, double degrees) {
    return imageRotatedByRadians(image, degrees * M_PI / 180.0);
}

ImagePtr UIImageRotate::imageRotatedByRadians(const ImagePtr& image, double radians) {
    if (!image) return nullptr;
    const int w = image->pixelWidth();
    const int h = image->pixelHeight();
    const double cs = std::cos(radians), sn = std::sin(radians);
    // The turned bounding box, rounded out to whole pixels.
    const int dw = static_cast<int>(std::ceil(std::fabs(w * cs) + std::fabs(h * sn) - 1e-9));
    // The small deduction absorbs rounding noise. A quarter turn of a 2 by 4000 image gives
    // slightly more than 2 here, because the cosine is not exactly 0, and would otherwise round up
    // to 3 rows.
    const int dh = static_cast<int>(std::ceil(std::fabs(w * sn) + std::fabs(h * cs) - 1e-9));
    if (dw <= 0 || dh <= 0) return nullptr;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh * 4, 0);
    const auto& src = image->pixels();
    // Both centres are kept as halves, so odd sizes turn about the middle of a pixel.
    const double scx = w / 2.0, scy = h / 2.0, dcx = dw / 2.0, dcy = dh / 2.0;
    for (int dy = 0; dy < dh; ++dy) {
        for (int dx = 0; dx < dw; ++dx) {
            // Inverse turn of the pixel centre (y grows downwards, positive angle clockwise).
            const double x = dx + 0.5 - dcx, y = dy + 0.5 - dcy;
            // For a quarter turn of a 3 by 2 source, destination (0,0) has x -0.5 and y -1. That
            // gives 0.5 and 1.5, so source pixel (0,1), the same as code 3.
            const double sxf = x * cs + y * sn + scx;
            const double syf = -x * sn + y * cs + scy;
            // floor, not a plain cast: a cast would turn -0.4 into 0 and smear the edge outwards.
            const int sx = static_cast<int>(std::floor(sxf));
            const int sy = static_cast<int>(std::floor(syf));
            // Points outside the source keep the four zero bytes the buffer was filled with.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const std::size_t s = (static_cast<std::size_t>(sy) * w + sx) * 4;
            const std::size_t d = (static_cast<std::size_t>(dy) * dw + dx) * 4;
            for (int c = 0; c < 4; ++c) out[d + c] = src[s + c];
        }
    }
    // Keeps the source's scale, unlike rotate, which sets 1.
    return Image::create(dw, dh, std::move(out), image->scale());
}
