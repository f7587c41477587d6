/*
 * Reads, replaces and removes files, and stores backup marks and extended attributes. Immediate
 * writes go through a temporary file and a rename. Deferred writes wait in a map by path until a
 * serial queue or a flush writes them, and readers look in that map before the disk. Immediate
 * writes, removals and the deferred writer take writeMutex first and the map's mutex second; keep
 * that order, or two threads can block each other. The disk work runs without the map's mutex, so
 * readers and new deferred writes do not wait for it.
 */
#include "platform/foundation/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/foundation/DispatchQueue.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* kBackupMarkAttribute = "user.qv.exclude-from-backup";
constexpr const char* kBackupSidecarSuffix = ".qv-exclude-from-backup";

// Atomic because tests set it while other threads may be using the attribute functions.
std::atomic<bool> gFileXattrsDisabled{false};

// Adds the prefix only when it is absent: "tag" becomes "user.tag", and "user.tag" stays as it is.
std::string fileXattrName(const std::string& name) {
    return name.rfind("user.", 0) == 0 ? name : "user." + name;
}

bool fileXattrUnsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// The item path without trailing slashes, so "dir/" and "dir" name the same thing.
fs::path fileItemPath(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return fs::path(p);
}

// For "docs/a/" this gives "docs/.a.qv-exclude-from-backup". The trailing slash has to go first,
// since filename() of "docs/a/" is empty.
fs::path fileSidecarPath(const std::string& path) {
    fs::path item = fileItemPath(path);
    return item.parent_path() / ("." + item.filename().string() + kBackupSidecarSuffix);
}

// The presence of the attribute is the mark, whatever its value. The buffer holds the single byte
// written here; any error, including a longer value, reads as unmarked.
bool fileHasXattrMark(const std::string& path) {
    if (gFileXattrsDisabled) return false;
    char value = 0;
    return ::getxattr(path.c_str(), kBackupMarkAttribute, &value, sizeof value) >= 0;
}

