#include "platform/media/Image.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/ImagePixels.h"
#include "platform/media/MissingImages.h"

namespace platform::media {

namespace {

std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

bool isQuarterTurn(ImageOrientation o) {
    switch (o) {
        case ImageOrientation::Left:
        case ImageOrientation::Right:
        case ImageOrientation::LeftMirrored:
        case ImageOrientation::RightMirrored:
            return true;
        default:
            return false;
    }
}

// The regular files of one resources folder, as of the folder's modification time.
struct FolderListing {
    std::filesystem::file_time_type modified;
    std::unordered_set<std::string> files;
};

// File times tick coarsely (a few ms): a folder changed within this long of its listing
// could change again with the same time, so such a listing is not kept.
constexpr std::chrono::seconds kListingSettleTime{2};

struct NamedState {
    std::mutex mutex;
    std::string root;
    int preferredScale = 2;
    std::unordered_map<std::string, ImagePtr> cache;
    std::unordered_map<std::string, std::shared_ptr<const FolderListing>> folders;
    // Listings being read now, by folder: a second reader waits for the first.
    std::unordered_map<std::string, std::shared_future<std::shared_ptr<const FolderListing>>>
        listing;
    // The names asked for in this process, written to the record for the next start.
    std::string recordPath;
    std::vector<std::string> recordedNames;
    std::unordered_set<std::string> recorded;
    // The read-ahead of prepareNamedImages(); waited for at exit. A newer one ends the
    // older early (its generation moves on) and waits for it on its own thread.
    std::future<void> readAhead;
    unsigned readAheadGeneration = 0;
    // Set while the read-ahead lists the resources folder.
    std::atomic<bool> listingAhead{false};
    // Names asked for that the resources lack, in order, each once until taken.
    std::vector<std::string> missing;
    std::unordered_set<std::string> missingSeen;
};

constexpr std::size_t kNamedRecordLimit = 128;

NamedState& namedState() {
    static NamedState state;
    return state;
}

// Names reach only into the resources folder: no absolute paths, no "..".
bool isSafeResourceName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    std::filesystem::path p(name);
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

std::shared_ptr<const FolderListing> readFolderListing(const std::filesystem::path& folder,
                                                       std::filesystem::file_time_type modified) {
    auto listing = std::make_shared<FolderListing>();
    listing->modified = modified;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) listing->files.insert(it->path().filename().string());
    }
    if (ec) return nullptr;
    return listing;
}

// A name is tried under up to six file names: one listing of its folder answers them all
// instead of a file-system lookup each. The listing is read again when the folder changes
// (a file added or removed changes its modification time); none when it cannot be read.
// A listing another thread is reading (the read-ahead's, at start) is waited for, not read
// twice.
std::shared_ptr<const FolderListing> folderListing(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(folder, ec);
    if (ec) return nullptr;
    auto& state = namedState();
    const std::string key = folder.string();
    std::promise<std::shared_ptr<const FolderListing>> reading;
    {
        std::unique_lock lock(state.mutex);
        if (auto it = state.folders.find(key);
            it != state.folders.end() && it->second->modified == modified)
            return it->second;
        if (auto it = state.listing.find(key); it != state.listing.end()) {
            auto pending = it->second;
            lock.unlock();
            auto listing = pending.get();
            if (listing && listing->modified == modified) return listing;
            return readFolderListing(folder, modified);
        }
        state.listing.emplace(key, reading.get_future().share());
    }
    auto listing = readFolderListing(folder, modified);
    {
        std::lock_guard lock(state.mutex);
        state.listing.erase(key);
        if (listing &&
            std::filesystem::file_time_type::clock::now() - modified > kListingSettleTime)
            state.folders[key] = listing;
        else
            state.folders.erase(key);
    }
    reading.set_value(listing);
    return listing;
}

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const auto size = in.tellg();
    if (size <= 0) return {};
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))
        return {};
    return data;
}

