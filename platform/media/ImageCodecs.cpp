// Decoding and encoding of PNG (libpng), JPEG (libturbojpeg), WebP (libwebp) and GIF
// (giflib). Library failures become nullptr / empty results; nothing throws.

#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/media/ImagePixels.h"

namespace platform::media {

namespace {

using Bytes = std::vector<std::uint8_t>;

// libpng's simplified reader works in two steps: the begin call parses the header into a zeroed
// struct carrying only the version, and the finish call decodes into a buffer the caller sized.
// Setting the format in between makes libpng convert palette, grey, 16-bit and alpha-less files to
// the straight RGBA bytes that Image::create() expects.
ImagePtr decodePNG(const Bytes& data, double scale) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return nullptr;
    image.format = PNG_FORMAT_RGBA;
    // Checked before the buffer is allocated, because these numbers come straight from the file.
    // Leaving between the two steps needs png_image_free(), since only a completed read releases
    // libpng's state by itself.
    if (image.width == 0 || image.height == 0 || image.width > 32768 || image.height > 32768) {
        png_image_free(&image);
        return nullptr;
    }
    Bytes rgba(PNG_IMAGE_SIZE(image));
    // Stride 0 means tightly packed rows, top row first. No background colour is passed because
    // alpha is kept, not composited away.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return Image::create(static_cast<int>(image.width), static_cast<int>(image.height),
                         std::move(rgba), scale);
}

// Reads the EXIF orientation tag (0x0112) of a JPEG; 1 (upright) when absent.
int jpegExifOrientation(const Bytes& d) {
    // Starts after the two-byte start-of-image marker and hops from segment to segment. A
    // segment's length counts its own two length bytes but not the marker: with i = 2 and len =
    // 16, the payload starts at 6 and the next marker is at 20.
    std::size_t i = 2;
    while (i + 4 <= d.size() && d[i] == 0xFF) {
        std::uint8_t marker = d[i + 1];
        if (marker == 0xDA || marker == 0xD9) break;  // image data starts: no more headers
        std::size_t len = (static_cast<std::size_t>(d[i + 2]) << 8) | d[i + 3];
        // A length below 2 or one reaching past the data ends the walk, and the picture counts as
        // upright.
        if (len < 2 || i + 2 + len > d.size()) break;
        const std::size_t seg = i + 4;
        const std::size_t segEnd = i + 2 + len;
        // The same marker also carries other metadata such as XMP, so the signature decides; a
        // segment without it is skipped and the walk goes on. The 14 bytes are the 6-byte
        // signature plus the 8-byte TIFF header read below.
        if (marker == 0xE1 && segEnd - seg >= 14 && std::memcmp(&d[seg], "Exif\0\0", 6) == 0) {
            const std::size_t tiff = seg + 6;
            bool little = d[tiff] == 'I' && d[tiff + 1] == 'I';
            if (!little && !(d[tiff] == 'M' && d[tiff + 1] == 'M')) return 1;
            // Both readers follow the byte order the TIFF header declares and give 0 for a read
            // that would cross the segment's end, so damaged offsets can't reach into the
            // following segments.
            auto u16 = [&](std::size_t at) -> unsigned {
                if (at + 2 > segEnd) return 0;
                return little ? d[at] | (d[at + 1] << 8) : (d[at] << 8) | d[at + 1];
            };
            auto u32 = [&](std::size_t at) -> std::size_t {
                if (at + 4 > segEnd) return 0;
                return little ? (std::size_t(d[at]) | std::size_t(d[at + 1]) << 8 |
                                 std::size_t(d[at + 2]) << 16 | std::size_t(d[at + 3]) << 24)
                              : (std::size_t(d[at]) << 24 | std::size_t(d[at + 1]) << 16 |
                                 std::size_t(d[at + 2]) << 8 | std::size_t(d[at + 3]));
            };
            // Offsets inside the Exif block count from the TIFF header, not from the start of the
            // file or segment.
            std::size_t ifd = tiff + u32(tiff + 4);
            if (ifd + 2 > segEnd) return 1;
            unsigned count = u16(ifd);
            for (unsigned e = 0; e < count; ++e) {
                // A directory is a 2-byte count followed by 12-byte entries: tag (2), type (2),
                // value count (4), value (4). The orientation is a 16-bit number at the front of
                // the value field, hence entry + 8 in either byte order.
                std::size_t entry = ifd + 2 + e * 12;
                if (entry + 12 > segEnd) break;
                if (u16(entry) == 0x0112) {
                    unsigned v = u16(entry + 8);
                    return (v >= 1 && v <= 8) ? static_cast<int>(v) : 1;
                }
            }
            return 1;
        }
        i = segEnd;
    }
    return 1;
}

