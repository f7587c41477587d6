#pragma once
// One prepared SQLite statement for the server's stores; values are always bound, never
// spliced into SQL. On a connection the Database opened, a statement once prepared is kept
// for the next use of the same SQL (reset, bindings cleared), so a request or the day's run
// does not parse its SQL again each time.

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace qvserver {

// A prepared statement for sql, from the connection's kept ones when it has one idle;
// nullptr when it does not prepare. Database.cpp.
sqlite3_stmt* takeStatement(sqlite3* db, const char* sql);
// Back for the next use (or finalized on a connection that keeps none).
void giveBackStatement(sqlite3* db, sqlite3_stmt* stmt);

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db), stmt_(takeStatement(db, sql)) {
        ok_ = stmt_ != nullptr;
    }
    ~Statement() {
        if (stmt_) giveBackStatement(db_, stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
        if (ok_)
            sqlite3_bind_blob(stmt_, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindText(int index, const std::string& text) {
        if (ok_)
            sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, std::int64_t value) {
        if (ok_) sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // True while a row is available.
    bool step() {
        if (!ok_) return false;
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) ok_ = false;
        return false;
    }
    // False once preparing or a step failed (a query that stopped short of its rows).
    bool ok() const { return ok_; }
    // Runs a statement without rows; true on success.
    bool run() {
        step();
        return ok_;
    }
    std::string text(int column) const {
        const void* data = sqlite3_column_blob(stmt_, column);
        int size = sqlite3_column_bytes(stmt_, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                    : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

inline bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace qvserver
