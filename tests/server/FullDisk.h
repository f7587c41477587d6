#pragma once
// A full disk for tests: the database's file may grow by only a few pages more (SQLite's
// max_page_count, on the connection the store writes with), so a larger write fails as on
// a disk with no room (SQLITE_FULL).

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "server/Database.h"

namespace qvserver::fixture {

// The file may grow by `pages` more; true once set.
inline bool leaveRoomForPages(Database& database, std::int64_t pages) {
    std::lock_guard lock(database.mutex());
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(database.handle(), "PRAGMA page_count", -1, &count, nullptr) !=
        SQLITE_OK)
        return false;
    const bool read = sqlite3_step(count) == SQLITE_ROW;
    const std::int64_t now = read ? sqlite3_column_int64(count, 0) : 0;
    sqlite3_finalize(count);
    const std::string limit = "PRAGMA max_page_count = " + std::to_string(now + pages);
    return read &&
           sqlite3_exec(database.handle(), limit.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Room again, as much as SQLite allows.
inline bool endFullDisk(Database& database) {
    std::lock_guard lock(database.mutex());
    return sqlite3_exec(database.handle(), "PRAGMA max_page_count = 4294967294", nullptr, nullptr,
                        nullptr) == SQLITE_OK;
}

}  // namespace qvserver::fixture
