#pragma once
// One SQLite connection per state folder (<state folder>/qv-server.sqlite), shared by the
// store and the ledger, so one transaction covers an operation's checks and every write it
// makes, whichever of the two holds the rows.
//
// Every use of the connection holds the database's recursive mutex. A Transaction holds it
// from its start to its end: the first on a thread is BEGIN IMMEDIATE ... COMMIT, one made
// inside it is a savepoint that only its own rollback undoes. Destroying a transaction that
// was not committed (an early return, an exception) rolls it back.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;

namespace qvserver {

class Database {
  public:
    // The connection to the file at path, shared while one is open; nullptr and a message on
    // failure.
    static std::shared_ptr<Database> open(const std::string& path, std::string* error = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    // A route's own lock is taken after this one: a request holds this one throughout.
    std::recursive_mutex& mutex() { return mutex_; }
    const std::string& path() const { return path_; }
    // A long run of transactions (the day's run) calls this between two: a transaction
    // waiting for the database gets in first (the mutex itself favours whoever holds it).
    void letWaitingIn();
    // Tests: runs for each row written (inserted, changed or deleted), inside the statement
    // writing it, so a crash test can die between any two writes of an operation.
    void setRowWriteHook(std::function<void()> hook);

    class Transaction {
      public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        bool ok() const { return ok_; }
        // False when it could not be made durable (it is rolled back then).
        [[nodiscard]] bool commit();

      private:
        void rollback();
        Database& db_;
        std::unique_lock<std::recursive_mutex> lock_;
        int depth_ = 0;
        bool ok_ = false;
        bool done_ = false;
    };

  private:
    Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

    std::recursive_mutex mutex_;
    sqlite3* db_;
    std::string path_;
    std::function<void()> rowWriteHook_;
    int depth_ = 0;                // open transactions, guarded by mutex_
    std::atomic<int> waiting_{0};  // transactions waiting for mutex_
    std::mutex waitingMutex_;
    std::condition_variable waitingIn_;  // waiting_ dropped to 0
};

}  // namespace qvserver
