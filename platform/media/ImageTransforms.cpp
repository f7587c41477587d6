// Pixel transforms. Filters that mix neighbouring pixels (resize, blurs) work on
// premultiplied floats so that transparent pixels don't bleed their colour.

#include <algorithm>
#include <cmath>

#include "platform/media/Image.h"

namespace platform::media {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Scales colour by alpha but leaves alpha itself in 0..255: (200, 100, 0, 128) becomes about
// (100.4, 50.2, 0, 128).
std::vector<float> toPremultiplied(const Bytes& rgba) {
    std::vector<float> out(rgba.size());
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const float a = rgba[i + 3] / 255.0f;
        out[i] = rgba[i] * a;
        out[i + 1] = rgba[i + 1] * a;
        out[i + 2] = rgba[i + 2] * a;
        out[i + 3] = rgba[i + 3];
    }
    return out;
}

// Clamping comes before the cast because filtered sums can land slightly outside 0..255 through
// float rounding.
std::uint8_t clampByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

Bytes fromPremultiplied(const std::vector<float>& pm) {
    Bytes out(pm.size());
    for (std::size_t i = 0; i < pm.size(); i += 4) {
        float a = pm[i + 3];
        std::uint8_t ab = clampByte(a);
        out[i + 3] = ab;
        // Avoids dividing by a zero alpha. Pixels whose alpha rounds to 0 come out as transparent
        // black, so their former colour is lost.
        if (ab == 0) {
            out[i] = out[i + 1] = out[i + 2] = 0;
            continue;
        }
        // pm holds c * a / 255 with a in 0..255, so c = pm * 255 / a.
        const float f = 255.0f / a;
        // Divides by the unrounded alpha, the one the colour was weighted with. With alpha 128, f
        // is about 1.99 and 100.4 goes back to 200.
        out[i] = clampByte(pm[i] * f);
        out[i + 1] = clampByte(pm[i + 1] * f);
        out[i + 2] = clampByte(pm[i + 2] * f);
    }
    return out;
}

// Maps every destination pixel to a source pixel: dst(x, y) = src(map(x, y)).
template <class Map>
ImagePtr remap(const Image& src, int dw, int dh, Map map) {
    Bytes out(static_cast<std::size_t>(dw) * dh * 4);
    const Bytes& in = src.pixels();
    const int sw = src.pixelWidth();
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            auto [sx, sy] = map(x, y);
            // There is no bounds check here, so each map must return coordinates inside the source
            // for the whole dw × dh range.
            const std::uint8_t* p = &in[(static_cast<std::size_t>(sy) * sw + sx) * 4];
            std::copy(p, p + 4, &out[(static_cast<std::size_t>(y) * dw + x) * 4]);
        }
    }
    // Passes on the scale but not the source's orientation; the pixels are taken as they now lie.
    return Image::create(dw, dh, std::move(out), src.scale());
}

// One-dimensional pass over rows (horizontal) or columns of premultiplied data, clamping
// at the edges: out[i] = sum_k weights[k] * in[i + k - half].
void convolve1D(std::vector<float>& data, int w, int h, const std::vector<float>& weights,
                bool horizontal) {
    // Expects an odd number of weights, so that one sits on the pixel itself; both blurs build 2 *
    // half + 1 of them.
    const int half = static_cast<int>(weights.size() / 2);
    const int len = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    // Holds an untouched copy of the current line. Results are written back into data, and without
    // the copy later pixels would mix in neighbours already filtered.
    std::vector<float> line(static_cast<std::size_t>(len) * 4);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> std::size_t {
            int x = horizontal ? i : l, y = horizontal ? l : i;
            return (static_cast<std::size_t>(y) * w + x) * 4;
        };
        for (int i = 0; i < len; ++i) {
            std::copy_n(&data[at(i)], 4, &line[static_cast<std::size_t>(i) * 4]);
        }
        for (int i = 0; i < len; ++i) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < static_cast<int>(weights.size()); ++k) {
                // Repeats the edge pixel beyond the border. With half = 2 and i = 0, the first
                // three weights all read pixel 0, so the edges don't fade towards transparent.
                int j = std::clamp(i + k - half, 0, len - 1);
                const float* p = &line[static_cast<std::size_t>(j) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += weights[k] * p[c];
            }
            std::copy_n(acc, 4, &data[at(i)]);
        }
    }
}

// Runs the same weights along rows and then columns, which equals the full square kernel for box
// and Gaussian weights but reads 2n pixels instead of n * n. The weights must add up to 1, or
// brightness and alpha would shift.
ImagePtr separableFilter(const Image& src, const std::vector<float>& weights) {
    auto pm = toPremultiplied(src.pixels());
    convolve1D(pm, src.pixelWidth(), src.pixelHeight(), weights, true);
    convolve1D(pm, src.pixelWidth(), src.pixelHeight(), weights, false);
    return Image::create(src.pixelWidth(), src.pixelHeight(), fromPremultiplied(pm), src.scale());
}

}  // namespace

