/*
 * Lets a handler stop for slow secret work and find the result when it is run again. The request
 * calls search the results kept in the current SecretWork; on a miss they note one need and throw,
 * and perform() does that piece and keeps its result. A thread-local pointer set by Scope links
 * the two, so a handler must make these calls on the thread that opened the scope. Hashes also
 * pass the gate, which counts places at admission and gives turns in run(), all under one mutex
 * that is released while the work itself runs.
 */
#include "server/SecretWork.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "server/Sealing.h"

namespace qvserver {
namespace {

thread_local SecretWork* currentSecretWork = nullptr;

}  // namespace

SecretWork::Scope::Scope(SecretWork& work) : previous_(currentSecretWork) {
    // Only the need is cleared, so needed() speaks of this run alone; results of earlier runs stay
    // for the handler to find.
    work.needed_.reset();
    currentSecretWork = &work;
}

// Also runs when SecretWorkNeeded unwinds the handler, and puts back an outer scope if there was
// one.
SecretWork::Scope::~Scope() { currentSecretWork = previous_; }

void SecretWork::perform(SecretHashGate& gate, SecretHashPlace& place) {
    if (!needed_) return;
    // One need is met per call: a handler that checks one password and hashes another stops twice
    // and finishes on its third run.
    Need need = std::move(*needed_);
    needed_.reset();
    // An opening takes no turn at the gate. A failed one is kept as nullopt, so the next run gets
    // that answer instead of asking again.
    if (need.kind == Need::Kind::Open) {
        opened_.push_back({need.stored, need.open(need.stored)});
        return;
    }
    gate.run(place, [&] {
        if (need.kind == Need::Kind::NewHash) {
            hashed_.push_back({need.secret, hashSecret(need.secret)});
            return;
        }
        auto parts = secretHashParts(need.stored);
        derived_.push_back(
            {need.stored, need.secret, parts ? deriveSecret(need.secret, *parts) : std::string()});
    });
}

bool secretMatchesInRequest(std::string_view stored, std::string_view secret) {
    SecretWork* work = currentSecretWork;
    // A stored value that is not a hash needs no PBKDF2, so it is compared at once even in a
    // scope.
    if (!work || !isSecretHash(stored)) return secretMatches(stored, secret);
    auto parts = secretHashParts(stored);
    if (!parts) return false;
    for (const auto& done : work->derived_) {
        // Both texts must be equal: if the stored hash changed between runs, the earlier result is
        // passed over and a new derivation asked for.
        if (done.stored == stored && done.secret == secret)
            return derivedSecretMatches(*parts, done.derived);
    }
    work->needed_ =
        SecretWork::Need{SecretWork::Need::Kind::Check, std::string(stored), std::string(secret)};
    throw SecretWorkNeeded{};
}

std::string hashSecretInRequest(std::string_view secret) {
    SecretWork* work = currentSecretWork;
    if (!work) return hashSecret(secret);
    // A failed hash is kept as "" and returned too, so the handler is not stopped for it forever.
    for (const auto& done : work->hashed_) {
        if (done.secret == secret) return done.hash;
    }
    work->needed_ = SecretWork::Need{SecretWork::Need::Kind::NewHash, {}, std::string(secret)};
    throw SecretWorkNeeded{};
}

std::optional<std::string> openSealedInRequest(std::string_view sealed,
                                               const SecretWork::Opener& open) {
    SecretWork* work = currentSecretWork;
    if (!work) return open(sealed);
    for (const auto& done : work->opened_) {
        if (done.sealed == sealed) return done.plain;
    }
    // The opener is copied because it runs after the handler has unwound; it must not refer to the
    // handler's locals.
    work->needed_ = SecretWork::Need{SecretWork::Need::Kind::Open, std::string(sealed), {}, open};
    throw SecretWorkNeeded{};
}

SecretHashPlace& SecretHashPlace::operator=(SecretHashPlace&& other) noexcept {
    if (this != &other) {
        // Gives back the place held so far before taking the other's; the other is left empty and
        // will give back nothing.
        release();
        gate_ = std::exchange(other.gate_, nullptr);
        address_ = std::move(other.address_);
        requester_ = std::move(other.requester_);
    }
    return *this;
}

void SecretHashPlace::release() {
    // The pointer is cleared first, so a second release does nothing. The gate must outlive its
    // places.
    if (gate_) std::exchange(gate_, nullptr)->giveBack(*this);
}

SecretHashGate::SecretHashGate(int workers, int queue)
    : workers_(std::max(1, workers)), places_(workers_ + std::max(0, queue)) {}

SecretHashPlace SecretHashGate::admit(const std::string& address, const std::string& session) {
    SecretHashPlace place;
    std::string requester = session.empty() ? "address:" + address : "session:" + session;
    std::lock_guard lock(mutex_);
    auto from = addresses_.find(address);
    const int held = from == addresses_.end() ? 0 : from->second.places;
    auto mine = requesters_.find(requester);
    // With 4 workers and a queue of 16, an address already holding a place is refused once 20 are
    // held, while one holding none gets in until 28.
    const int bound = places_ + (held == 0 ? kSecretPlacesForNewAddresses : 0);
    if (held_ >= bound || (mine != requesters_.end() && mine->second.places >= kSecretWorkPerKey))
        return place;
    ++held_;
    ++addresses_[address].places;
    ++requesters_[requester].places;
    place.gate_ = this;
    place.address_ = address;
    place.requester_ = std::move(requester);
    return place;
}

void SecretHashGate::giveBack(const SecretHashPlace& place) {
    std::lock_guard lock(mutex_);
    --held_;
    for (auto* holders : {&addresses_, &requesters_}) {
        const std::string& key = holders == &addresses_ ? place.address_ : place.requester_;
        // Dropping the entry with its last place also forgets lastServed, so a holder that comes
        // back counts as not yet served.
        if (auto it = holders->find(key); it != holders->end() && --it->second.places <= 0)
            holders->erase(it);
    }
}

std::uint64_t SecretHashGate::nextTicket() const {
    if (running_ >= workers_) return 0;
    const Waiter* next = nullptr;
    std::tuple<std::uint64_t, std::uint64_t, std::uint64_t> best{};
    for (const auto& waiter : waiting_) {
        const Holder& requester = requesters_.at(waiter.place->requester_);
        if (requester.running) continue;
        // Compared left to right, lowest first: (3, 3, 14) goes before (5, 2, 12) although its
        // ticket is younger, because its address was served longer ago.
        const std::tuple<std::uint64_t, std::uint64_t, std::uint64_t> order{
            addresses_.at(waiter.place->address_).lastServed, requester.lastServed, waiter.ticket};
        if (!next || order < best) {
            next = &waiter;
            best = order;
        }
    }
    return next ? next->ticket : 0;
}

void SecretHashGate::run(SecretHashPlace& place, const std::function<void()>& work) {
    {
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = ++tickets_;
        waiting_.push_back({ticket, &place});
        // Each waiter works out whose turn it is and only the chosen one goes on, hence
        // notify_all: waking a single thread could wake the wrong one.
        freed_.wait(lock, [&] { return nextTicket() == ticket; });
        waiting_.erase(std::find_if(waiting_.begin(), waiting_.end(),
                                    [&](const Waiter& w) { return w.ticket == ticket; }));
        // The place must stay held until run() returns, since at() here and in Release relies on
        // its entries.
        Holder& requester = requesters_.at(place.requester_);
        requester.running = true;
        ++running_;
        // One shared, growing number stamps both, which puts this address and requester behind
        // those served earlier.
        requester.lastServed = addresses_.at(place.address_).lastServed = ++served_;
    }
    // The next in line may take a worker still free.
    freed_.notify_all();
    struct Release {
        SecretHashGate& gate;
        const SecretHashPlace& place;
        // Being a destructor, it frees the worker and the requester even when the work throws.
        ~Release() {
            {
                std::lock_guard lock(gate.mutex_);
                gate.requesters_.at(place.requester_).running = false;
                --gate.running_;
            }
            gate.freed_.notify_all();
        }
    } release{*this, place};
    work();
}

int SecretHashGate::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

int SecretHashGate::waiting() const {
    std::lock_guard lock(mutex_);
    // Counts pieces waiting for their turn in run(), not the places admitted.
    return static_cast<int>(waiting_.size());
}

}  // namespace qvserver
