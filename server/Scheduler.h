#pragma once
// What qv-server does by itself as its clock passes the start of each day (China time):
// standing orders (salary transfers, rent and mortgage deductions, dream plans' automatic
// turn-ins, booked credit-card repayments) and the day's earnings. Each route family adds a
// DueRunner to the router (Router.h); the scheduler runs them day by day.
//
// catchUp(now) runs every day from the one after the last day run up to the day holding
// now, in order; for each day every user, and for each user every runner in the order
// added, with the server clock answering 00:00 of that day on this thread (so a move the
// clock jumped over is dated when it fell due, and the earnings of the days after it count
// it). A catch-up is one transaction (each runner's moves are savepoints inside it), and the
// last day run is kept with it in the database: a crash leaves the whole catch-up undone and
// a restart runs it again; a runner also skips what it finds done. A runner that fails for a
// user (it throws) has that day's writes undone, or keeps what it did when it reports work
// left (DueWorkLeft, Router.h), and the day is kept due for it by runner name, user and day:
// every later catch-up runs it again, on that day's clock, until it commits, while the other
// runners and users go on. A fresh state folder starts with the day holding its first
// catch-up; a clock set back runs nothing until it passes the last day run again.
//
// ServerCore calls catchUp when it starts, before every request it serves, when the admin clock
// moves, and from runDue(). Thread-safe: one catch-up at a time; a request that arrives meanwhile
// waits for it, so its reply already shows what fell due.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace qvserver {

class Database;
class Store;
class Ledger;
class ServerClock;
class Router;
struct NamedDueRunner;

class Scheduler {
  public:
    Scheduler(Database& database, Store& store, Ledger& ledger, const ServerClock& clock,
              const Router& router);

    // Runs the days due up to nowMs; returns how many days ran.
    int catchUp(std::int64_t nowMs);

    // The day number (days since 1970-01-01 in China time) holding a server time, and the
    // server time of its 00:00.
    static std::int64_t dayOf(std::int64_t ms);
    static std::int64_t dayStartMs(std::int64_t day);

  private:
    std::optional<std::int64_t> loadLastDay(std::int64_t today);
    bool runDay(std::int64_t day);
    // One runner's day for one user, in a savepoint; false when it did not commit.
    bool runOne(const NamedDueRunner& runner, const std::string& userId, std::int64_t day);
    bool keepDue(const NamedDueRunner& runner, const std::string& userId, std::int64_t day);
    void runRetries();

    Database& database_;
    Store& store_;
    Ledger& ledger_;
    const ServerClock& clock_;
    const Router& router_;
    std::mutex mutex_;
    // The last day run, once read from the database; a request compares without the mutex.
    std::atomic<std::int64_t> lastDay_{INT64_MIN};
};

}  // namespace qvserver