ImagePtr loadNamed(const std::string& root, int preferred, const std::string& name) {
    if (root.empty() || !isSafeResourceName(name)) return nullptr;
    std::string folder;
    std::string leaf = name;
    if (auto slash = name.rfind('/'); slash != std::string::npos) {
        folder = name.substr(0, slash + 1);
        leaf = name.substr(slash + 1);
    }
    std::vector<std::string> exts = {".png", ".jpg"};
    std::string base = leaf;
    if (auto dot = leaf.rfind('.'); dot != std::string::npos && dot > 0) {
        std::string ext = leaf.substr(dot);
        std::string lower = ext;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == ".png" || lower == ".jpg" || lower == ".jpeg" || lower == ".webp" ||
            lower == ".gif") {
            exts = {ext};
            base = leaf.substr(0, dot);
        }
    }
    // The screen's own scale first, then smaller ones, then larger ones.
    std::vector<int> scales = {preferred};
    for (int s = preferred - 1; s >= 1; --s) scales.push_back(s);
    for (int s = preferred + 1; s <= 3; ++s) scales.push_back(s);

    const std::filesystem::path folderPath = std::filesystem::path(root) / folder;
    // While the read-ahead lists the folder, the name's few files are tried one by one:
    // the launch neither waits for that listing nor repeats it.
    std::shared_ptr<const FolderListing> listing;
    if (!namedState().listingAhead.load(std::memory_order_acquire)) {
        listing = folderListing(folderPath);
        if (!listing) return nullptr;
    }
    for (const auto& ext : exts) {
        for (int s : scales) {
            std::string file = base + (s == 1 ? "" : "@" + std::to_string(s) + "x") + ext;
            if (listing && !listing->files.contains(file)) continue;
            if (auto image = Image::lazyImageWithData(readWholeFile(folderPath / file), s))
                return image;
        }
    }
    return nullptr;
}

// Caller holds state.mutex. The record is rewritten whole, off the main loop, on each new
// name; the writes of one path coalesce.
void noteNamedImageUsed(NamedState& state, const std::string& name) {
    if (state.recordPath.empty() || state.recordedNames.size() >= kNamedRecordLimit ||
        !state.recorded.insert(name).second)
        return;
    state.recordedNames.push_back(name);
    std::string record;
    for (const auto& recordedName : state.recordedNames) record += recordedName + "\n";
    FileUtil::writeAtomicallyLater(state.recordPath, std::move(record));
}

}  // namespace

Image::Image(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba, double scale)
    : width_(pixelWidth),
      height_(pixelHeight),
      scale_(scale > 0 ? scale : 1),
      pixels_(std::make_shared<detail::ImagePixels>(std::move(rgba))) {}

ImagePtr Image::create(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba,
                       double scale) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    if (rgba.size() != static_cast<std::size_t>(pixelWidth) * pixelHeight * 4) return nullptr;
    return std::make_shared<Image>(pixelWidth, pixelHeight, std::move(rgba), scale);
}

ImagePtr Image::blank(int pixelWidth, int pixelHeight, double scale) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    return create(pixelWidth, pixelHeight,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4),
                  scale);
}

ImagePtr Image::imageWithColor(Rgba color, PointSize size, double scale) {
    if (!(scale > 0)) scale = 1;
    // Also refuses NaN and sizes no bitmap could hold.
    if (!(size.width > 0 && size.height > 0 && size.width * scale <= 32768 &&
          size.height * scale <= 32768)) {
        return nullptr;
    }
    int w = static_cast<int>(std::ceil(size.width * scale - 1e-9));
    int h = static_cast<int>(std::ceil(size.height * scale - 1e-9));
    if (w <= 0 || h <= 0) return nullptr;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    const std::uint8_t px[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
    return create(w, h, std::move(rgba), scale);
}

ImagePtr Image::animatedImage(std::vector<Frame> frames) {
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [](const Frame& f) { return f.image == nullptr; }),
                 frames.end());
    if (frames.empty()) return nullptr;
    const Image& first = *frames.front().image;
    auto image = std::make_shared<Image>(first.width_, first.height_, std::vector<std::uint8_t>{},
                                         first.scale_);
    image->pixels_ = first.pixels_;
    image->frames_ = std::move(frames);
    return image;
}

ImagePtr Image::animatedImageWithImages(const std::vector<ImagePtr>& images, double duration) {
    std::vector<Frame> frames;
    std::size_t count =
        std::count_if(images.begin(), images.end(), [](const ImagePtr& i) { return i != nullptr; });
    if (count == 0) return nullptr;
    double each = duration > 0 ? duration / static_cast<double>(count) : 0;
    for (const auto& i : images) {
        if (i) frames.push_back({i, each});
    }
    return animatedImage(std::move(frames));
}

namespace {

// One premultiplied native-endian ARGB32 word to straight RGBA bytes.
inline void unpremultiplyCairoWord(std::uint32_t word, std::uint8_t* out) {
    unsigned a = word >> 24;
    unsigned r = (word >> 16) & 0xFF, g = (word >> 8) & 0xFF, b = word & 0xFF;
    // Screens are mostly opaque: no division there.
    if (a == 255) {
        out[0] = static_cast<std::uint8_t>(r);
        out[1] = static_cast<std::uint8_t>(g);
        out[2] = static_cast<std::uint8_t>(b);
        out[3] = 255;
    } else if (a == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
    } else {
        out[0] = static_cast<std::uint8_t>(std::min(255u, (r * 255 + a / 2) / a));
        out[1] = static_cast<std::uint8_t>(std::min(255u, (g * 255 + a / 2) / a));
        out[2] = static_cast<std::uint8_t>(std::min(255u, (b * 255 + a / 2) / a));
        out[3] = static_cast<std::uint8_t>(a);
    }
}

}  // namespace

