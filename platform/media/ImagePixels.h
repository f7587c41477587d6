#pragma once
// The pixel store behind Image (this library's own; not for callers). Metadata copies
// share one store; a deferred store keeps the encoded bytes until its first reader.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/media/Image.h"

namespace platform::media {

namespace detail {

// The pixels of one image and its metadata copies. A deferred store holds the encoded
// bytes until the first reader decodes them.
struct ImagePixels {
    explicit ImagePixels(std::vector<std::uint8_t> decoded) : rgba(std::move(decoded)) {
        ready.store(true, std::memory_order_relaxed);
    }
    ImagePixels(std::vector<std::uint8_t> encodedBytes, int w, int h)
        : encoded(std::move(encodedBytes)), width(w), height(h) {}

    const std::vector<std::uint8_t>& get() const {
        if (!ready.load(std::memory_order_acquire)) {
            std::call_once(once, [this] {
                auto image = Image::imageWithData(encoded);
                // A file that changed or breaks after its header shows as transparent.
                if (image && image->pixelWidth() == width && image->pixelHeight() == height)
                    rgba = std::move(const_cast<ImagePixels&>(*image->pixels_).rgba);
                else
                    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
                encoded = {};
                encoded.shrink_to_fit();
                ready.store(true, std::memory_order_release);
            });
        }
        return rgba;
    }

    mutable std::once_flag once;
    mutable std::atomic<bool> ready{false};
    mutable std::vector<std::uint8_t> rgba;
    mutable std::vector<std::uint8_t> encoded;
    int width = 0, height = 0;
};

}  // namespace detail

}  // namespace platform::media