// write() may take fewer bytes than asked. If it takes 4 of 10, the loop moves on by 4 and offers
// the other 6; a call interrupted by a signal is repeated.
bool fileWriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Flushes the folder so that the rename itself survives a power loss. Failure is ignored because
// the new content is already in place.
void fileSyncDirectory(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool fileWriteAtomically(const std::string& path, const char* data, std::size_t size,
                         unsigned mode) {
    if (path.empty()) return false;
    fs::path target = fileItemPath(path);
    fs::path dir = target.parent_path();
    // Keep the temporary name within the file system's name limit.
    std::string stem = target.filename().string().substr(0, 100);
    // The temporary file sits in the target's folder because rename() works only within one file
    // system. mkostemp() needs the six X at the end and replaces them, so "save.dat" becomes
    // ".save.dat.qv-tmp-" plus six characters.
    std::string tmpl = (dir / ("." + stem + ".qv-tmp-XXXXXX")).string();
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return false;

    // mkostemp() creates the file readable by its owner only, so the wanted mode is set
    // explicitly; fchmod() is not reduced by the umask.
    bool ok = fileWriteAll(fd, data, size) && ::fchmod(fd, mode & 07777) == 0;
    // The rename replaces the old file together with its attributes, so the mark is copied to the
    // new file beforehand. A sidecar needs no copy, since it belongs to the name.
    if (ok && fileHasXattrMark(target.string())) {
        ok = ::fsetxattr(fd, kBackupMarkAttribute, "1", 1, 0) == 0;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    ok = ok && ::fsync(fd) == 0;
    // close() stands first so that the descriptor is closed even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmpl.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    fileSyncDirectory(dir);
    return true;
}

template <class Container>
std::optional<Container> fileReadWhole(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Opening a folder for reading succeeds, so folders are turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Container out;
    // The size is only a hint for the allocation. Reading goes on to the end of the file, so a
    // file that changes size meanwhile is still handled.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    // An empty file gives an empty container, which differs from the nullopt of a failed read.
    return out;
}

// Writes handed to the background: path -> the bytes to write last. A write taken by the
// writer stays visible to readers (inFlight) until it is on disk; writeMutex keeps the
// disk writes in the order they were taken, so the last bytes given always land last.
struct DeferredWrite {
    std::string bytes;
    unsigned mode = 0644;
    std::uint64_t generation = 0;
};

struct DeferredWrites {
    std::mutex mutex;
    std::map<std::string, DeferredWrite> waiting;
    std::map<std::string, DeferredWrite> inFlight;
    std::uint64_t generation = 0;
    std::mutex writeMutex;
    std::shared_ptr<DispatchQueue> queue;

    // The bytes a reader should see for path, when a write of it is still pending.
    std::optional<std::string> pendingBytes(const std::string& path) {
        std::lock_guard lock(mutex);
        // The waiting entry is checked first because it is newer than one the writer has already
        // taken.
        if (auto it = waiting.find(path); it != waiting.end()) return it->second.bytes;
        if (auto it = inFlight.find(path); it != inFlight.end()) return it->second.bytes;
        return std::nullopt;
    }

    // Forgets waiting writes of path and of everything below it.
    void drop(const std::string& path) {
        std::lock_guard lock(mutex);
        // The slash limits the match to real children: dropping "data" also drops "data/x" but
        // keeps "database".
        const std::string folder = path + "/";
        for (auto* map : {&waiting, &inFlight}) {
            for (auto it = map->begin(); it != map->end();) {
                if (it->first == path || it->first.starts_with(folder))
                    it = map->erase(it);
                else
                    ++it;
            }
        }
    }

    // Writes everything waiting now, on the calling thread.
    void writeWaiting() {
        // Held for the whole batch, so a flush returns only after a batch already being written is
        // done, and two batches cannot overtake each other.
        std::lock_guard order(writeMutex);
        std::map<std::string, DeferredWrite> batch;
        {
            std::lock_guard lock(mutex);
            // Moving the entries and publishing them in inFlight happens under one lock, so a
            // reader finds the bytes in one map or the other at every moment.
            batch.swap(waiting);
            for (const auto& [path, write] : batch) inFlight[path] = write;
        }
        for (const auto& [path, write] : batch) {
            {
                // Dropped or replaced meanwhile: a newer call decides.
                std::lock_guard lock(mutex);
                auto it = inFlight.find(path);
                if (it == inFlight.end() || it->second.generation != write.generation) continue;
            }
            fileWriteAtomically(path, write.bytes.data(), write.bytes.size(), write.mode);
            std::lock_guard lock(mutex);
            auto it = inFlight.find(path);
            // The entry is removed only if it still belongs to this write. If a newer call arrived
            // during the disk write, its generation was set to 0 and the entry stays until the
            // next batch replaces it.
            if (it != inFlight.end() && it->second.generation == write.generation)
                inFlight.erase(it);
        }
    }
};

DeferredWrites& deferredWrites() {
    static DeferredWrites* writes = [] {
        auto* made = new DeferredWrites();  // lives to the end: the exit flush uses it
        // Creating the queue first also creates the thread pool. Exit handlers run in reverse
        // order, so the flush registered next runs before the pool is destroyed.
        made->queue = DispatchQueue::createSerial("platform.file-writes");
        std::atexit([] { FileUtil::flushPendingWrites(); });
        return made;
    }();
    return *writes;
}

}  // namespace

// Examples: "a//" and "/b" give "a/b", "/" and "b" give "/b", and an empty base gives "b" without
// a leading slash. An empty name leaves "a/".
std::string FileUtil::join(std::string_view base, std::string_view name) {
    std::string out(base);
    while (!out.empty() && out.back() == '/') out.pop_back();
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    if (out.empty() && base.empty()) return std::string(name);
    out += '/';
    out += name;
    return out;
}

bool FileUtil::writeAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    auto& writes = deferredWrites();
    // Waits for a running batch, then drops older deferred bytes of the path, so they cannot land
    // on top of this write.
    std::lock_guard order(writes.writeMutex);
    writes.drop(path);
    return fileWriteAtomically(path, bytes.data(), bytes.size(), mode);
}

bool FileUtil::writeAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                               unsigned mode) {
    auto& writes = deferredWrites();
    std::lock_guard order(writes.writeMutex);
    writes.drop(path);
    return fileWriteAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                               mode);
}

bool FileUtil::writeAtomicallyLater(const std::string& path, std::string bytes, unsigned mode) {
    if (path.empty()) return false;
    auto& writes = deferredWrites();
    {
        std::lock_guard lock(writes.mutex);
        // Reuses the entry of an earlier call for the same path, which is how several writes
        // become one. Only the map's mutex is taken, so the caller does not wait for the disk.
        auto& write = writes.waiting[path];
        write.bytes = std::move(bytes);
        write.mode = mode;
        // Counting starts at 1, so the 0 given below to a taken write matches no real write. If
        // write 1 was taken and write 2 arrives, the writer sees 0 instead of 1 and skips the old
        // bytes.
        write.generation = ++writes.generation;
        // A write of the path already taken by the writer is stale now.
        if (auto it = writes.inFlight.find(path); it != writes.inFlight.end())
            it->second.generation = 0;
    }
    // One task per call: a task dropped with the queues (a relaunch) leaves the next one,
    // or the flush, to write what waits.
    writes.queue->async([] { deferredWrites().writeWaiting(); });
    return true;
}

// Writes on the calling thread and does not need the queue, so it also works while test mode holds
// background tasks back.
void FileUtil::flushPendingWrites() { deferredWrites().writeWaiting(); }

std::size_t FileUtil::pendingWriteCount() {
    auto& writes = deferredWrites();
    std::lock_guard lock(writes.mutex);
    return writes.waiting.size() + writes.inFlight.size();
}

std::optional<std::string> FileUtil::readFile(const std::string& path) {
    if (auto pending = deferredWrites().pendingBytes(path)) return pending;
    return fileReadWhole<std::string>(path);
}