ImagePtr Image::fromCairoARGB32(const std::uint8_t* data, int pixelWidth, int pixelHeight,
                                int stride, double scale) {
    if (!data || pixelWidth <= 0 || pixelHeight <= 0 || stride < pixelWidth * 4) return nullptr;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
    for (int y = 0; y < pixelHeight; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < pixelWidth; ++x) {
            std::uint32_t word;
            std::memcpy(&word, row + x * 4, 4);
            unpremultiplyCairoWord(word, &rgba[(static_cast<std::size_t>(y) * pixelWidth + x) * 4]);
        }
    }
    return create(pixelWidth, pixelHeight, std::move(rgba), scale);
}

ImagePtr Image::fromCairoARGB32(std::vector<std::uint8_t> argb, int pixelWidth, int pixelHeight,
                                double scale) {
    if (pixelWidth <= 0 || pixelHeight <= 0 ||
        argb.size() != static_cast<std::size_t>(pixelWidth) * pixelHeight * 4) {
        return nullptr;
    }
    for (std::size_t i = 0; i < argb.size(); i += 4) {
        std::uint32_t word;
        std::memcpy(&word, &argb[i], 4);
        unpremultiplyCairoWord(word, &argb[i]);
    }
    return create(pixelWidth, pixelHeight, std::move(argb), scale);
}

// --- Named images ---------------------------------------------------------------------------

ImagePtr Image::named(const std::string& name) {
    auto& state = namedState();
    std::string root;
    std::string key;
    int preferred;
    {
        std::lock_guard lock(state.mutex);
        root = state.root.empty() ? Sandbox::resourcesPath() : state.root;
        preferred = state.preferredScale;
        noteNamedImageUsed(state, name);
        // Keyed by folder too, so a new resources folder never serves stale images.
        key = root + '\n' + name;
        if (auto it = state.cache.find(key); it != state.cache.end()) return it->second;
    }
    ImagePtr image = loadNamed(root, preferred, name);
    if (!image) {
        std::lock_guard lock(state.mutex);
        if (!name.empty() && state.missingSeen.insert(name).second) state.missing.push_back(name);
        return nullptr;
    }
    std::lock_guard lock(state.mutex);
    // A concurrent load of the same name may have won; hand out one object per name.
    auto [it, inserted] = state.cache.emplace(key, image);
    return it->second;
}

void Image::setResourcesRoot(const std::string& path) {
    auto& state = namedState();
    std::lock_guard lock(state.mutex);
    if (state.root != path) {
        state.cache.clear();
        state.folders.clear();
    }
    state.root = path;
}

std::string Image::resourcesRoot() {
    auto& state = namedState();
    std::lock_guard lock(state.mutex);
    return state.root.empty() ? Sandbox::resourcesPath() : state.root;
}

void Image::setPreferredScale(int scale) {
    scale = std::clamp(scale, 1, 3);
    auto& state = namedState();
    std::lock_guard lock(state.mutex);
    if (state.preferredScale != scale) state.cache.clear();
    state.preferredScale = scale;
}

int Image::preferredScale() {
    auto& state = namedState();
    std::lock_guard lock(state.mutex);
    return state.preferredScale;
}

std::vector<std::string> takeMissingImageNames() {
    auto& state = namedState();
    std::lock_guard lock(state.mutex);
    state.missingSeen.clear();
    return std::exchange(state.missing, {});
}

void Image::clearNamedCache() {
    auto& state = namedState();
    std::lock_guard lock(state.mutex);
    state.cache.clear();
    state.folders.clear();
}

