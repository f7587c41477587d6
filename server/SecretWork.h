#pragma once
// Slow secret work kept off the store: the PBKDF2 of a payment password's or a biometric
// credential's check, and the hash of a new one, never runs while a request holds the
// database, so one user's hash does not hold up everyone else's request.
//
// The same for a field sealed with the app's RSA key that a handler opens itself
// (openSealedInRequest): opened once with nothing held, not on each run under the store.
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
// SecretHashGate shares the work out fairly. A request to a route whose handler has stopped
// for a hash before takes a place at the gate before anything costly is done for it (its
// signature read, its RSA fields opened, the store held), so one the gate refuses costs the
// store nothing; a route's first such request takes its place when its handler stops. Places: at
// most `workers` + `queue` in all, and kSecretPlacesForNewAddresses more kept for addresses that
// hold none, so however many requests a few addresses send, another address's request gets
// in; at most kSecretWorkPerKey per session (or, for a request without one, per address).
// Turns: a session has one piece running at a time, at most `workers` run at once (the
// machine's cores), and the next turn goes to the address served longest ago, within it to
// the session served longest ago, then to the oldest: a request from an address with nothing
// else waiting waits for no more than the pieces already running. A request past a bound is
// refused at once and answered busy (-500), which the app shows as "try again later".

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvserver {

class SecretHashGate;
class SecretHashPlace;

inline constexpr int kSecretWorkPerKey = 8;
inline constexpr int kSecretPlacesForNewAddresses = 8;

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

    using Opener = std::function<std::optional<std::string>(std::string_view)>;

    // Whether the last run of the handler stopped for work, and for a hash.
    bool needed() const { return needed_.has_value(); }
    bool neededHash() const { return needed_ && needed_->kind != Need::Kind::Open; }
    // Does what the last run needed: a hash in the turn of the place the request holds.
    void perform(SecretHashGate& gate, SecretHashPlace& place);

  private:
    friend bool secretMatchesInRequest(std::string_view stored, std::string_view secret);
    friend std::string hashSecretInRequest(std::string_view secret);
    friend std::optional<std::string> openSealedInRequest(std::string_view sealed,
                                                          const Opener& open);

    struct Need {
        enum class Kind { Check, NewHash, Open } kind = Kind::Check;
        std::string stored;  // the hash a check derives against, or the sealed text
        std::string secret;
        Opener open = {};
    };
    struct Opened {
        std::string sealed;
        std::optional<std::string> plain;
    };
    std::vector<Opened> opened_;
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
// open(sealed) (an RSA decryption), done before the handler's run when in a scope.
std::optional<std::string> openSealedInRequest(std::string_view sealed,
                                               const SecretWork::Opener& open);

// A request's place at the gate, from its admission until its reply (empty: none).
class SecretHashPlace {
  public:
    SecretHashPlace() = default;
    SecretHashPlace(SecretHashPlace&& other) noexcept { *this = std::move(other); }
    SecretHashPlace& operator=(SecretHashPlace&& other) noexcept;
    SecretHashPlace(const SecretHashPlace&) = delete;
    SecretHashPlace& operator=(const SecretHashPlace&) = delete;
    ~SecretHashPlace() { release(); }
    explicit operator bool() const { return gate_ != nullptr; }
    void release();

  private:
    friend class SecretHashGate;
    SecretHashGate* gate_ = nullptr;
    std::string address_, requester_;
};

class SecretHashGate {
  public:
    SecretHashGate(int workers, int queue);
    // A place for a request from address in session (empty: none); empty past a bound.
    SecretHashPlace admit(const std::string& address, const std::string& session);
    // Runs work on this thread in the place's turn.
    void run(SecretHashPlace& place, const std::function<void()>& work);
    int running() const;
    int waiting() const;

  private:
    friend class SecretHashPlace;
    struct Holder {
        int places = 0;
        bool running = false;          // a requester's piece (one at a time)
        std::uint64_t lastServed = 0;  // 0: not served while it held places
    };
    struct Waiter {
        std::uint64_t ticket;
        const SecretHashPlace* place;
    };
    // Holding mutex_: the waiter whose turn is next (0: none may start).
    std::uint64_t nextTicket() const;
    void giveBack(const SecretHashPlace& place);

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    const int workers_;
    const int places_;  // workers and queue
    int held_ = 0;
    int running_ = 0;
    std::uint64_t tickets_ = 0;
    std::uint64_t served_ = 0;
    std::deque<Waiter> waiting_;
    std::map<std::string, Holder> addresses_;
    std::map<std::string, Holder> requesters_;  // "session:<token>" or "address:<ip>"
};

}  // namespace qvserver
