#include "server/Scheduler.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "server/Database.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/ServerClock.h"
#include "server/SqlStatement.h"
#include "server/Store.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

constexpr const char kScheduleSchema[] =
    "CREATE TABLE IF NOT EXISTS scheduleRuns (name TEXT PRIMARY KEY, day INTEGER NOT NULL);"
    // A runner's day for one user that did not commit: run again on the next pass.
    "CREATE TABLE IF NOT EXISTS scheduleRetries (runner TEXT NOT NULL, userId TEXT NOT NULL, "
    "day INTEGER NOT NULL, PRIMARY KEY (runner, userId, day));"
    "CREATE INDEX IF NOT EXISTS scheduleRetriesByUser ON scheduleRetries(userId);"
    // The last day run for one user, while the whole run that day is under way.
    "CREATE TABLE IF NOT EXISTS scheduleUserRuns (userId TEXT PRIMARY KEY, day INTEGER NOT NULL)";
constexpr const char kDaysRun[] = "days";

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

Scheduler::Scheduler(Database& database, Store& store, Ledger& ledger, const ServerClock& clock,
                     const Router& router)
    : database_(database), store_(store), ledger_(ledger), clock_(clock), router_(router) {}

Scheduler::~Scheduler() {
    {
        std::lock_guard lock(backgroundMutex_);
        stopping_ = true;
    }
    backgroundWake_.notify_all();
    if (background_.joinable()) background_.join();
}

std::int64_t Scheduler::dayOf(std::int64_t ms) { return floorDiv(ms + kChinaOffsetMs, kDayMs); }

std::int64_t Scheduler::dayStartMs(std::int64_t day) { return day * kDayMs - kChinaOffsetMs; }

std::optional<std::int64_t> Scheduler::loadLastDay(std::int64_t today) {
    std::lock_guard lock(database_.mutex());
    sqlite3* db = database_.handle();
    Database::Transaction tx(database_);
    // Unreadable: nothing runs now, rather than days skipped as if they had run.
    if (!tx.ok() || !exec(db, kScheduleSchema)) return std::nullopt;
    Statement select(db, "SELECT day FROM scheduleRuns WHERE name = ?");
    select.bindText(1, kDaysRun);
    const std::int64_t last = select.step() ? select.integer(0) : today - 1;
    if (!select.ok() || !tx.commit()) return std::nullopt;
    return last;
}

int Scheduler::catchUp(std::int64_t nowMs) {
    const std::int64_t today = dayOf(nowMs);
    if (lastDay_.load() >= today) return 0;
    std::lock_guard lock(mutex_);
    if (lastDay_.load() == INT64_MIN) {
        const auto last = loadLastDay(today);
        if (!last) return 0;
        lastDay_ = *last;
    }
    const std::int64_t from = lastDay_.load() + 1;
    if (from > today) return 0;
    std::vector<std::string> users;
    {
        std::lock_guard read(database_.mutex());
        Statement select(database_.handle(), "SELECT userId FROM users ORDER BY createdMs, userId");
        while (select.step()) users.push_back(select.text(0));
        if (!select.ok()) return 0;
    }
    // One user's catch-up that cannot even keep its unfinished work due holds back neither
    // the others nor their next days; the run stays due for it. The last user's transaction
    // also marks the run done, so a run for one user is one transaction, as it always was.
    bool whole = true;
    for (std::size_t i = 0; i < users.size(); ++i) {
        if (stopping_) return 0;
        database_.letWaitingIn();
        const bool last = i + 1 == users.size();
        whole =
            runUser(users[i], today, last && whole ? std::optional(today) : std::nullopt) && whole;
    }
    if (!whole) return 0;
    if (users.empty()) {
        std::lock_guard write(database_.mutex());
        Database::Transaction tx(database_);
        if (!tx.ok() || !markRun(today) || !tx.commit()) return 0;
    }
    return static_cast<int>(today - from + 1);
}

bool Scheduler::markRun(std::int64_t today) {
    Statement save(database_.handle(),
                   "INSERT INTO scheduleRuns (name, day) VALUES (?, ?) "
                   "ON CONFLICT(name) DO UPDATE SET day = excluded.day");
    save.bindText(1, kDaysRun).bind(2, today);
    // Whoever joins from now on starts at today; the users' own marks are done with.
    Statement clear(database_.handle(), "DELETE FROM scheduleUserRuns WHERE day <= ?");
    clear.bind(1, today);
    if (!save.run() || !clear.run()) return false;
    // Set while the transaction still holds the database, so a user's catch-up reading it
    // next sees the day done.
    lastDay_ = today;
    return true;
}