std::optional<std::vector<std::uint8_t>> FileUtil::readBytes(const std::string& path) {
    if (auto pending = deferredWrites().pendingBytes(path))
        return std::vector<std::uint8_t>(pending->begin(), pending->end());
    return fileReadWhole<std::vector<std::uint8_t>>(path);
}

bool FileUtil::exists(const std::string& path) {
    struct stat st {};
    // The disk is asked first; the map matters only for a file whose first write is still waiting.
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) return true;
    return !path.empty() && deferredWrites().pendingBytes(path).has_value();
}

bool FileUtil::isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> FileUtil::fileSize(const std::string& path) {
    // Pending bytes come first, because the size on disk may belong to the older content. Anything
    // on disk that is not a regular file has no size here.
    if (auto pending = deferredWrites().pendingBytes(path)) return pending->size();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

bool FileUtil::removeItem(const std::string& path) {
    if (path.empty()) return false;
    auto& writes = deferredWrites();
    // Held across the drop and the removal, so the deferred writer cannot bring the file back in
    // between.
    std::lock_guard order(writes.writeMutex);
    writes.drop(fileItemPath(path).string());
    std::error_code ec;
    fs::remove_all(fileItemPath(path), ec);
    fs::remove(fileSidecarPath(path), ec);
    // The answer comes from looking at the path afterwards, so an item that never existed counts
    // as removed. symlink_status() does not follow links, so a link with a missing target still
    // counts as present.
    return !fs::exists(fs::symlink_status(fileItemPath(path), ec));
}

bool FileUtil::createDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(fileItemPath(path), ec);
    // create_directories() returns false for a folder that already exists, so the result is
    // checked on disk instead.
    return isDirectory(path);
}

std::vector<std::string> FileUtil::listDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The name must be longer than the suffix, since a sidecar carries an item name in
        // between. A file called exactly ".qv-exclude-from-backup" is therefore listed.
        bool sidecar = name.size() > std::char_traits<char>::length(kBackupSidecarSuffix) &&
                       name.front() == '.' && name.ends_with(kBackupSidecarSuffix);
        if (!sidecar) names.push_back(std::move(name));
    }
    // The directory iterator gives no particular order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileUtil::setExcludedFromBackup(const std::string& path, bool excluded) {
    if (!exists(path)) return false;
    std::string item = fileItemPath(path).string();
    std::error_code ec;
    // Both forms of the mark are removed, since either may be present. The individual results are
    // ignored and the final check decides.
    if (!excluded) {
        if (!gFileXattrsDisabled) ::removexattr(item.c_str(), kBackupMarkAttribute);
        fs::remove(fileSidecarPath(path), ec);
        return !isExcludedFromBackup(path);
    }
    if (!gFileXattrsDisabled) {
        if (::setxattr(item.c_str(), kBackupMarkAttribute, "1", 1, 0) == 0) return true;
        // Only a file system without attributes leads to the sidecar; other errors, such as a
        // refused permission, are reported as failure.
        if (!fileXattrUnsupported(errno)) return false;
    }
    return fileWriteAtomically(fileSidecarPath(path).string(), "1", 1, 0644);
}

bool FileUtil::isExcludedFromBackup(const std::string& path) {
    if (!exists(path)) return false;
    std::error_code ec;
    return fileHasXattrMark(fileItemPath(path).string()) || fs::exists(fileSidecarPath(path), ec);
}

bool FileUtil::setExtendedAttribute(const std::string& path, const std::string& name,
                                    std::string_view value) {
    if (gFileXattrsDisabled || name.empty()) return false;
    return ::setxattr(path.c_str(), fileXattrName(name).c_str(), value.data(), value.size(), 0) ==
           0;
}

std::optional<std::string> FileUtil::extendedAttribute(const std::string& path,
                                                       const std::string& name) {
    if (gFileXattrsDisabled || name.empty()) return std::nullopt;
    std::string key = fileXattrName(name);
    // The first call asks for the size and the second reads. If the value grows from 4 to 9 bytes
    // in between, the second fails with ERANGE and the next round asks again, up to three rounds.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ssize_t size = ::getxattr(path.c_str(), key.c_str(), nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        ssize_t got = ::getxattr(path.c_str(), key.c_str(), value.data(), value.size());
        if (got >= 0) {
            // The value may have shrunk since its size was asked, so the string is cut to what was
            // read.
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) return std::nullopt;  // grew in between: ask again
    }
    return std::nullopt;
}

bool FileUtil::removeExtendedAttribute(const std::string& path, const std::string& name) {
    if (gFileXattrsDisabled || name.empty()) return false;
    if (::removexattr(path.c_str(), fileXattrName(name).c_str()) == 0) return true;
    // A missing attribute counts as removed only if the item itself exists. errno is compared
    // first because exists() makes calls that can change it.
    return errno == ENODATA && exists(path);
}

void FileUtil::setExtendedAttributesDisabledForTesting(bool disabled) {
    gFileXattrsDisabled = disabled;
}

}  // namespace platform
