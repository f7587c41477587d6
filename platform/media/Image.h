#pragma once
// An immutable bitmap in the style of the phone's image object.
//
// Guarantees:
//  - Pixels are RGBA8, straight (NOT premultiplied) alpha, row-major, top row first,
//    stride = pixelWidth * 4. cairoARGB32() converts to Cairo's premultiplied native-endian
//    ARGB32 for the renderer; fromCairoARGB32() converts back (snapshots).
//  - Size in points = pixels / scale. The orientation flag (imageOrientation) is metadata:
//    pixels() are the stored bits, size() is the upright size (Left/Right flags swap width
//    and height, as on the phone), and fixOrientation() bakes the flag into upright pixels.
//    Draw code that wants upright bits calls fixOrientation() (free when already Up).
//  - An Image never changes after it is made; every transform returns a new Image. So an
//    Image may be read from any thread (blurs run on background queues). The named-image
//    cache and its settings are guarded by a mutex.
//  - Named images read only their file's header when asked for: size, scale and orientation
//    are known at once, the pixels are decoded on first use (or earlier, on a background
//    queue). Whoever reads pixels first decodes; others wait for that one decode. Copies
//    that only change metadata share their pixels.
//  - decodeAsync() decodes off the main loop and hands the images back on the main loop in
//    the order it was called.
//  - Factories return nullptr on failure (missing file, bad data); nothing throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

class Image;
using ImagePtr = std::shared_ptr<Image>;

namespace detail {
struct ImagePixels;
}

// A colour with components in 0..1 (straight alpha).
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Rgba&) const = default;
};

// One stored pixel, straight alpha.
struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

struct PointSize {
    double width = 0, height = 0;
    bool operator==(const PointSize&) const = default;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Cap insets of a resizable image, in points.
struct CapInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const CapInsets&) const = default;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

// The phone's image orientations, with their numeric codes 0..7. Each says what is done
// to the stored bits to show them upright (the EXIF orientations 1, 3, 8, 6, 2, 4, 5, 7).
enum class ImageOrientation : int {
    Up = 0,             // as stored
    Down = 1,           // turned 180°
    Left = 2,           // turned 90° counter-clockwise
    Right = 3,          // turned 90° clockwise
    UpMirrored = 4,     // mirrored left to right
    DownMirrored = 5,   // mirrored top to bottom
    LeftMirrored = 6,   // mirrored left to right, then turned 90° counter-clockwise (transpose)
    RightMirrored = 7,  // mirrored left to right, then turned 90° clockwise
};

enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };
enum class ResizingMode { Tile, Stretch };
// How resized() fits the image into the requested size.
//  ScaleToFill: exactly the size, aspect ratio ignored.
//  AspectFit: the largest size with the image's aspect ratio inside the requested size
//             (the result may be smaller than asked in one direction; no padding).
//  AspectFill: exactly the size; scaled to cover it and cropped around the centre.
enum class FitMode { ScaleToFill, AspectFit, AspectFill };

enum class ImageFormat { Unknown, PNG, JPEG, WebP, GIF };

class Image : public std::enable_shared_from_this<Image> {
  public:
    struct Frame {
        ImagePtr image;
        double duration = 0;  // seconds
    };

