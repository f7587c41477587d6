#pragma once
// Slow secret work kept off the store: the PBKDF2 of a payment password's or a biometric
// credential's check, and the hash of a new one, never runs while a request holds the
// database, so one user's hash does not hold up everyone else's request.
//
// How: ServerCore runs a route's handler inside a SecretWork::Scope. When the handler asks
// secretMatchesInRequest / hashSecretInRequest for work not yet done for this request, the
// call notes what it needs and throws SecretWorkNeeded; ServerCore undoes the handler's
// writes, lets go of the database, has the work done through the gate below, and runs the
// handler again, which now finds the result. A check compares, in constant time, the digest
// derived for the very stored hash it reads on that run: a password changed meanwhile is
// derived again, never trusted. The run that answers does all its checks and writes in one
// transaction, so wrong-try counts and locks read and written there stay exact however many
// checks run at once. Outside a scope (admin calls, tests, the day's run) both work at once.
//
// SecretHashGate bounds the work: a session (or, for a request without one, an address) has
// one piece running at a time and at most kSecretWorkPerKey admitted; at most `workers` run
// at once (the machine's cores); at most `queue` wait, served in the order they came (a
// session's next piece after the pieces of others that came before it). Work past a bound
// is refused at once and the request answered busy (-500), which the app shows as "try
// again later".

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qvserver {

class SecretHashGate;

inline constexpr int kSecretWorkPerKey = 8;

// Thrown by the *InRequest calls for work still to do; no std::exception, so no route's own
// catch takes it for a failure of its own.
struct SecretWorkNeeded {};

class SecretWork {
  public:
    class Scope {
      public:
        explicit Scope(SecretWork& work);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        SecretWork* previous_;
    };

    // Whether the last run of the handler stopped for work.
    bool needed() const { return needed_.has_value(); }
    // Does what the last run needed, through the gate under key; false when the gate refused.
    bool perform(SecretHashGate& gate, const std::string& key);

  private:
    friend bool secretMatchesInRequest(std::string_view stored, std::string_view secret);
    friend std::string hashSecretInRequest(std::string_view secret);

    struct Need {
        bool newHash = false;
        std::string stored;  // the hash a check derives against (empty for a new hash)
        std::string secret;
    };
    struct Derived {
        std::string stored, secret, derived;
    };
    struct Hashed {
        std::string secret, hash;
    };
    std::vector<Derived> derived_;
    std::vector<Hashed> hashed_;
    std::optional<Need> needed_;
};

// secretMatches (Sealing.h), with its PBKDF2 done before the handler's run when in a scope.
bool secretMatchesInRequest(std::string_view stored, std::string_view secret);
// hashSecret (Sealing.h) the same way; "" when no hash could be made.
std::string hashSecretInRequest(std::string_view secret);

class SecretHashGate {
  public:
    SecretHashGate(int workers, int queue);
    // Runs work on this thread once admitted for key; false without running it past a bound.
    bool run(const std::string& key, const std::function<void()>& work);
    int running() const;
    int waiting() const;

  private:
    struct Waiter {
        std::uint64_t ticket;
        std::string key;
    };
    // Holding mutex_: the oldest waiter whose key has nothing running (nullptr: none).
    const Waiter* nextEligible() const;

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    const int workers_;
    const int queue_;
    std::uint64_t nextTicket_ = 0;
    std::deque<Waiter> waiting_;                // oldest first
    std::set<std::string> runningKeys_;         // one piece each
    std::map<std::string, int> admittedByKey_;  // running and waiting
};

}  // namespace qvserver