// The EXIF numbers and the enum's codes run in different orders, so a cast would be wrong: EXIF 6
// is Right (code 3) and EXIF 8 is Left (code 2). Anything unlisted, including 1, is Up.
ImageOrientation fromExif(int exif) {
    switch (exif) {
        case 2:
            return ImageOrientation::UpMirrored;
        case 3:
            return ImageOrientation::Down;
        case 4:
            return ImageOrientation::DownMirrored;
        case 5:
            return ImageOrientation::LeftMirrored;
        case 6:
            return ImageOrientation::Right;
        case 7:
            return ImageOrientation::RightMirrored;
        case 8:
            return ImageOrientation::Left;
        default:
            return ImageOrientation::Up;
    }
}

ImagePtr decodeJPEG(const Bytes& data, double scale) {
    tjhandle handle = tjInitDecompress();
    if (!handle) return nullptr;
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    ImagePtr result;
    if (tjDecompressHeader3(handle, data.data(), static_cast<unsigned long>(data.size()), &w, &h,
                            &subsamp, &colorspace) == 0 &&
        w > 0 && h > 0 && w <= 32768 && h <= 32768) {
        // The cast comes first so that the product is computed as size_t; at the largest accepted
        // sides an int would overflow.
        Bytes rgba(static_cast<std::size_t>(w) * h * 4);
        if (tjDecompress2(handle, data.data(), static_cast<unsigned long>(data.size()), rgba.data(),
                          w, 0, h, TJPF_RGBA, 0) == 0) {
            result = Image::create(w, h, std::move(rgba), scale);
        }
    }
    tjDestroy(handle);
    // The pixels stay as the file stores them, and the EXIF turn becomes only the orientation
    // flag. lazyImageWithData() sets the flag the same way, so both routes describe a JPEG alike.
    if (result) {
        ImageOrientation o = fromExif(jpegExifOrientation(data));
        if (o != ImageOrientation::Up) result = result->withOrientation(o);
    }
    return result;
}

// libwebp allocates the output itself, so the pixels are copied into a vector and the original
// goes back through WebPFree(). There is no size check here because the format itself limits each
// side to 16383 pixels.
ImagePtr decodeWebP(const Bytes& data, double scale) {
    int w = 0, h = 0;
    std::uint8_t* out = WebPDecodeRGBA(data.data(), data.size(), &w, &h);
    if (!out) return nullptr;
    Bytes rgba(out, out + static_cast<std::size_t>(w) * h * 4);
    WebPFree(out);
    return Image::create(w, h, std::move(rgba), scale);
}

// Read cursor over the caller's bytes, which it doesn't own; both must outlive the giflib handle
// that points at them.
struct GifReader {
    const Bytes* data;
    std::size_t pos = 0;
};

