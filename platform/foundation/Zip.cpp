/*
 * Reads and writes zip archives through minizip, whose open handle keeps a cursor on one current
 * entry. Listing and unpacking move that cursor with one shared walk, which hands each entry's
 * header to a callback and stops at the first failed result. Unpacking walks the same handle
 * twice, first to judge the names, then to extract into a hidden staging folder beside the
 * destination, which is renamed into place at the end. Creating is a separate path that adds
 * entries from memory one after another.
 */
#include "platform/foundation/Zip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <fstream>
#include <system_error>

#include "platform/foundation/Crypto.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// unique_ptr skips its deleter for a null handle, so the result of unzOpen64 can be wrapped first
// and checked afterwards.
struct UnzCloser {
    void operator()(void* f) const { unzClose(f); }
};
using UnzHandle = std::unique_ptr<void, UnzCloser>;

ZipResult fail(ZipStatus status, std::string message) { return {status, std::move(message)}; }

std::optional<ZipEntryInfo> currentEntry(unzFile file) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    // The first call gave only the name's length; the second fills a buffer of exactly that size,
    // so no terminator ends up in the string.
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(file, &info, name.data(), static_cast<uLong>(name.size()), nullptr,
                                0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    return ZipEntryInfo{std::move(name), info.uncompressed_size, info.compressed_size};
}

// Walks every entry; visit returns a failed ZipResult to stop.
template <typename Visit>
ZipResult forEachEntry(unzFile file, Visit&& visit) {
    int rc = unzGoToFirstFile(file);
    while (rc == UNZ_OK) {
        auto entry = currentEntry(file);
        if (!entry) return fail(ZipStatus::Corrupt, "unreadable entry header");
        ZipResult r = visit(*entry);
        if (!r.ok()) return r;
        rc = unzGoToNextFile(file);
    }
    // Only the end-of-list code is a normal finish; any other code from the first or next step
    // lands here too.
    if (rc != UNZ_END_OF_LIST_OF_FILE) return fail(ZipStatus::Corrupt, "damaged central directory");
    return {};
}

// The budget is shared by all entries of one unpack and shrinks as bytes come out. With 100 left,
// an entry of 60 leaves 40, and a following one that declares 50 is refused before its file is
// created.
ZipResult extractCurrent(unzFile file, const ZipEntryInfo& entry, const fs::path& target,
                         std::uint64_t& budget) {
    if (entry.size > budget) return fail(ZipStatus::TooLarge, "archive too large: " + entry.name);
    if (unzOpenCurrentFile(file) != UNZ_OK)
        return fail(ZipStatus::Corrupt, "cannot open " + entry.name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        unzCloseCurrentFile(file);
        return fail(ZipStatus::IoError, "cannot write " + target.string());
    }
    char buffer[64 * 1024];
    for (;;) {
        int n = unzReadCurrentFile(file, buffer, sizeof buffer);
        if (n < 0) {
            unzCloseCurrentFile(file);
            return fail(ZipStatus::Corrupt, "cannot inflate " + entry.name);
        }
        if (n == 0) break;
        // The stored size may lie; count what really comes out.
        if (static_cast<std::uint64_t>(n) > budget) {
            unzCloseCurrentFile(file);
            return fail(ZipStatus::TooLarge, "archive too large: " + entry.name);
        }
        // Cannot wrap below zero, because n was just checked against the budget.
        budget -= static_cast<std::uint64_t>(n);
        // A failed write is not noticed here; the stream keeps its error state until the check
        // after close().
        out.write(buffer, n);
    }
    // Reports UNZ_CRCERROR once the whole entry was read with a wrong checksum.
    if (unzCloseCurrentFile(file) != UNZ_OK)
        return fail(ZipStatus::Corrupt, "checksum mismatch " + entry.name);
    // Closing flushes what is still buffered, so a full disk may show up only now.
    out.close();
    if (!out) return fail(ZipStatus::IoError, "cannot write " + target.string());
    return {};
}

// Staying in the destination's parent lets the later rename work within one folder. For "/a/pack"
// and "unpacking" the result is "/a/.pack.unpacking-" plus the tag.
fs::path siblingPath(const fs::path& destination, const char* purpose) {
    auto random = secureRandomBytes(6);
    std::string tag = random ? toHex(*random) : "0";
    return destination.parent_path() /
           ("." + destination.filename().string() + "." + purpose + "-" + tag);
}

}  // namespace

bool isSafeZipEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    std::string_view rest = name;
    // Only one slash is dropped: "a/b/" passes as "a/b", while "a//" leaves "a/", whose empty last
    // part is refused.
    if (rest.back() == '/') rest.remove_suffix(1);  // a folder entry
    while (true) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed
            // and count as control characters.
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        }
        if (slash == std::string_view::npos) return true;
        rest.remove_prefix(slash + 1);
    }
}

