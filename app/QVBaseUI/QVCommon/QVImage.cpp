/*
 * Makes images from colours, named images, existing images and views. Solid colours are painted
 * into an RGBA buffer by handleImageWithColor, which both imageWithColor overloads and, through
 * them, mainImage rely on. Resizing and blurring are left to the image class, with arguments
 * checked or converted here first, and results that are redrawn or box blurred are set to scale 1.
 * Missing input gives nullptr, so callers must check.
 */
#include "QVBaseUI/QVCommon/QVImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/render/Renderer.h"

using platform::media::Image;

namespace {
// How much of the pixel [index, index + 1) the span [start, end) covers.
double coverage(int index, double start, double end) {
    // For the span 0.5 to 2, pixel 0 gives 0.5 and pixel 1 gives 1. For pixel 3 the difference is
    // -1, which the clamp turns into 0.
    double overlap = std::min<double>(index + 1, end) - std::max<double>(index, start);
    return std::clamp(overlap, 0.0, 1.0);
}

std::uint8_t toByte(double component) {
    // Clamps before scaling so the rounded value fits a byte: 0.5 gives 128 and 1.2 gives 255.
    return static_cast<std::uint8_t>(std::lround(std::clamp(component, 0.0, 1.0) * 255.0));
}
}  // namespace

QVImage::ImagePtr QVImage::imageWithColor(const platform::ui::Color& color) {
    return handleImageWithColor(color, platform::ui::Rect(0, 0, 1, 1));
}

QVImage::ImagePtr QVImage::imageWithColor(const platform::ui::Color& color,
                                          const platform::ui::Rect& frame) {
    return handleImageWithColor(color, frame);
}

QVImage::ImagePtr QVImage::handleImageWithColor(const platform::ui::Color& color,
                                                const platform::ui::Rect& rect) {
    double width = rect.width(), height = rect.height();
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(width > 0) || !(height > 0)) return nullptr;
    // A canvas of the rectangle's size at scale 1; the rectangle is filled at its own
    // origin, edges partly covered as a drawing context would antialias them.
    int pixelWidth = static_cast<int>(std::ceil(width));
    int pixelHeight = static_cast<int>(std::ceil(height));
    // Zero-filled, so pixels the rectangle does not touch stay fully transparent.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4, 0);
    std::uint8_t r = toByte(color.red), g = toByte(color.green), b = toByte(color.blue);
    for (int y = 0; y < pixelHeight; ++y) {
        double cy = coverage(y, rect.y(), rect.y() + height);
        if (cy <= 0) continue;
        for (int x = 0; x < pixelWidth; ++x) {
            double cx = coverage(x, rect.x(), rect.x() + width);
            if (cx <= 0) continue;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * pixelWidth + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            // Partial coverage lowers alpha and leaves red, green and blue unscaled. With an
            // opaque colour, origin 0 and width 2.5, the canvas is 3 pixels wide and the last
            // column gets alpha 128.
            p[3] = toByte(color.alpha * cx * cy);
        }
    }
    return Image::create(pixelWidth, pixelHeight, std::move(rgba), 1);
}

QVImage::ImagePtr QVImage::mainImage() {
    static ImagePtr image;
    if (!image) image = imageWithColor(QVColor::mainColor());
    return image;
}

QVImage::ImagePtr QVImage::stretchImage(const std::string& name) {
    auto image = Image::named(name);
    if (!image) return nullptr;
    auto size = image->size();
    // Insets are in the order top, left, bottom, right, so height and width alternate.
    return image->resizableImageWithCapInsets(
        {size.height / 2, size.width / 2, size.height / 2, size.width / 2});
}

QVImage::ImagePtr QVImage::stretchXImage(const std::string& name) {
    auto image = Image::named(name);
    if (!image) return nullptr;
    auto size = image->size();
    return image->resizableImageWithCapInsets({0, size.width / 2, 0, size.width / 2});
}

QVImage::ImagePtr QVImage::stretchImage(const ImagePtr& image, platform::ui::Size withSize) {
    if (!image || !(withSize.width > 0) || !(withSize.height > 0)) return nullptr;
    // The orientation is applied first so that width and height refer to the image as it is seen.
    // Fractional sizes are rounded up to whole pixels.
    auto upright = image->fixOrientation();
    auto drawn = upright->resizedToPixels(static_cast<int>(std::ceil(withSize.width)),
                                          static_cast<int>(std::ceil(withSize.height)));
    return drawn ? drawn->withScale(1) : nullptr;
}

QVImage::ImagePtr QVImage::coreBlurImage(const ImagePtr& image, double withBlurNumber) {
    if (!image) return nullptr;
    return image->gaussianBlurred(withBlurNumber);
}

int QVImage::vBlurBoxSize(double level) {
    // The level is a single-precision value, as the box size follows from it.
    float value = static_cast<float>(level);
    if (value < 0.01f || value > 2.0f) value = 0.3f;
    int boxSize = static_cast<int>(value * 100);
    // Forces an odd size so the box has a centre pixel: 30 becomes 29, and 25, already odd,
    // becomes 23. The smallest levels would fall below 1, which the return line raises to 1.
    boxSize -= (boxSize % 2 == 0) ? 1 : 2;
    return boxSize < 1 ? 1 : boxSize;
}

QVImage::ImagePtr QVImage::vBlurImage(const ImagePtr& image, double withBlurLevel) {
    if (!image) {
        std::clog << "error:为图片添加模糊效果时，未能获取原始图片" << std::endl;
        return nullptr;
    }
    int boxSize = vBlurBoxSize(withBlurLevel);
    // The box size is odd, so the division is exact: a side of 29 gives a radius of 14, and a side
    // of 1 gives radius 0.
    auto blurred = image->boxBlurred((boxSize - 1) / 2);
    if (!blurred) {
        // The convolution could not run (no pixels to read): reported, as the phone's.
        std::clog << "error from convolution " << -1L << std::endl;
        return nullptr;
    }
    return blurred->withScale(1);
}

QVImage::ImagePtr QVImage::shotView(const std::shared_ptr<platform::ui::View>& view) {
    if (!view) return nullptr;
    // A scale of 0 stands for the screen's scale.
    return platform::render::renderView(*view, 0);
}
