/*
 * Stores length-prefixed records in a shared file mapping and finds them again after a restart.
 * Opening maps the file and walks the lengths to set end_, appending writes at end_ and moves it
 * on, and reading walks from the start up to end_, so end_ must sit on a record boundary. Clearing
 * resets the first length and end_ but leaves the other bytes in place.
 */
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointJournal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);

std::uint32_t readLength(const unsigned char* at) {
    std::uint32_t length = 0;
    std::memcpy(&length, at, kLengthBytes);
    return length;
}

void writeLength(unsigned char* at, std::uint32_t length) {
    std::memcpy(at, &length, kLengthBytes);
}

}  // namespace

std::unique_ptr<QVBuriedPointJournal> QVBuriedPointJournal::open(const std::string& path,
                                                                 std::size_t capacity) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat info {};
    std::size_t size = capacity;
    // A file larger than the requested capacity is mapped whole, so records lying beyond that
    // capacity stay reachable.
    if (::fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) > size)
        size = static_cast<std::size_t>(info.st_size);
    // The file is grown and not shrunk. The added bytes read as zero, which the walk below takes
    // as the end of the list.
    if (static_cast<std::size_t>(info.st_size) < size &&
        ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);  // the mapping keeps the file
    if (base == MAP_FAILED) return nullptr;
    std::unique_ptr<QVBuriedPointJournal> journal(
        new QVBuriedPointJournal(static_cast<unsigned char*>(base), size));
    // Find the end of what an earlier process left.
    std::size_t at = 0;
    while (at + kLengthBytes <= size) {
        std::uint32_t length = readLength(journal->base_ + at);
        // The subtraction cannot wrap, because the loop condition has already made sure that at +
        // 4 is within size. A length that runs past the mapping ends the walk.
        if (length == 0 || length > size - at - kLengthBytes) break;
        at += kLengthBytes + length;
    }
    journal->end_ = at;
    return journal;
}

QVBuriedPointJournal::QVBuriedPointJournal(unsigned char* base, std::size_t size)
    : base_(base), size_(size) {}

QVBuriedPointJournal::~QVBuriedPointJournal() { ::munmap(base_, size_); }

std::optional<platform::KeyValueRowView> QVBuriedPointJournal::append(std::string_view table,
                                                                      std::string_view id,
                                                                      std::string_view json) {
    // For table "t", id "7" and text "{}" the length is 1 + 1 + 1 + 1 + 2 = 6. The record takes 10
    // bytes and needs 14 free, and the next record's length later overwrites the closing zero.
    const std::size_t length = table.size() + 1 + id.size() + 1 + json.size();
    // Room for the record and the zero length that ends the list after it.
    if (end_ + kLengthBytes + length + kLengthBytes > size_) return std::nullopt;
    unsigned char* record = base_ + end_;
    char* at = reinterpret_cast<char*>(record + kLengthBytes);
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        std::string_view kept(at, text.size());
        at += text.size();
        return kept;
    };
    platform::KeyValueRowView kept;
    kept.table = put(table);
    *at++ = 0;
    kept.id = put(id);
    *at++ = 0;
    kept.json = put(json);
    writeLength(reinterpret_cast<unsigned char*>(at), 0);
    // The record is complete before its length makes it visible.
    std::atomic_signal_fence(std::memory_order_release);
    writeLength(record, static_cast<std::uint32_t>(length));
    end_ += kLengthBytes + length;
    return kept;
}

std::vector<platform::KeyValueRow> QVBuriedPointJournal::records() const {
    std::vector<platform::KeyValueRow> rows;
    std::size_t at = 0;
    while (at < end_) {
        const std::uint32_t length = readLength(base_ + at);
        const char* data = reinterpret_cast<const char*>(base_ + at + kLengthBytes);
        std::string_view record(data, length);
        at += kLengthBytes + length;
        // The text is what follows the second NUL. A record with fewer than two is skipped, which
        // cannot stall the loop because at has already moved on.
        const auto tableEnd = record.find('\0');
        if (tableEnd == std::string_view::npos) continue;
        const auto idEnd = record.find('\0', tableEnd + 1);
        if (idEnd == std::string_view::npos) continue;
        rows.push_back(
            platform::KeyValueRow{std::string(record.substr(0, tableEnd)),
                                  std::string(record.substr(tableEnd + 1, idEnd - tableEnd - 1)),
                                  std::string(record.substr(idEnd + 1))});
    }
    return rows;
}

void QVBuriedPointJournal::clear() {
    // Old records stay behind this zero. They do not come back, because the next append puts a
    // zero after its own record before making it visible.
    if (size_ >= kLengthBytes) writeLength(base_, 0);
    end_ = 0;
}
