#include "server/Database.h"

#include <sqlite3.h>

#include <map>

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

}  // namespace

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
    if (rc != SQLITE_OK || !exec(db, "PRAGMA journal_mode=WAL")) {
        if (error)
            *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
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

Database::Transaction::Transaction(Database& db) : db_(db), lock_(db.mutex_) {
    depth_ = db_.depth_++;
    ok_ = depth_ == 0 ? exec(db_.db_, "BEGIN IMMEDIATE")
                      : exec(db_.db_, ("SAVEPOINT " + savepointName(depth_)).c_str());
}

Database::Transaction::~Transaction() {
    if (!done_) rollback();
    --db_.depth_;
}

void Database::Transaction::rollback() {
    done_ = true;
    if (!ok_) return;
    if (depth_ == 0) {
        exec(db_.db_, "ROLLBACK");
    } else {
        const std::string name = savepointName(depth_);
        exec(db_.db_, ("ROLLBACK TO " + name).c_str());
        exec(db_.db_, ("RELEASE " + name).c_str());
    }
}

bool Database::Transaction::commit() {
    if (!ok_ || done_) {
        rollback();
        return false;
    }
    const bool committed = depth_ == 0
                               ? exec(db_.db_, "COMMIT")
                               : exec(db_.db_, ("RELEASE " + savepointName(depth_)).c_str());
    if (!committed) {
        rollback();
        return false;
    }
    done_ = true;
    return true;
}

}  // namespace qvserver