void Image::prepareNamedImages(const std::string& recordPath) {
    auto& state = namedState();
    std::string root;
    int preferred;
    // One read-ahead at a time: an earlier one (a start before, in tests) stops at its next
    // name, and the new one waits for it off the caller's thread.
    std::future<void> earlier;
    unsigned generation;
    {
        std::lock_guard lock(state.mutex);
        root = state.root.empty() ? Sandbox::resourcesPath() : state.root;
        preferred = state.preferredScale;
        state.recordPath = recordPath;
        state.recordedNames.clear();
        state.recorded.clear();
        earlier = std::move(state.readAhead);
        generation = ++state.readAheadGeneration;
    }
    if (recordPath.empty() || root.empty()) {
        std::lock_guard lock(state.mutex);
        state.readAhead = std::move(earlier);  // still waited for at exit
        return;
    }
    // A first start has no record, but its first screen's names need the folder's listing.
    auto record = FileUtil::readFile(recordPath).value_or("");
    std::lock_guard lock(state.mutex);
    state.listingAhead.store(true, std::memory_order_release);
    state.readAhead =
        std::async(std::launch::async, [&state, root, preferred, generation,
                                        earlier = std::move(earlier), record = std::move(record)] {
            if (earlier.valid()) earlier.wait();
            // As loadNamed() names the top folder.
            (void)folderListing(std::filesystem::path(root) / "");
            state.listingAhead.store(false, std::memory_order_release);
            std::istringstream lines(record);
            std::string name;
            for (std::size_t n = 0; n < kNamedRecordLimit && std::getline(lines, name); ++n) {
                if (name.empty()) continue;
                const std::string key = root + '\n' + name;
                {
                    std::lock_guard lock(state.mutex);
                    if (state.readAheadGeneration != generation) return;
                    if (state.cache.contains(key)) continue;
                }
                ImagePtr image = loadNamed(root, preferred, name);
                if (!image) continue;
                std::lock_guard lock(state.mutex);
                // Read for a scale since replaced: of no use any more. (Entries are keyed by
                // their folder, so one read for a replaced folder is never served.)
                if (state.preferredScale != preferred || state.readAheadGeneration != generation)
                    return;
                state.cache.emplace(key, image);
            }
        });
}

void Image::finishNamedReadAhead() {
    auto& state = namedState();
    std::future<void> readAhead;
    {
        std::lock_guard lock(state.mutex);
        readAhead = std::move(state.readAhead);
    }
    if (readAhead.valid()) readAhead.wait();
}

// --- Properties -----------------------------------------------------------------------------

PointSize Image::size() const {
    PointSize s{width_ / scale_, height_ / scale_};
    if (isQuarterTurn(orientation_)) std::swap(s.width, s.height);
    return s;
}

const std::vector<std::uint8_t>& Image::pixels() const { return pixels_->get(); }

bool Image::isDecoded() const { return pixels_->ready.load(std::memory_order_acquire); }

Pixel Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const std::uint8_t* p = &pixels()[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::vector<ImagePtr> Image::images() const {
    std::vector<ImagePtr> out;
    out.reserve(frames_.size());
    for (const auto& f : frames_) out.push_back(f.image);
    return out;
}

double Image::duration() const {
    double total = 0;
    for (const auto& f : frames_) total += f.duration;
    return total;
}

// --- Metadata copies ------------------------------------------------------------------------

ImagePtr Image::copyMeta() const { return std::make_shared<Image>(*this); }

ImagePtr Image::withScale(double scale) const {
    auto copy = copyMeta();
    copy->scale_ = scale > 0 ? scale : 1;
    return copy;
}

ImagePtr Image::withOrientation(ImageOrientation orientation) const {
    auto copy = copyMeta();
    copy->orientation_ = orientation;
    return copy;
}

ImagePtr Image::resizableImageWithCapInsets(CapInsets insets, ResizingMode mode) const {
    auto copy = copyMeta();
    copy->capInsets_ = insets;
    copy->resizingMode_ = mode;
    return copy;
}

ImagePtr Image::stretchableImage(double leftCapWidth, double topCapHeight) const {
    PointSize s = size();
    CapInsets insets;
    insets.left = std::max(0.0, leftCapWidth);
    insets.top = std::max(0.0, topCapHeight);
    // The stretchable middle is one point wide; the rest is the right/bottom cap.
    insets.right = leftCapWidth > 0 ? std::max(0.0, s.width - insets.left - 1) : 0;
    insets.bottom = topCapHeight > 0 ? std::max(0.0, s.height - insets.top - 1) : 0;
    return resizableImageWithCapInsets(insets, ResizingMode::Stretch);
}

ImagePtr Image::imageWithRenderingMode(RenderingMode mode) const {
    auto copy = copyMeta();
    copy->renderingMode_ = mode;
    return copy;
}

// --- Cairo ----------------------------------------------------------------------------------

std::vector<std::uint8_t> Image::cairoARGB32() const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width_) * height_ * 4);
    writeCairoARGB32(out.data(), width_ * 4);
    return out;
}

void Image::writeCairoARGB32(std::uint8_t* dst, int stride) const {
    if (!dst || stride < width_ * 4) return;
    const auto& rgba = pixels();
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = dst + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width_; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width_ + x) * 4];
            unsigned a = p[3];
            auto pm = [a](unsigned c) { return (c * a + 127) / 255; };
            std::uint32_t word = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
            std::memcpy(row + x * 4, &word, 4);
        }
    }
}

}  // namespace platform::media
