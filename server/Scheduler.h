#pragma once
// What qv-server does by itself as its clock passes the start of each day (China time):
// standing orders (salary transfers, rent and mortgage deductions, dream plans' automatic
// turn-ins, booked credit-card repayments) and the day's earnings. Each route family adds a
// DueRunner to the router (Router.h); the scheduler runs them day by day.
//
// catchUp(now) runs every day from the one after the last day run up to the day holding
// now, in order, user by user: for each user every due day, and for each day every runner in
// the order added, with the server clock answering 00:00 of that day on this thread (so a
// move the clock jumped over is dated when it fell due, and the earnings of the days after it
// count it). Each user's catch-up is one transaction (each runner's moves are savepoints
// inside it) that also keeps the last day run for that user; the last day run for everyone is
// kept once every user has committed. So a crash leaves each user's catch-up whole or undone,
// a restart runs what is undone, and other requests wait at most for one user's, never for
// the whole run. A runner also skips what it finds done. A runner that fails for a user (it
// throws) has that day's writes undone, or keeps what it did when it reports work left
// (DueWorkLeft, Router.h), and the day is kept due for it by runner name, user and day: the
// user's next catch-up runs it again, on that day's clock, until it commits, while the other
// runners and users go on. A fresh state folder starts with the day holding its first
// catch-up; a clock set back runs nothing until it passes the last day run again.
//
// ServerCore calls catchUp when it starts, when the admin clock moves, and from runDue(); a
// request calls catchUpForRequest: its own user's days run before it is served (so its reply
// shows what fell due), everyone else's on the scheduler's own thread.
// Thread-safe: one whole catch-up at a time; a user's days run once whoever gets there first.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
    // Ends the run on the scheduler's thread after the user it is at.
    ~Scheduler();

    // Runs the days due up to nowMs for every user; returns how many days ran (0 when a
    // user's could not be kept).
    int catchUp(std::int64_t nowMs);
    // Before a request: its user's days due up to nowMs now, everyone's on the scheduler's
    // thread.
    void catchUpForRequest(const std::optional<std::string>& userId, std::int64_t nowMs);

    // The day number (days since 1970-01-01 in China time) holding a server time, and the
    // server time of its 00:00.
    static std::int64_t dayOf(std::int64_t ms);
    static std::int64_t dayStartMs(std::int64_t day);

  private:
    std::optional<std::int64_t> loadLastDay(std::int64_t today);
    // One user's due days up to today, with the retries kept for them, in one transaction;
    // with allDone, the same transaction marks the run done up to that day for everyone.
    bool runUser(const std::string& userId, std::int64_t today,
                 std::optional<std::int64_t> allDone);
    bool markRun(std::int64_t today);
    // One runner's day for one user, in a savepoint; false when it did not commit.
    bool runOne(const NamedDueRunner& runner, const std::string& userId, std::int64_t day);
    bool keepDue(const NamedDueRunner& runner, const std::string& userId, std::int64_t day);
    void runRetries(const std::string& userId);
    void runInBackground();

    Database& database_;
    Store& store_;
    Ledger& ledger_;
    const ServerClock& clock_;
    const Router& router_;
    std::mutex mutex_;
    // The last day run, once read from the database; a request compares without the mutex.
    std::atomic<std::int64_t> lastDay_{INT64_MIN};

    std::mutex backgroundMutex_;  // guards what follows
    std::condition_variable backgroundWake_;
    std::thread background_;
    std::int64_t backgroundDueMs_ = 0;  // a catch-up asked for up to this time; 0: none
    std::atomic<bool> stopping_{false};
};

}  // namespace qvserver
