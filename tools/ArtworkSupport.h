/*
 * Builds vector shape layers for a picture and saves a finished image: writePNG encodes it and
 * passes the bytes to writeBytes, and success comes back as a bool for the caller to collect.
 */
#pragma once
// What the artwork programs share: writing a file and a filled (optionally stroked) shape.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/ui/Layer.h"

namespace artwork {

inline bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Returning before the file is opened keeps an existing picture from being truncated when
    // there are no bytes to write.
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline bool writePNG(const std::string& path, const platform::media::ImagePtr& image) {
    // A null image yields false here and never reaches pngData.
    return image && writeBytes(path, image->pngData());
}

inline std::shared_ptr<platform::ui::ShapeLayer> shape(
    platform::ui::BezierPath path, platform::ui::Color fill,
    platform::ui::Color stroke = platform::ui::Color::clear(), double line = 0) {
    auto layer = std::make_shared<platform::ui::ShapeLayer>();
    layer->path = std::move(path);
    layer->fillColor = fill;
    layer->strokeColor = stroke;
    layer->lineWidth = line;
    layer->lineCap = "round";
    layer->lineJoin = "round";
    return layer;
}

}  // namespace artwork
