/*
 * Splits a fuzz input into mode and payload, and owns the process's temporary home through a
 * static object whose destructor deletes the folder.
 */
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"

namespace qvfuzz {

Input splitInput(const std::uint8_t* data, std::size_t size, unsigned modes) {
    if (size == 0) return {};
    // With modes 3, a first byte of 7 gives mode 1; the payload is a view into data, not a copy.
    return {data[0] % modes, bytes(data + 1, size - 1)};
}

namespace {
struct ScratchHome {
    std::string path = platform::Sandbox::useTemporaryHome();
    ~ScratchHome() { platform::FileUtil::removeItem(path); }
};
}  // namespace

const std::string& scratchHome() {
    static ScratchHome home;
    return home.path;
}

}  // namespace qvfuzz