// giflib's input callback. It hands over at most what is left, so at the end of the data it
// returns a short count or 0, which giflib treats as a read failure.
int gifRead(GifFileType* gif, GifByteType* buf, int len) {
    auto* reader = static_cast<GifReader*>(gif->UserData);
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(len, 0)),
                                          reader->data->size() - reader->pos);
    std::memcpy(buf, reader->data->data() + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

// Composes each frame onto the logical screen, honouring transparency and disposal, so
// every frame is a full picture.
ImagePtr decodeGIF(const Bytes& data, double scale) {
    GifReader reader{&data};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, gifRead, &error);
    if (!gif) return nullptr;
    // Closes the handle on every return below. The saved frames and colour maps belong to the
    // handle, so they stay valid until the function ends.
    struct Closer {
        GifFileType* g;
        ~Closer() {
            int e = 0;
            DGifCloseFile(g, &e);
        }
    } closer{gif};
    // Slurping reads the whole file before any frame is composed, so an error reported anywhere in
    // it rejects the entire GIF.
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount <= 0) return nullptr;
    const int W = gif->SWidth, H = gif->SHeight;
    if (W <= 0 || H <= 0 || W > 16384 || H > 16384) return nullptr;

    // The canvas starts fully transparent and carries over from frame to frame, since a GIF frame
    // may cover just the part that changed.
    Bytes canvas(static_cast<std::size_t>(W) * H * 4, 0);
    std::vector<Image::Frame> frames;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        const GifImageDesc& desc = frame.ImageDesc;
        // These defaults hold for a frame without a graphics control block, for which the call
        // below leaves gcb alone. A plain zero would make palette index 0 transparent.
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        // The copy must be taken before this frame is drawn, as it is what the canvas returns to
        // afterwards.
        Bytes before;
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) before = canvas;
        if (map && frame.RasterBits) {
            for (int y = 0; y < desc.Height; ++y) {
                int cy = desc.Top + y;
                if (cy < 0 || cy >= H) continue;
                for (int x = 0; x < desc.Width; ++x) {
                    int cx = desc.Left + x;
                    if (cx < 0 || cx >= W) continue;
                    int index = frame.RasterBits[static_cast<std::size_t>(y) * desc.Width + x];
                    // A transparent pixel leaves what earlier frames drew. An index beyond the
                    // palette is treated the same way instead of reading past the colour table.
                    if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[index];
                    std::uint8_t* p = &canvas[(static_cast<std::size_t>(cy) * W + cx) * 4];
                    p[0] = c.Red;
                    p[1] = c.Green;
                    p[2] = c.Blue;
                    p[3] = 255;
                }
            }
        }
        // Browsers and the phone show near-zero delays as 0.1 s.
        double delay = gcb.DelayTime * 0.01;
        // Delays are in hundredths of a second: 0 and 1 become 0.1 s, while 2 stays 0.02 s. The
        // limit sits slightly above 0.01 so that rounding can't let a delay of 1 through.
        if (delay < 0.011) delay = 0.1;
        frames.push_back({Image::create(W, H, canvas, scale), delay});

        // Disposal prepares the canvas for the next frame, so it has to follow the snapshot above.
        // Background disposal clears the frame's rectangle, clipped to the screen, to transparent
        // and not to the GIF's background colour.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = std::max(0, desc.Top); y < std::min(H, desc.Top + desc.Height); ++y) {
                for (int x = std::max(0, desc.Left); x < std::min(W, desc.Left + desc.Width); ++x) {
                    std::memset(&canvas[(static_cast<std::size_t>(y) * W + x) * 4], 0, 4);
                }
            }
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = std::move(before);
        }
    }
    if (frames.size() == 1) return frames.front().image;
    return Image::animatedImage(std::move(frames));
}

// "name@2x.png" → 2; 1 when the file name carries no scale.
double scaleFromPath(const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    if (stem.size() >= 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
        char digit = stem[stem.size() - 2];
        if (digit == '2') return 2;
        if (digit == '3') return 3;
    }
    return 1;
}

}  // namespace

