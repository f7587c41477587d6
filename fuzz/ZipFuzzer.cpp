// Zip archives from outside (downloaded resource packs): listing, then unpacking into a
// folder that holds an earlier unpack. Checks the promises of the unpacker: on success the
// folder holds exactly the listed entries, on failure it is untouched, and nothing is
// ever written beside it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Zip.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kUnpackLimit = 1u << 20;
constexpr char kMarkerName[] = "earlier-unpack";

// Every path below root, relative to it.
std::set<std::string> treeOf(const fs::path& root) {
    std::set<std::string> paths;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        paths.insert(fs::relative(it->path(), root).generic_string());
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path work = fs::path(qvfuzz::scratchHome()) / "tmp" / "zip";
    const fs::path archive = work / "archive.zip";
    const fs::path unpacked = work / "out" / "resources";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(unpacked, ec);
    QV_FUZZ_CHECK(!ec);
    {
        std::ofstream(archive, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        std::ofstream(unpacked / kMarkerName) << "kept";
    }
    const std::set<std::string> before = treeOf(work);

    auto entries = platform::zipListEntries(archive);
    platform::ZipResult result = platform::zipUnpack(archive, unpacked, kUnpackLimit);
    if (!result.ok()) {
        QV_FUZZ_CHECK(!result.message.empty());
        QV_FUZZ_CHECK(treeOf(work) == before);
        return 0;
    }
    // A readable archive lists, and every unpacked name passed the name check.
    QV_FUZZ_CHECK(entries.has_value());
    std::set<std::string> expected;
    for (const auto& entry : *entries) {
        QV_FUZZ_CHECK(platform::isSafeZipEntryName(entry.name));
        std::string path =
            entry.isDirectory() ? entry.name.substr(0, entry.name.size() - 1) : entry.name;
        // Each folder on the way exists too.
        for (auto slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            expected.insert(path.substr(0, slash));
        expected.insert(path);
    }
    QV_FUZZ_CHECK(treeOf(unpacked) == expected);
    // Beside the folder: only the archive; the earlier unpack and the staging are gone.
    std::set<std::string> beside = treeOf(work);
    std::set<std::string> allowed = {"archive.zip", "out", "out/resources"};
    for (const auto& path : expected) allowed.insert("out/resources/" + path);
    QV_FUZZ_CHECK(beside == allowed);
    return 0;
}
