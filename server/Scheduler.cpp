#include "server/Scheduler.h"

#include <sqlite3.h>

#include <climits>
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
    "CREATE TABLE IF NOT EXISTS scheduleRuns (name TEXT PRIMARY KEY, day INTEGER NOT NULL)";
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

std::int64_t Scheduler::loadLastDay(std::int64_t today) {
    std::lock_guard lock(database_.mutex());
    sqlite3* db = database_.handle();
    Database::Transaction tx(database_);
    if (!tx.ok() || !exec(db, kScheduleSchema)) return today - 1;
    Statement select(db, "SELECT day FROM scheduleRuns WHERE name = ?");
    select.bindText(1, kDaysRun);
    const std::int64_t last = select.step() ? select.integer(0) : today - 1;
    (void)tx.commit();
    return last;
}

int Scheduler::catchUp(std::int64_t nowMs) {
    const std::int64_t today = dayOf(nowMs);
    if (lastDay_.load() >= today) return 0;
    std::lock_guard lock(mutex_);
    if (lastDay_.load() == INT64_MIN) lastDay_ = loadLastDay(today);
    const std::int64_t from = lastDay_.load() + 1;
    if (from > today) return 0;
    // The whole catch-up commits together: a crash leaves it undone, to be run again.
    Database::Transaction tx(database_);
    if (!tx.ok()) return 0;
    for (std::int64_t day = from; day <= today; ++day) runDay(day);
    Statement save(database_.handle(),
                   "INSERT INTO scheduleRuns (name, day) VALUES (?, ?) "
                   "ON CONFLICT(name) DO UPDATE SET day = excluded.day");
    save.bindText(1, kDaysRun).bind(2, today);
    if (!save.run() || !tx.commit()) return 0;
    lastDay_ = today;
    return static_cast<int>(today - from + 1);
}

void Scheduler::runDay(std::int64_t day) {
    std::vector<std::string> users;
    Statement select(database_.handle(), "SELECT userId FROM users ORDER BY createdMs, userId");
    while (select.step()) users.push_back(select.text(0));
    const std::int64_t at = dayStartMs(day);
    ServerClock::Scope scope(clock_, at);
    for (const auto& userId : users) {
        for (const auto& runner : router_.dueRunners()) {
            RequestContext ctx;
            ctx.method = "POST";
            ctx.userId = userId;
            ctx.nowMs = at;
            ctx.store = &store_;
            ctx.ledger = &ledger_;
            ctx.clock = &clock_;
            // A runner that throws has its open transaction rolled back; the others still run.
            try {
                runner(ctx);
            } catch (...) {
            }
        }
    }
}

}  // namespace qvserver