// Bilinear: each destination pixel blends the four source pixels around its position. Sizes are in
// pixels, and a non-positive one gives null.
ImagePtr Image::resizedToPixels(int dw, int dh) const {
    if (dw <= 0 || dh <= 0) return nullptr;
    const int sw = width_, sh = height_;
    auto pm = toPremultiplied(pixels());
    std::vector<float> out(static_cast<std::size_t>(dw) * dh * 4);
    const double fx = static_cast<double>(sw) / dw, fy = static_cast<double>(sh) / dh;
    for (int y = 0; y < dh; ++y) {
        // Lines up pixel centres rather than corners. Shrinking 4 rows to 2 samples at 0.5 and
        // 2.5; enlarging 2 rows to 4 starts at -0.25, which is clamped to 0.
        double sy = std::clamp((y + 0.5) * fy - 0.5, 0.0, sh - 1.0);
        // On the last row y1 stays equal to y0, so the blend never reads past the image.
        int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, sh - 1);
        float ty = static_cast<float>(sy - y0);
        for (int x = 0; x < dw; ++x) {
            double sx = std::clamp((x + 0.5) * fx - 0.5, 0.0, sw - 1.0);
            int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, sw - 1);
            float tx = static_cast<float>(sx - x0);
            auto px = [&](int xx, int yy) {
                return &pm[(static_cast<std::size_t>(yy) * sw + xx) * 4];
            };
            // a and b are the left and right pixels of the upper row, c and d those of the lower
            // one; tx blends across, then ty blends down.
            const float *a = px(x0, y0), *b = px(x1, y0), *c = px(x0, y1), *d = px(x1, y1);
            float* o = &out[(static_cast<std::size_t>(y) * dw + x) * 4];
            for (int k = 0; k < 4; ++k) {
                float top = a[k] + (b[k] - a[k]) * tx;
                float bottom = c[k] + (d[k] - c[k]) * tx;
                o[k] = top + (bottom - top) * ty;
            }
        }
    }
    return create(dw, dh, fromPremultiplied(out), scale_);
}

ImagePtr Image::resized(PointSize size, FitMode mode) const {
    // Points become pixels through this image's scale. The minimum of 1 keeps a tiny positive size
    // from rounding to 0, which resizedToPixels() would reject.
    auto toPixels = [this](double points) {
        return std::max(1, static_cast<int>(std::lround(points * scale_)));
    };
    if (size.width <= 0 || size.height <= 0) return nullptr;
    const int tw = toPixels(size.width), th = toPixels(size.height);
    switch (mode) {
        case FitMode::ScaleToFill:
            return resizedToPixels(tw, th);
        case FitMode::AspectFit: {
            // The smaller ratio keeps the whole picture inside the box: 400 × 200 into 100 × 100
            // gives f = 0.25 and a 100 × 50 result, with no padding added.
            double f =
                std::min(static_cast<double>(tw) / width_, static_cast<double>(th) / height_);
            return resizedToPixels(std::max(1, static_cast<int>(std::lround(width_ * f))),
                                   std::max(1, static_cast<int>(std::lround(height_ * f))));
        }
        case FitMode::AspectFill: {
            // The larger ratio covers the box: 400 × 200 into 100 × 100 gives f = 0.5, so 200 ×
            // 100, then the middle 100 columns from x = 50.
            double f =
                std::max(static_cast<double>(tw) / width_, static_cast<double>(th) / height_);
            // Guards against rounding that ends a pixel short of the target, which would make the
            // crop below smaller than asked.
            int cw = std::max(tw, static_cast<int>(std::lround(width_ * f)));
            int ch = std::max(th, static_cast<int>(std::lround(height_ * f)));
            auto scaled = resizedToPixels(cw, ch);
            if (!scaled) return nullptr;
            return scaled->cropped({(cw - tw) / 2, (ch - th) / 2, tw, th});
        }
    }
    return nullptr;
}

// Cuts the rectangle to the image, so the result can be smaller than requested: {-10, 0, 50, 50}
// on a 100 × 100 image gives 40 × 50. No overlap gives null.
ImagePtr Image::cropped(PixelRect rect) const {
    int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    int x1 = std::min(rect.x + rect.width, width_), y1 = std::min(rect.y + rect.height, height_);
    if (x1 <= x0 || y1 <= y0) return nullptr;
    return remap(*this, x1 - x0, y1 - y0, [&](int x, int y) { return std::pair{x + x0, y + y0}; });
}

