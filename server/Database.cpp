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
// Log pages after which the checkpointer is woken (SQLite's own default), and after which the
// writer checkpoints itself because the thread is behind.
constexpr int kCheckpointPages = 1000;
constexpr int kWriterCheckpointPages = 64 * kCheckpointPages;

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
    // Replaces SQLite's checkpoint after each commit that passes the limit.
    sqlite3_wal_hook(db, &Database::onWalCommit, shared.get());
    shared->checkpointer_ = std::thread([raw = shared.get()] { raw->checkpointInBackground(); });
    open[path] = shared;
    return shared;
}

int Database::onWalCommit(void* self, sqlite3* db, const char*, int pages) {
    auto* database = static_cast<Database*>(self);
    if (pages >= kWriterCheckpointPages)
        (void)sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else if (pages >= kCheckpointPages)
        database->wakeCheckpointer();
    return SQLITE_OK;
}

void Database::wakeCheckpointer() {
    // One wake pending at most: the semaphore never counts past one.
    if (!checkpointWanted_.exchange(true)) checkpointDue_.release();
}

void Database::checkpointInBackground() {
    sqlite3* own = nullptr;
    for (;;) {
        checkpointDue_.acquire();
        checkpointWanted_ = false;
        if (stopping_) break;
        // A connection knows the file's log only once it has read the file.
        if (!own &&
            (sqlite3_open_v2(path_.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
             !exec(own, "PRAGMA schema_version"))) {
            sqlite3_close(own);
            own = nullptr;
        }
        // Passive: it copies what no reader needs and never holds up the writer. It goes on
        // until the whole log is in the file, so the next write starts the log afresh.
        // A pass that copies nothing new (a reader holds the rest) waits for the next wake.
        int logged = 0, copied = -1, before = -2;
        while (own && !stopping_ && copied < logged && copied != before) {
            before = copied;
            if (sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged,
                                          &copied) != SQLITE_OK)
                break;
        }
    }
    sqlite3_close(own);
}

Database::~Database() {
    stopping_ = true;
    wakeCheckpointer();
    if (checkpointer_.joinable()) checkpointer_.join();
    {
        std::lock_guard lock(mutex_);
        (void)commitGroup();
    }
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

void Database::Mutex::acquire(bool joining) {
    if (!mutex_.try_lock()) {
        ++db_.waiting_;
        mutex_.lock();
        if (--db_.waiting_ == 0) {
            std::lock_guard waiting(db_.waitingMutex_);
            db_.waitingIn_.notify_all();
        }
    }
    // The first hold outside a transaction: what is pending commits before it reads.
    if (db_.holds_++ == 0 && !joining) (void)db_.commitGroup();
}

bool Database::Mutex::try_lock() {
    if (!mutex_.try_lock()) return false;
    if (db_.holds_++ == 0) (void)db_.commitGroup();
    return true;
}

void Database::Mutex::unlock() {
    --db_.holds_;
    mutex_.unlock();
}

bool Database::commitGroup() {
    if (!group_) return true;
    const bool committed = control(db_, "COMMIT");
    if (!committed) control(db_, "ROLLBACK");
    std::shared_ptr<Group> group = std::move(group_);
    group_.reset();
    groupMembers_ = 0;
    {
        std::lock_guard lock(groupMutex_);
        group->done = true;
        group->committed = committed;
    }
    groupDone_.notify_all();
    return committed;
}

bool Database::othersWillCommit() const {
    // Only a transaction that is this thread's one hold: else the thread keeps the mutex while
    // it waits. The group stays bounded, so its members' replies wait little.
    constexpr int kMaxGroup = 64;
    return waiting_.load() > 0 && holds_ == 1 && groupMembers_ < kMaxGroup;
}

bool Database::awaitGroup(const std::shared_ptr<Group>& group) {
    std::unique_lock lock(groupMutex_);
    while (!group->done) {
        // Whoever waited may have gone another way: then this member commits the group itself
        // (a plain hold of the mutex commits what is open).
        if (groupDone_.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout &&
            !group->done) {
            lock.unlock();
            { std::lock_guard hold(mutex_); }
            lock.lock();
        }
    }
    return group->committed;
}

Database::Transaction::Transaction(Database& db) : db_(db) {
    db_.mutex_.acquire(true);
    depth_ = db_.depth_++;
    if (depth_ > 0) {
        ok_ = control(db_.db_, "SAVEPOINT " + savepointName(depth_));
        return;
    }
    // The open group was lost (SQLite ends a transaction itself on some errors): its members
    // are told it was not kept, and a new one begins.
    if (db_.group_ && sqlite3_get_autocommit(db_.db_)) (void)db_.commitGroup();
    if (!db_.group_) {
        if (!control(db_.db_, "BEGIN IMMEDIATE")) return;
        db_.group_ = std::make_shared<Group>();
    }
    ok_ = control(db_.db_, "SAVEPOINT " + savepointName(0));
}

Database::Transaction::~Transaction() {
    if (!done_) rollback();
    leave();
}

void Database::Transaction::leave() {
    if (!held_) return;
    held_ = false;
    --db_.depth_;
    db_.mutex_.unlock();
}

void Database::Transaction::rollback() {
    done_ = true;
    if (ok_) {
        const std::string name = savepointName(depth_);
        control(db_.db_, "ROLLBACK TO " + name);
        control(db_.db_, "RELEASE " + name);
    }
    // Undone alone; what others left pending commits unless someone waiting will.
    if (depth_ == 0 && !db_.othersWillCommit()) (void)db_.commitGroup();
}

bool Database::Transaction::commit() { return finish(false); }

bool Database::Transaction::commitWithOthers() { return finish(true); }

bool Database::Transaction::finish(bool withOthers) {
    if (done_) return false;
    if (!ok_ || !control(db_.db_, "RELEASE " + savepointName(depth_))) {
        rollback();
        return false;
    }
    done_ = true;
    if (depth_ > 0) return true;
    ++db_.groupMembers_;
    if (!withOthers || !db_.othersWillCommit()) return db_.commitGroup();
    auto group = db_.group_;
    leave();
    return db_.awaitGroup(group);
}

}  // namespace qvserver
