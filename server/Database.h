#pragma once
// One SQLite connection per state folder (<state folder>/qv-server.sqlite), shared by the
// store and the ledger, so one transaction covers an operation's checks and every write it
// makes, whichever of the two holds the rows.
//
// Checkpoints (copying the write-ahead log into the file, with its disk syncs) run on a thread
// of their own over a second connection, so no request waits for them; a log the thread
// cannot keep short is checkpointed by the writer itself.
//
// Every use of the connection holds the database's mutex (recursive). A Transaction holds it
// from its start to its end: the first on a thread is one operation, one made inside it a
// savepoint that only its own rollback undoes. Destroying a transaction that was not committed
// (an early return, an exception) rolls it back.
//
// Group commit: an operation is a savepoint inside one SQLite transaction that several
// operations share. When an operation ends (commitWithOthers) while others wait for the
// connection, it leaves the transaction open for them and waits, without the mutex, until the
// one that ends with no one waiting commits them all; it answers only then, with the group's
// outcome, so no reply promises what a crash could undo. Each operation's checks and writes stay
// one unit (its savepoint), run alone (the mutex), and see the writes of those before it, which
// commit with it or not at all. A use of the connection outside a transaction first commits what is
// pending, so a plain read never sees what might not be kept.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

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

    // The connection's mutex (see above); it counts who waits for it.
    class Mutex {
      public:
        void lock() { acquire(false); }
        void unlock();
        bool try_lock();

      private:
        friend class Database;
        explicit Mutex(Database& db) : db_(db) {}
        // joining: a transaction taking its place in the open group, which it must not commit.
        void acquire(bool joining);
        Database& db_;
        std::recursive_mutex mutex_;
    };
    // A route's own lock is taken after this one: a request holds this one throughout.
    Mutex& mutex() { return mutex_; }
    const std::string& path() const { return path_; }
    // A long run of transactions (the day's run) calls this between two: a transaction
    // waiting for the database gets in first (the mutex itself favours whoever holds it).
    void letWaitingIn();
    // Threads waiting for the mutex now.
    int waiting() const { return waiting_.load(); }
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
        // False when it could not be made durable (it is rolled back then). An outermost one
        // commits the group, with what others left pending in it.
        [[nodiscard]] bool commit();
        // The same, except that while others wait for the connection an outermost one leaves
        // the group open to them and answers once it is committed. Only where the thread
        // holds no other lock that whoever commits might need (a whole request, a user's day).
        [[nodiscard]] bool commitWithOthers();

      private:
        void rollback();
        bool finish(bool withOthers);
        // Out of the transaction: the mutex given back (the depth first, while it is held).
        void leave();
        Database& db_;
        int depth_ = 0;
        bool ok_ = false;
        bool done_ = false;
        bool held_ = true;
    };

  private:
    Database(sqlite3* db, std::string path) : mutex_(*this), db_(db), path_(std::move(path)) {}
    static int onWalCommit(void* self, sqlite3* db, const char* name, int pages);
    void checkpointInBackground();
    void wakeCheckpointer();

    // One group's outcome, which its waiting members read.
    struct Group {
        bool done = false;
        bool committed = false;
    };
    // Holding the mutex: commits the open group, if any; false when it could not be kept.
    bool commitGroup();
    // Holding the mutex: whether an operation ending now may leave the group to the next.
    bool othersWillCommit() const;
    // Until the group is done (committing it if it stays open with no one to do it).
    bool awaitGroup(const std::shared_ptr<Group>& group);

    Mutex mutex_;
    sqlite3* db_;
    std::string path_;
    std::function<void()> rowWriteHook_;
    // Guarded by mutex_: holds of it by its owner, open transactions, the group.
    int holds_ = 0;
    int depth_ = 0;
    std::shared_ptr<Group> group_;  // the open SQLite transaction; null when none
    int groupMembers_ = 0;          // operations committed into it
    std::atomic<int> waiting_{0};   // threads waiting for mutex_
    std::mutex waitingMutex_;
    std::condition_variable waitingIn_;  // waiting_ dropped to 0
    std::mutex groupMutex_;
    std::condition_variable groupDone_;

    // Woken by commits past the limit; no lock, so a forked child's commit cannot hang on one.
    std::binary_semaphore checkpointDue_{0};
    std::atomic<bool> checkpointWanted_{false};
    std::atomic<bool> stopping_{false};
    std::thread checkpointer_;
};

}  // namespace qvserver
