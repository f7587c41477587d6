#pragma once
// File helpers of the sandbox: whole-file reads, atomic writes, folders and the
// do-not-back-up mark.
//
// Guarantees:
//  - writeAtomically() writes a temporary file in the target's folder, flushes it to
//    disk and renames it over the target, so a reader sees the old content or the new
//    content, never a part. On failure the target is untouched and no temporary file
//    is left behind. A do-not-back-up mark on the target survives the replacement.
//  - Nothing throws: failures come back as false / std::nullopt / empty.
//  - All functions are safe to call from any thread; concurrent writers of one path
//    each replace the file whole (the last rename wins).
//  - writeAtomicallyLater() hands the write to one serial background queue and returns at
//    once, so the main loop never waits for the disk. Writes of one path coalesce: only
//    the last bytes given are written, and a later writeAtomically()/removeItem() of the
//    path (or of a folder holding it) drops the waiting write. Until a waiting write is
//    on disk, readFile()/readBytes()/exists()/fileSize() of that path answer with its
//    bytes, so the process reads what it wrote. flushPendingWrites() writes everything
//    still waiting before it returns; the app calls it when it goes to the background or
//    terminates, and it runs at exit.
//
// The do-not-back-up mark is stored as the extended attribute
// "user.qv.exclude-from-backup" where the file system supports extended attributes,
// otherwise as a hidden sidecar file ".<name>.qv-exclude-from-backup" next to the item
// (listDirectory() hides sidecars and removeItem() removes them).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileUtil {
  public:
    // Joins two path pieces with exactly one slash between them.
    static std::string join(std::string_view base, std::string_view name);

    static bool writeAtomically(const std::string& path, std::string_view bytes,
                                unsigned mode = 0644);
    static bool writeAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                unsigned mode = 0644);
    // Queued as described above; false only when the path is empty.
    static bool writeAtomicallyLater(const std::string& path, std::string bytes,
                                     unsigned mode = 0644);
    static void flushPendingWrites();
    // Writes queued and not on disk yet.
    static std::size_t pendingWriteCount();
    static std::optional<std::string> readFile(const std::string& path);
    static std::optional<std::vector<std::uint8_t>> readBytes(const std::string& path);

    static bool exists(const std::string& path);
    static bool isDirectory(const std::string& path);
    static std::optional<std::uint64_t> fileSize(const std::string& path);
    // Removes a file or a whole folder. True when nothing is left at path (also when
    // there was nothing to begin with).
    static bool removeItem(const std::string& path);
    // Creates the folder and its missing parents. True when it exists afterwards.
    static bool createDirectories(const std::string& path);
    // Entry names (not paths) of a folder, sorted; empty when it cannot be read.
    static std::vector<std::string> listDirectory(const std::string& path);

    // Marks (or unmarks) an existing file or folder as excluded from device backups.
    // False when the item does not exist or the mark cannot be stored.
    static bool setExcludedFromBackup(const std::string& path, bool excluded = true);
    static bool isExcludedFromBackup(const std::string& path);

    // Extended attributes in the user namespace ("user." is prefixed on Linux). They fail
    // where the file system has none.
    static bool setExtendedAttribute(const std::string& path, const std::string& name,
                                     std::string_view value);
    static std::optional<std::string> extendedAttribute(const std::string& path,
                                                        const std::string& name);
    // True when the attribute is gone afterwards (also when it was never there).
    static bool removeExtendedAttribute(const std::string& path, const std::string& name);

    // Tests: pretend the file system has no extended attributes, to exercise the sidecar.
    static void setExtendedAttributesDisabledForTesting(bool disabled);
};

}  // namespace platform
