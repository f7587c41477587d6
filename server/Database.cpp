#include "server/Database.h"

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <unordered_map>

#include "server/SqlStatement.h"

namespace qvserver {
namespace {

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::weak_ptr<Database>>& registry() {
    static std::map<std::string, std::weak_ptr<Database>> open;
    return open;
}

std::string savepointName(int depth) { return "nested" + std::to_string(depth); }

// One statement of transaction control, kept like the others.
bool control(sqlite3* db, const std::string& sql) {
    Statement statement(db, sql.c_str());
    return statement.run();
}

// The statements each open connection keeps, by their SQL.
struct KeptStatements {
    std::mutex mutex;
    std::unordered_multimap<std::string, sqlite3_stmt*> idle;
};
constexpr std::size_t kMaxKeptStatements = 512;

std::mutex& keptMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<sqlite3*, std::shared_ptr<KeptStatements>>& kept() {
    static std::unordered_map<sqlite3*, std::shared_ptr<KeptStatements>> byConnection;
    return byConnection;
}

std::shared_ptr<KeptStatements> keptFor(sqlite3* db) {
    std::lock_guard lock(keptMutex());
    auto it = kept().find(db);
    return it == kept().end() ? nullptr : it->second;
}

void forgetKept(sqlite3* db) {
    std::shared_ptr<KeptStatements> statements;
    {
        std::lock_guard lock(keptMutex());
        auto it = kept().find(db);
        if (it == kept().end()) return;
        statements = std::move(it->second);
        kept().erase(it);
    }
    std::lock_guard lock(statements->mutex);
    for (auto& [sql, stmt] : statements->idle) sqlite3_finalize(stmt);
    statements->idle.clear();
}

}  // namespace

sqlite3_stmt* takeStatement(sqlite3* db, const char* sql) {
    const auto statements = keptFor(db);
    if (statements) {
        std::lock_guard lock(statements->mutex);
        if (auto it = statements->idle.find(sql); it != statements->idle.end()) {
            sqlite3_stmt* stmt = it->second;
            statements->idle.erase(it);
            return stmt;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, statements ? SQLITE_PREPARE_PERSISTENT : 0, &stmt,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

void giveBackStatement(sqlite3* db, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (const auto statements = keptFor(db)) {
        std::lock_guard lock(statements->mutex);
        if (statements->idle.size() < kMaxKeptStatements) {
            statements->idle.emplace(sqlite3_sql(stmt), stmt);
            return;
        }
    }
    sqlite3_finalize(stmt);
}

std::shared_ptr<Database> Database::open(const std::string& path, std::string* error) {
    std::lock_guard lock(registryMutex());
    auto& open = registry();
    if (auto it = open.find(path); it != open.end()) {
        if (auto shared = it->second.lock()) return shared;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    // WAL with NORMAL sync: a commit is in the log before it returns, so a killed process
    // loses nothing committed; only the OS going down may lose the last commits, which a
    // back end's disk would hold. No disk sync waits on each request.
    if (rc != SQLITE_OK || !exec(db, "PRAGMA journal_mode=WAL") ||
        !exec(db, "PRAGMA synchronous=NORMAL")) {
        if (error)
            *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    {
        std::lock_guard keptLock(keptMutex());
        kept()[db] = std::make_shared<KeptStatements>();
    }
    std::shared_ptr<Database> shared(new Database(db, path));
    open[path] = shared;
    return shared;
}

Database::~Database() {
    {
        std::lock_guard lock(registryMutex());
        auto& open = registry();
        if (auto it = open.find(path_); it != open.end() && it->second.expired()) open.erase(it);
    }
    forgetKept(db_);
    sqlite3_close(db_);
}

void Database::setRowWriteHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    rowWriteHook_ = std::move(hook);
    auto onRow = [](void* self, int, const char*, const char*, sqlite3_int64) {
        static_cast<Database*>(self)->rowWriteHook_();
    };
    sqlite3_update_hook(db_, rowWriteHook_ ? +onRow : nullptr, this);
}

void Database::letWaitingIn() {
    if (waiting_.load() == 0) return;
    // Bounded, so a steady stream of requests slows the run without stopping it.
    std::unique_lock lock(waitingMutex_);
    waitingIn_.wait_for(lock, std::chrono::milliseconds(10),
                        [this] { return waiting_.load() == 0; });
}

Database::Transaction::Transaction(Database& db) : db_(db), lock_(db.mutex_, std::defer_lock) {
    if (!lock_.try_lock()) {
        ++db_.waiting_;
        lock_.lock();
        if (--db_.waiting_ == 0) {
            std::lock_guard waiting(db_.waitingMutex_);
            db_.waitingIn_.notify_all();
        }
    }
    depth_ = db_.depth_++;
    ok_ = control(db_.db_, depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT " + savepointName(depth_));
}

Database::Transaction::~Transaction() {
    if (!done_) rollback();
    --db_.depth_;
}

void Database::Transaction::rollback() {
    done_ = true;
    if (!ok_) return;
    if (depth_ == 0) {
        control(db_.db_, "ROLLBACK");
    } else {
        const std::string name = savepointName(depth_);
        control(db_.db_, "ROLLBACK TO " + name);
        control(db_.db_, "RELEASE " + name);
    }
}

bool Database::Transaction::commit() {
    if (!ok_ || done_) {
        rollback();
        return false;
    }
    const bool committed =
        control(db_.db_, depth_ == 0 ? "COMMIT" : "RELEASE " + savepointName(depth_));
    if (!committed) {
        rollback();
        return false;
    }
    done_ = true;
    return true;
}

}  // namespace qvserver
