#pragma once
// Zip archives on minizip: listing, safe unpacking into a folder, and creating.
//
// The functions keep no shared state and may be called from any thread; two calls must
// not unpack to the same destination at once.
//
// Unpacking is all or nothing: entries are written into a temporary sibling folder of
// the destination, and only when every entry was read whole (checksums included) does
// that folder replace the destination. A failed unpack leaves the destination exactly
// as it was. Entry names that are not plain relative paths (absolute, with a ".."
// component, with a backslash) fail the whole unpack before anything is written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct ZipEntryInfo {
    std::string name;  // as stored, "/"-separated; a folder ends with "/"
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    bool isDirectory() const { return !name.empty() && name.back() == '/'; }
};

enum class ZipStatus {
    Ok,
    CannotOpen,    // missing file or not a zip archive
    BadEntryName,  // an entry name that could escape the destination
    Corrupt,       // an entry could not be read or failed its checksum
    TooLarge,      // the unpacked bytes would exceed the limit
    IoError,       // writing or moving files failed
};

struct ZipResult {
    ZipStatus status = ZipStatus::Ok;
    std::string message;  // for logs; empty when Ok
    bool ok() const { return status == ZipStatus::Ok; }
};

inline constexpr std::uint64_t kDefaultUnzipLimit = 256ull * 1024ull * 1024ull;

// True for a relative "/"-separated name without "..", empty parts inside, backslashes
// or control characters.
bool isSafeZipEntryName(std::string_view name);

// The entries of the archive in stored order; nullopt if it cannot be read.
std::optional<std::vector<ZipEntryInfo>> zipListEntries(const std::filesystem::path& archive);

// Unpacks every entry into destination, which afterwards holds exactly the archive's
// entries (an existing destination folder is replaced as a whole). The parent folder is
// created when missing.
ZipResult zipUnpack(const std::filesystem::path& archive, const std::filesystem::path& destination,
                    std::uint64_t maxTotalBytes = kDefaultUnzipLimit);

// Writes a new archive (replacing a file at that path) with the given entries, name and
// bytes, deflated. Names are stored as given, unchecked (tests build hostile archives).
ZipResult zipCreate(const std::filesystem::path& archive,
                    const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace platform
