#pragma once
// Rows recorded but not yet in the database, kept in a memory-mapped file beside it so that
// a crash of the process loses none of them: the kernel keeps the mapped pages, and the next
// client writes what it finds into the database. That is the guarantee a committed
// transaction has under synchronous=NORMAL: it survives the process, not a power cut.
//
// Layout: records one after another, each a 4-byte length and then its bytes (table, NUL,
// id, NUL, JSON text); a zero length ends the list. A record's length is written last,
// after the zero that follows it, so a record cut short by a crash is never read.
//
// Threading: one thread (the main thread of the analytics client) appends and clears; the
// texts append() hands back may be read on any thread until the journal is cleared.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/KeyValueStore.h"

class QVBuriedPointJournal {
  public:
    // Opens or creates the file with room for at least capacity bytes; nullptr when the
    // file cannot be mapped.
    static std::unique_ptr<QVBuriedPointJournal> open(const std::string& path,
                                                      std::size_t capacity);
    ~QVBuriedPointJournal();
    QVBuriedPointJournal(const QVBuriedPointJournal&) = delete;
    QVBuriedPointJournal& operator=(const QVBuriedPointJournal&) = delete;

    // The record's texts as kept in the file (valid until clear()); none when the record
    // does not fit in the room left.
    std::optional<platform::KeyValueRowView> append(std::string_view table, std::string_view id,
                                                    std::string_view json);
    // Every complete record, oldest first.
    std::vector<platform::KeyValueRow> records() const;
    // Forgets every record.
    void clear();
    bool empty() const { return end_ == 0; }

  private:
    QVBuriedPointJournal(unsigned char* base, std::size_t size);

    unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
    std::size_t end_ = 0;  // where the next record goes
};