    // --- Making images -------------------------------------------------------------------
    // rgba must hold pixelWidth * pixelHeight * 4 bytes (straight alpha); nullptr otherwise.
    static ImagePtr create(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba,
                           double scale = 1);
    // A fully transparent image.
    static ImagePtr blank(int pixelWidth, int pixelHeight, double scale = 1);
    // An image of `size` points filled with the colour (the app makes 1×1 colour images).
    static ImagePtr imageWithColor(Rgba color, PointSize size = {1, 1}, double scale = 1);
    // Decodes PNG, JPEG, WebP or GIF (sniffed from the bytes). A GIF with more than one
    // frame becomes an animated image.
    static ImagePtr imageWithData(const std::vector<std::uint8_t>& data, double scale = 1);
    // Reads only the header now (size, orientation; nullptr when it is no picture) and
    // decodes the pixels on first use. A GIF is decoded at once (its frames are needed).
    static ImagePtr lazyImageWithData(std::vector<std::uint8_t> data, double scale = 1);
    // Reads and decodes a file. "name@2x.ext"/"name@3x.ext" in the file name set the scale.
    static ImagePtr imageWithContentsOfFile(const std::string& path);
    // An animated image: its own pixels are the first frame's.
    static ImagePtr animatedImage(std::vector<Frame> frames);
    // Equal frame durations summing to `duration`.
    static ImagePtr animatedImageWithImages(const std::vector<ImagePtr>& images, double duration);
    // Cairo ARGB32 (premultiplied, native-endian 32-bit words) to an Image.
    static ImagePtr fromCairoARGB32(const std::uint8_t* data, int pixelWidth, int pixelHeight,
                                    int stride, double scale = 1);
    // The same, converting in place a buffer of stride pixelWidth * 4 that becomes the
    // image's own: a big snapshot needs no second buffer (fresh memory is slow to touch).
    static ImagePtr fromCairoARGB32(std::vector<std::uint8_t> argb, int pixelWidth, int pixelHeight,
                                    double scale = 1);
    static ImageFormat sniffFormat(const std::vector<std::uint8_t>& data);
    // imageWithData() on a serial background queue; `done` gets the image (nullptr when the
    // bytes are no picture) on the main loop, calls completing in the order they were made.
    // Whoever waits for it checks on arrival that the picture is still wanted.
    static void decodeAsync(std::vector<std::uint8_t> data, double scale,
                            std::function<void(ImagePtr)> done);

    // --- Named images from the app bundle's resources folder -----------------------------
    // Looks up "name@<s>x.png" for the preferred scale, then the other scales, then
    // "name.png"; a name may carry a folder part ("x.bundle/y") and an extension (".png",
    // ".jpg", ".jpeg", ".webp", ".gif"; ".png" and ".jpg" are tried when none is given).
    // Cached by name; nullptr when missing (missing names are not cached).
    static ImagePtr named(const std::string& name);
    // The folder named() reads: this override when set (non-empty), otherwise the
    // sandbox's resources folder (platform::Sandbox::resourcesPath()).
    static void setResourcesRoot(const std::string& path);
    static std::string resourcesRoot();
    // The main screen's scale (1, 2 or 3), which named() prefers. Default 2.
    static void setPreferredScale(int scale);
    static int preferredScale();
    static void clearNamedCache();
    // Reads ahead, on a thread of its own, the listing of the resources folder and the
    // named images the previous start used (kept in the record file at recordPath); from
    // then on the names this process asks for are written there (the first 128). named()
    // never waits for the thread: a name it asks for before the thread has it is read on
    // the spot, its few files tried one by one while the thread lists the folder. Call
    // once, early (the app's main); a call while an earlier read-ahead runs (a relaunch)
    // ends that one at its next name and does not wait for it.
    static void prepareNamedImages(const std::string& recordPath);
    // Waits until that read-ahead is done (the process's end waits the same way).
    static void finishNamedReadAhead();

    // --- Properties ----------------------------------------------------------------------
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    // Upright size in points.
    PointSize size() const;
    // Decodes a named image's pixels on first use.
    const std::vector<std::uint8_t>& pixels() const;
    // Whether the pixels are in memory (false only for a named image not used yet).
    bool isDecoded() const;
    // (0, 0) is the top-left stored pixel; out of range gives a transparent pixel.
    Pixel pixelAt(int x, int y) const;

    ImageOrientation imageOrientation() const { return orientation_; }
    CapInsets capInsets() const { return capInsets_; }
    ResizingMode resizingMode() const { return resizingMode_; }
    bool isResizable() const { return !capInsets_.isZero(); }
    RenderingMode renderingMode() const { return renderingMode_; }