// Each length test guards the comparison after it, so empty or short data gives Unknown. RIFF also
// wraps other kinds of media, which is why the tag at byte 8 is checked too.
ImageFormat Image::sniffFormat(const std::vector<std::uint8_t>& d) {
    if (d.size() >= 8 && std::memcmp(d.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageFormat::PNG;
    if (d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::JPEG;
    if (d.size() >= 6 &&
        (std::memcmp(d.data(), "GIF87a", 6) == 0 || std::memcmp(d.data(), "GIF89a", 6) == 0)) {
        return ImageFormat::GIF;
    }
    if (d.size() >= 12 && std::memcmp(d.data(), "RIFF", 4) == 0 &&
        std::memcmp(d.data() + 8, "WEBP", 4) == 0) {
        return ImageFormat::WebP;
    }
    return ImageFormat::Unknown;
}

// The bytes alone choose the decoder, so a PNG stored under a ".jpg" name still decodes.
ImagePtr Image::imageWithData(const std::vector<std::uint8_t>& data, double scale) {
    switch (sniffFormat(data)) {
        case ImageFormat::PNG:
            return decodePNG(data, scale);
        case ImageFormat::JPEG:
            return decodeJPEG(data, scale);
        case ImageFormat::WebP:
            return decodeWebP(data, scale);
        case ImageFormat::GIF:
            return decodeGIF(data, scale);
        case ImageFormat::Unknown:
            break;
    }
    return nullptr;
}

// Header-only counterpart of imageWithData(). Damage after the header goes unnoticed here: the
// caller gets an image with a valid size, and the fault can only show when the pixels are decoded.
ImagePtr Image::lazyImageWithData(std::vector<std::uint8_t> data, double scale) {
    int w = 0, h = 0;
    ImageOrientation orientation = ImageOrientation::Up;
    switch (sniffFormat(data)) {
        case ImageFormat::PNG: {
            png_image image;
            std::memset(&image, 0, sizeof image);
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return nullptr;
            w = static_cast<int>(image.width);
            h = static_cast<int>(image.height);
            // The pixels are never read on this path, so libpng's state has to be released by
            // hand.
            png_image_free(&image);
            break;
        }
        case ImageFormat::JPEG: {
            tjhandle handle = tjInitDecompress();
            if (!handle) return nullptr;
            int subsamp = 0, colorspace = 0;
            const bool ok =
                tjDecompressHeader3(handle, data.data(), static_cast<unsigned long>(data.size()),
                                    &w, &h, &subsamp, &colorspace) == 0;
            tjDestroy(handle);
            if (!ok) return nullptr;
            orientation = fromExif(jpegExifOrientation(data));
            break;
        }
        case ImageFormat::WebP:
            if (!WebPGetInfo(data.data(), data.size(), &w, &h)) return nullptr;
            break;
        case ImageFormat::GIF:
        case ImageFormat::Unknown:
            // Frames are known only by decoding them all.
            return imageWithData(data, scale);
    }
    // The same limit as in decodePNG() and decodeJPEG(), so a size they would refuse is turned
    // down now and not at first use.
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768) return nullptr;
    auto image = std::make_shared<Image>(w, h, std::vector<std::uint8_t>{}, scale);
    // The encoded bytes move into the pixel holder, so everything that reads the header must come
    // before this line. The holder replaces the one made from the empty buffer while no one else
    // can see the image yet.
    image->pixels_ = std::make_shared<detail::ImagePixels>(std::move(data), w, h);
    image->orientation_ = orientation;
    return image;
}

void Image::decodeAsync(std::vector<std::uint8_t> data, double scale,
                        std::function<void(ImagePtr)> done) {
    // One serial queue: decodes finish in the order they were asked for, and so do the
    // posts that hand them back.
    static const auto queue = DispatchQueue::createSerial("image decode");
    // The lambda is mutable so that the callback can be moved on into the main-loop post. The job
    // owns the bytes, so the caller need not keep them.
    queue->async([data = std::move(data), scale, done = std::move(done)]() mutable {
        auto image = imageWithData(data, scale);
        RunLoop::main().post([image = std::move(image), done = std::move(done)] {
            if (done) done(image);
        });
    });
}

ImagePtr Image::imageWithContentsOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // Binary mode and the stream-buffer iterators take every byte as it is; formatted reading
    // would skip whitespace bytes.
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return imageWithData(data, scaleFromPath(path));
}

// Writes the stored pixels, decoding them first if need be. The orientation flag and scale are not
// written, so a caller that needs upright output applies fixOrientation() first.
std::vector<std::uint8_t> Image::pngData() const {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, this call only works out the encoded size; the second call writes into
    // memory of that size and reports the bytes used.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels().data(), 0, nullptr)) {
        return {};
    }
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels().data(), 0, nullptr)) {
        return {};
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> Image::jpegData(double quality) const {
    if (width_ <= 0 || height_ <= 0) return {};
    int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    // TurboJPEG accepts 1 to 100, so quality 0 becomes 1, while 0.8 gives 80.
    q = std::clamp(q, 1, 100);
    tjhandle handle = tjInitCompress();
    if (!handle) return {};
    // A null buffer makes TurboJPEG allocate one and grow it as needed. It must be released with
    // tjFree(), whether or not compression succeeded, so the result is copied out first.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    Bytes out;
    if (tjCompress2(handle, pixels().data(), width_, 0, height_, TJPF_RGBA, &buf, &size, TJSAMP_420,
                    q, 0) == 0) {
        out.assign(buf, buf + size);
    }
    tjFree(buf);
    tjDestroy(handle);
    return out;
}

}  // namespace platform::media