std::optional<std::vector<ZipEntryInfo>> zipListEntries(const fs::path& archive) {
    UnzHandle file(unzOpen64(archive.c_str()));
    if (!file) return std::nullopt;
    std::vector<ZipEntryInfo> entries;
    ZipResult r = forEachEntry(file.get(), [&](const ZipEntryInfo& e) {
        entries.push_back(e);
        return ZipResult{};
    });
    if (!r.ok()) return std::nullopt;
    return entries;
}

ZipResult zipUnpack(const fs::path& archive, const fs::path& destination,
                    std::uint64_t maxTotalBytes) {
    // A path ending in "/" has no filename, and the sibling names are built from it.
    if (destination.empty() || !destination.has_filename()) {
        return fail(ZipStatus::IoError, "destination must name a folder");
    }
    UnzHandle file(unzOpen64(archive.c_str()));
    if (!file) return fail(ZipStatus::CannotOpen, "cannot open " + archive.string());

    // Every name is checked before anything is written.
    ZipResult names = forEachEntry(file.get(), [](const ZipEntryInfo& e) {
        if (!isSafeZipEntryName(e.name))
            return fail(ZipStatus::BadEntryName, "refused entry name: " + e.name);
        return ZipResult{};
    });
    if (!names.ok()) return names;

    std::error_code ec;
    fs::create_directories(destination.parent_path(), ec);
    const fs::path staging = siblingPath(destination, "unpacking");
    // Also false when the folder already exists, so extraction starts in an empty one.
    if (!fs::create_directory(staging, ec))
        return fail(ZipStatus::IoError, "cannot create " + staging.string());

    std::uint64_t budget = maxTotalBytes;
    ZipResult result = forEachEntry(file.get(), [&](const ZipEntryInfo& e) {
        fs::path target = staging / fs::path(e.name);
        std::error_code dirError;
        if (e.isDirectory()) {
            fs::create_directories(target, dirError);
            if (dirError) return fail(ZipStatus::IoError, "cannot create " + target.string());
            return ZipResult{};
        }
        // An archive may hold "a/b.txt" without an entry for "a/", so parents are made for each
        // file.
        fs::create_directories(target.parent_path(), dirError);
        if (dirError)
            return fail(ZipStatus::IoError, "cannot create " + target.parent_path().string());
        return extractCurrent(file.get(), e, target, budget);
    });
    file.reset();
    if (!result.ok()) {
        fs::remove_all(staging, ec);
        return result;
    }

    // Swap the finished folder into place; put the old one back if the swap fails.
    fs::path old;
    // symlink_status does not follow links, so even a dangling link counts as existing and is
    // moved aside itself.
    if (fs::exists(fs::symlink_status(destination))) {
        old = siblingPath(destination, "replaced");
        fs::rename(destination, old, ec);
        if (ec) {
            fs::remove_all(staging, ec);
            return fail(ZipStatus::IoError, "cannot move aside " + destination.string());
        }
    }
    fs::rename(staging, destination, ec);
    if (ec) {
        std::error_code ignore;
        if (!old.empty()) fs::rename(old, destination, ignore);
        fs::remove_all(staging, ignore);
        return fail(ZipStatus::IoError, "cannot move into place " + destination.string());
    }
    // The new folder is already in place, so failing to delete the old one does not fail the
    // unpack.
    if (!old.empty()) fs::remove_all(old, ec);
    return {};
}

ZipResult zipCreate(const fs::path& archive,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zf = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (zf == nullptr) return fail(ZipStatus::IoError, "cannot create " + archive.string());
    ZipResult result;
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        bool isFolder = !name.empty() && name.back() == '/';
        if (zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  isFolder ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                                  bytes.size() >= 0xFFFFFFFFu ? 1 : 0) != ZIP_OK) {
            result = fail(ZipStatus::IoError, "cannot add " + name);
            break;
        }
        bool written = true;
        // The length parameter is an unsigned int, so large data goes in pieces of 1 GiB: 2.5 GiB
        // becomes 1, 1 and 0.5.
        for (std::size_t pos = 0; pos < bytes.size() && written; pos += 1u << 30) {
            std::size_t n = std::min<std::size_t>(bytes.size() - pos, 1u << 30);
            written =
                zipWriteInFileInZip(zf, bytes.data() + pos, static_cast<unsigned>(n)) == ZIP_OK;
        }
        // The close comes first in the condition so that it runs after a failed write too.
        if (zipCloseFileInZip(zf) != ZIP_OK || !written) {
            result = fail(ZipStatus::IoError, "cannot write " + name);
            break;
        }
    }
    // Runs after a failed entry as well, since it releases the handle; an earlier error is kept
    // over its own.
    if (zipClose(zf, nullptr) != ZIP_OK && result.ok()) {
        result = fail(ZipStatus::IoError, "cannot finish " + archive.string());
    }
    return result;
}

}  // namespace platform