void Scheduler::catchUpForRequest(const std::optional<std::string>& userId, std::int64_t nowMs) {
    const std::int64_t today = dayOf(nowMs);
    // Before the first whole catch-up (at start) nothing is known of what ran.
    if (lastDay_.load() >= today || lastDay_.load() == INT64_MIN) return;
    {
        std::lock_guard lock(backgroundMutex_);
        if (stopping_) return;
        backgroundDueMs_ = std::max(backgroundDueMs_, nowMs);
        if (!background_.joinable()) background_ = std::thread([this] { runInBackground(); });
    }
    backgroundWake_.notify_one();
    if (userId) (void)runUser(*userId, today, std::nullopt);
}

void Scheduler::runInBackground() {
    std::unique_lock lock(backgroundMutex_);
    for (;;) {
        backgroundWake_.wait(lock, [this] { return stopping_ || backgroundDueMs_ != 0; });
        if (stopping_) return;
        const std::int64_t dueMs = backgroundDueMs_;
        backgroundDueMs_ = 0;
        lock.unlock();
        (void)catchUp(dueMs);
        lock.lock();
    }
}

bool Scheduler::runUser(const std::string& userId, std::int64_t today,
                        std::optional<std::int64_t> allDone) {
    Database::Transaction tx(database_);
    if (!tx.ok()) return false;
    Statement mark(database_.handle(), "SELECT day FROM scheduleUserRuns WHERE userId = ?");
    mark.bindText(1, userId);
    const std::int64_t last = std::max(lastDay_.load(), mark.step() ? mark.integer(0) : INT64_MIN);
    if (!mark.ok()) return false;
    if (last < today) {
        runRetries(userId);
        for (std::int64_t day = last + 1; day <= today; ++day)
            for (const auto& runner : router_.dueRunners())
                if (!runOne(runner, userId, day) && !keepDue(runner, userId, day)) return false;
        Statement save(database_.handle(),
                       "INSERT INTO scheduleUserRuns (userId, day) VALUES (?, ?) "
                       "ON CONFLICT(userId) DO UPDATE SET day = excluded.day");
        save.bindText(1, userId).bind(2, today);
        if (!save.run()) return false;
    }
    const std::int64_t before = lastDay_.load();
    if (allDone && !markRun(*allDone)) return false;
    if (tx.commitWithOthers()) return true;
    lastDay_ = before;
    return false;
}

bool Scheduler::runOne(const NamedDueRunner& runner, const std::string& userId, std::int64_t day) {
    const std::int64_t at = dayStartMs(day);
    ServerClock::Scope scope(clock_, at);
    RequestContext ctx;
    ctx.method = "POST";
    ctx.userId = userId;
    ctx.nowMs = at;
    ctx.store = &store_;
    ctx.ledger = &ledger_;
    ctx.clock = &clock_;
    // The runner's writes are one savepoint: an unforeseen throw undoes them all, whatever it
    // committed on its way; work it reports left undone keeps what it did.
    Database::Transaction one(database_);
    if (!one.ok()) return false;
    try {
        runner.run(ctx);
    } catch (const DueWorkLeft&) {
        (void)one.commit();
        return false;
    } catch (...) {
        return false;
    }
    return one.commit();
}

bool Scheduler::keepDue(const NamedDueRunner& runner, const std::string& userId, std::int64_t day) {
    Statement keep(database_.handle(),
                   "INSERT OR IGNORE INTO scheduleRetries (runner, userId, day) VALUES (?, ?, ?)");
    keep.bindText(1, runner.name).bindText(2, userId).bind(3, day);
    return keep.run();
}

void Scheduler::runRetries(const std::string& userId) {
    struct Due {
        std::string runner;
        std::int64_t day;
    };
    std::vector<Due> due;
    Statement select(
        database_.handle(),
        "SELECT runner, day FROM scheduleRetries WHERE userId = ? ORDER BY day, rowid");
    select.bindText(1, userId);
    while (select.step()) due.push_back({select.text(0), select.integer(1)});
    for (const auto& d : due) {
        const NamedDueRunner* runner = nullptr;
        for (const auto& r : router_.dueRunners())
            if (r.name == d.runner) runner = &r;
        // A runner this server no longer has leaves nothing it could run.
        if (runner && !runOne(*runner, userId, d.day)) continue;
        Statement done(database_.handle(),
                       "DELETE FROM scheduleRetries WHERE runner = ? AND userId = ? AND day = ?");
        done.bindText(1, d.runner).bindText(2, userId).bind(3, d.day);
        (void)done.run();
    }
}

}  // namespace qvserver