ImagePtr Image::rotated(int degreesClockwise) const {
    // C++ keeps the sign in %, so 360 is added to bring negative angles into 0..359: -90 becomes
    // 270 and 450 becomes 90. Anything but a quarter turn ends in null.
    int d = ((degreesClockwise % 360) + 360) % 360;
    const int w = width_, h = height_;
    switch (d) {
        case 0:
            return remap(*this, w, h, [](int x, int y) { return std::pair{x, y}; });
        case 90:  // dst is h × w; dst(x, y) = src(y, h-1-x)
            return remap(*this, h, w, [h](int x, int y) { return std::pair{y, h - 1 - x}; });
        case 180:
            return remap(*this, w, h, [w, h](int x, int y) {
                return std::pair{w - 1 - x, h - 1 - y};
            });
        case 270:  // dst(x, y) = src(w-1-y, x)
            return remap(*this, h, w, [w](int x, int y) { return std::pair{w - 1 - y, x}; });
        default:
            return nullptr;
    }
}

ImagePtr Image::flippedHorizontally() const {
    const int w = width_;
    return remap(*this, width_, height_, [w](int x, int y) { return std::pair{w - 1 - x, y}; });
}

ImagePtr Image::flippedVertically() const {
    const int h = height_;
    return remap(*this, width_, height_, [h](int x, int y) { return std::pair{x, h - 1 - y}; });
}

// Works on the pixels alone and takes the orientation from the argument, not from orientation_.
// Left, Right and their mirrored forms swap width and height.
ImagePtr Image::applyingOrientation(ImageOrientation orientation) const {
    const int w = width_, h = height_;
    switch (orientation) {
        case ImageOrientation::Up:
            return rotated(0);
        case ImageOrientation::Down:
            return rotated(180);
        case ImageOrientation::Left:
            return rotated(270);
        case ImageOrientation::Right:
            return rotated(90);
        case ImageOrientation::UpMirrored:
            return flippedHorizontally();
        case ImageOrientation::DownMirrored:
            return flippedVertically();
        case ImageOrientation::LeftMirrored:  // transpose
            return remap(*this, h, w, [](int x, int y) { return std::pair{y, x}; });
        case ImageOrientation::RightMirrored:  // transverse
            // Mirrors across the other diagonal: the top-left result pixel is the source's
            // bottom-right one, while the top-right corner stays put.
            return remap(*this, h, w, [w, h](int x, int y) {
                return std::pair{w - 1 - y, h - 1 - x};
            });
    }
    return nullptr;
}

ImagePtr Image::fixOrientation() const {
    if (orientation_ == ImageOrientation::Up) {
        // An upright image is returned as itself, without copying, so callers may get the very
        // object they called. The lock fails when no shared_ptr owns this image; then copyMeta()
        // supplies the result.
        if (auto self = std::const_pointer_cast<Image>(weak_from_this().lock())) return self;
        return copyMeta();
    }
    return applyingOrientation(orientation_);
}

ImagePtr Image::boxBlurred(int radius) const {
    if (radius <= 0) return create(width_, height_, pixels(), scale_);
    // Radius counts the neighbours on each side: 2 gives five weights of 0.2.
    const int n = 2 * radius + 1;
    return separableFilter(*this, std::vector<float>(n, 1.0f / n));
}

ImagePtr Image::gaussianBlurred(double radius) const {
    // Written as a negation so that NaN also takes this path instead of reaching the size
    // calculation.
    if (!(radius > 0)) return create(width_, height_, pixels(), scale_);
    const double sigma = radius;
    // Stops at three sigma, where a weight is down to about 1% of the centre's. A radius of 1.5
    // gives half = 5 and 11 weights.
    const int half = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> weights(2 * half + 1);
    double sum = 0;
    for (int i = -half; i <= half; ++i) {
        double v = std::exp(-(i * i) / (2 * sigma * sigma));
        weights[i + half] = static_cast<float>(v);
        sum += v;
    }
    // Cutting off the tails and sampling at whole pixels leaves an arbitrary sum, so the weights
    // are scaled to total 1.
    for (auto& wgt : weights) wgt = static_cast<float>(wgt / sum);
    return separableFilter(*this, weights);
}

// Uses the image as a stencil: its colours are dropped and only its alpha survives, multiplied by
// the tint's. Alpha 200 with color.a = 0.5 gives 100. No premultiplying is needed, as pixels don't
// mix.
ImagePtr Image::tinted(Rgba color) const {
    const Bytes& in = pixels();
    Bytes out(in.size());
    auto byte = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    const std::uint8_t r = byte(color.r), g = byte(color.g), b = byte(color.b);
    const double ca = std::clamp(color.a, 0.0, 1.0);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        out[i] = r;
        out[i + 1] = g;
        out[i + 2] = b;
        out[i + 3] = static_cast<std::uint8_t>(std::lround(in[i + 3] * ca));
    }
    return create(width_, height_, std::move(out), scale_);
}

}  // namespace platform::media