    // Animation frames; empty for a still image.
    const std::vector<Frame>& frames() const { return frames_; }
    std::vector<ImagePtr> images() const;
    // Total of the frame durations (0 for a still image).
    double duration() const;

    // --- Copies with other metadata (same pixels) ----------------------------------------
    ImagePtr withScale(double scale) const;
    ImagePtr withOrientation(ImageOrientation orientation) const;
    ImagePtr resizableImageWithCapInsets(CapInsets insets,
                                         ResizingMode mode = ResizingMode::Tile) const;
    // The older form: left/top caps, right/bottom caps one point less than the remainder.
    ImagePtr stretchableImage(double leftCapWidth, double topCapHeight) const;
    ImagePtr imageWithRenderingMode(RenderingMode mode) const;

    // --- Encoding ------------------------------------------------------------------------
    // Empty on failure. JPEG quality is 0..1 (clamped); JPEG has no alpha, so the straight
    // colour is written and alpha dropped, as the phone's JPEG writer does.
    std::vector<std::uint8_t> pngData() const;
    std::vector<std::uint8_t> jpegData(double quality) const;

    // --- Pixel transforms (new image, same scale; metadata reset unless noted) -----------
    // Bilinear resize to `size` points at this image's scale.
    ImagePtr resized(PointSize size, FitMode mode = FitMode::ScaleToFill) const;
    ImagePtr resizedToPixels(int pixelWidth, int pixelHeight) const;
    // The rectangle is in stored pixels; clipped to the image; nullptr when nothing is left.
    ImagePtr cropped(PixelRect rect) const;
    // Turns clockwise by 90, 180 or 270 degrees (negative and >= 360 are reduced); other
    // angles give nullptr.
    ImagePtr rotated(int degreesClockwise) const;
    // Upright bits of the image as if it carried `orientation` (what the phone shows).
    ImagePtr applyingOrientation(ImageOrientation orientation) const;
    // Upright copy for this image's own orientation flag; the image itself when Up.
    ImagePtr fixOrientation() const;
    ImagePtr flippedHorizontally() const;
    ImagePtr flippedVertically() const;
    // One pass of a (2·radius+1)² box convolution, edge pixels repeated outside the image;
    // averaged in premultiplied space so transparent pixels don't bleed colour. Radius 0
    // gives a copy.
    ImagePtr boxBlurred(int radius) const;
    // Gaussian blur with standard deviation `radius` pixels (what image-filter frameworks
    // call the blur radius); edges clamp, so the result keeps the image's size.
    ImagePtr gaussianBlurred(double radius) const;
    // Template tint: every pixel takes the colour, keeping its own alpha times color.a.
    ImagePtr tinted(Rgba color) const;

    // --- Renderer helpers ----------------------------------------------------------------
    // Premultiplied native-endian ARGB32 words (Cairo's CAIRO_FORMAT_ARGB32), stride
    // pixelWidth * 4. Writes into dst with the given stride when dst is given.
    std::vector<std::uint8_t> cairoARGB32() const;
    void writeCairoARGB32(std::uint8_t* dst, int stride) const;

    // Use the factories; public only so make_shared can reach it.
    Image(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba, double scale);

  private:
    friend struct detail::ImagePixels;
    ImagePtr copyMeta() const;

    int width_ = 0;
    int height_ = 0;
    double scale_ = 1;
    // Shared by the metadata copies of one image.
    std::shared_ptr<const detail::ImagePixels> pixels_;
    ImageOrientation orientation_ = ImageOrientation::Up;
    CapInsets capInsets_;
    ResizingMode resizingMode_ = ResizingMode::Tile;
    RenderingMode renderingMode_ = RenderingMode::Automatic;
    std::vector<Frame> frames_;
};

}  // namespace platform::media
