/*
 * Supplies the size and the pixels of the login background by separate ways. The size is parsed
 * from the JPEG header on the calling thread, or taken from the picture if that is already
 * decoded, and is then remembered. The pixels are decoded on a background queue; callers that come
 * meanwhile wait in a list that the main loop serves. Both share one process-wide state, which the
 * background block does not touch.
 */
#include "QVLogin/QVLoginBgPicture.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"

namespace {

struct QVLoginBgPictureState {
    bool decoding = false;
    bool decoded = false;
    platform::media::ImagePtr picture;
    std::vector<QVLoginBgPicture::Ready> waiting;
    // The outer optional is empty until the size was asked for; an empty inner one means it was
    // asked for and is unknown. A failed header read is therefore remembered and not repeated.
    std::optional<std::optional<platform::media::PointSize>> size;
};

std::shared_ptr<QVLoginBgPictureState> loginBgPictureState() {
    return platform::sharedInstance<QVLoginBgPictureState>(
        "QVLoginBgPicture", [] { return std::make_shared<QVLoginBgPictureState>(); });
}

// Width and height of a baseline or progressive JPEG from its frame header, reading only
// up to it.
std::optional<platform::media::PointSize> loginBgJpegSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    auto byte = [&in]() -> int { return in.get(); };
    if (byte() != 0xFF || byte() != 0xD8) return std::nullopt;
    for (;;) {
        int c = byte();
        while (c == 0xFF) c = byte();  // fill bytes
        if (c < 0) return std::nullopt;
        const int marker = c;
        // These markers stand alone, with no length field after them, so reading one would take
        // the following bytes for a length.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
        const int high = byte(), low = byte();
        if (high < 0 || low < 0) return std::nullopt;
        const int length = (high << 8) | low;
        // The length counts its own two bytes, so less than 2 is malformed and would move the seek
        // below backwards. A length of 16 skips 14 bytes.
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie in the range of the frame markers but do not start a frame with
        // dimensions.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            byte();  // sample precision
            const int h1 = byte(), h0 = byte(), w1 = byte(), w0 = byte();
            // Checking the last byte is enough, because after the end of the stream every further
            // read fails too. Height comes before width: bytes 04 38 give 4 * 256 + 56 = 1080.
            if (w0 < 0) return std::nullopt;
            return platform::media::PointSize{static_cast<double>((w1 << 8) | w0),
                                              static_cast<double>((h1 << 8) | h0)};
        }
        in.seekg(length - 2, std::ios::cur);
        if (!in) return std::nullopt;
    }
}

}  // namespace

std::string QVLoginBgPicture::path() {
    return platform::media::Image::resourcesRoot() + "/loginBg.jpg";
}

std::optional<platform::media::PointSize> QVLoginBgPicture::size() {
    auto state = loginBgPictureState();
    if (!state->size) {
        if (state->decoded) {
            state->size = state->picture ? std::optional(state->picture->size()) : std::nullopt;
        } else {
            state->size = loginBgJpegSize(path());
        }
    }
    return *state->size;
}

void QVLoginBgPicture::load(Ready ready) {
    auto state = loginBgPictureState();
    // True after a failed decode as well; the caller then gets nullptr at once and the file is not
    // tried again.
    if (state->decoded) {
        ready(state->picture);
        return;
    }
    state->waiting.push_back(std::move(ready));
    if (state->decoding) return;
    state->decoding = true;
    std::weak_ptr<QVLoginBgPictureState> weak = state;
    platform::DispatchQueue::globalQueue()->async([weak, file = path()] {
        auto picture = platform::FileUtil::exists(file)
                           ? platform::media::Image::imageWithContentsOfFile(file)
                           : nullptr;
        platform::RunLoop::main().post([weak, picture] {
            auto state = weak.lock();
            if (!state) return;  // the process state was reset meanwhile
            // Set before the callbacks run, so one that calls load() again is answered directly
            // and does not join the list.
            state->decoded = true;
            state->decoding = false;
            state->picture = picture;
            auto waiting = std::move(state->waiting);
            state->waiting.clear();
            for (auto& ready : waiting) ready(picture);
        });
    });
}
