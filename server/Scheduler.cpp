#include "server/Scheduler.h"

#include <sqlite3.h>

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
    "day INTEGER NOT NULL, PRIMARY KEY (runner, userId, day))";
constexpr const char kDaysRun[] = "days";

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

Scheduler::Scheduler(Database& database, Store& store, Ledger& ledger, const ServerClock& clock,
                     const Router& router)
    : database_(database), store_(store), ledger_(ledger), clock_(clock), router_(router) {}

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
    // The whole catch-up commits together: a crash leaves it undone, to be run again.
    Database::Transaction tx(database_);
    if (!tx.ok()) return 0;
    runRetries();
    // A day whose unfinished work cannot even be kept due is not marked run.
    for (std::int64_t day = from; day <= today; ++day)
        if (!runDay(day)) return 0;
    Statement save(database_.handle(),
                   "INSERT INTO scheduleRuns (name, day) VALUES (?, ?) "
                   "ON CONFLICT(name) DO UPDATE SET day = excluded.day");
    save.bindText(1, kDaysRun).bind(2, today);
    if (!save.run() || !tx.commit()) return 0;
    lastDay_ = today;
    return static_cast<int>(today - from + 1);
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

void Scheduler::runRetries() {
    struct Due {
        std::string runner;
        std::string userId;
        std::int64_t day;
    };
    std::vector<Due> due;
    Statement select(database_.handle(),
                     "SELECT runner, userId, day FROM scheduleRetries ORDER BY day, rowid");
    while (select.step()) due.push_back({select.text(0), select.text(1), select.integer(2)});
    for (const auto& d : due) {
        const NamedDueRunner* runner = nullptr;
        for (const auto& r : router_.dueRunners())
            if (r.name == d.runner) runner = &r;
        // A runner this server no longer has leaves nothing it could run.
        if (runner && !runOne(*runner, d.userId, d.day)) continue;
        Statement done(database_.handle(),
                       "DELETE FROM scheduleRetries WHERE runner = ? AND userId = ? AND day = ?");
        done.bindText(1, d.runner).bindText(2, d.userId).bind(3, d.day);
        (void)done.run();
    }
}

bool Scheduler::runDay(std::int64_t day) {
    std::vector<std::string> users;
    Statement select(database_.handle(), "SELECT userId FROM users ORDER BY createdMs, userId");
    while (select.step()) users.push_back(select.text(0));
    if (!select.ok()) return false;
    // One user's runner that fails holds back neither the others nor the next days.
    for (const auto& userId : users)
        for (const auto& runner : router_.dueRunners())
            if (!runOne(runner, userId, day) && !keepDue(runner, userId, day)) return false;
    return true;
}

}  // namespace qvserver
