#include "server/SecretWork.h"

#include <algorithm>
#include <utility>

#include "server/Sealing.h"

namespace qvserver {
namespace {

thread_local SecretWork* currentSecretWork = nullptr;

}  // namespace

SecretWork::Scope::Scope(SecretWork& work) : previous_(currentSecretWork) {
    work.needed_.reset();
    currentSecretWork = &work;
}

SecretWork::Scope::~Scope() { currentSecretWork = previous_; }

bool SecretWork::perform(SecretHashGate& gate, const std::string& key) {
    if (!needed_) return true;
    Need need = std::move(*needed_);
    needed_.reset();
    return gate.run(key, [&] {
        if (need.newHash) {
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
    if (!work || !isSecretHash(stored)) return secretMatches(stored, secret);
    auto parts = secretHashParts(stored);
    if (!parts) return false;
    for (const auto& done : work->derived_) {
        if (done.stored == stored && done.secret == secret)
            return derivedSecretMatches(*parts, done.derived);
    }
    work->needed_ = SecretWork::Need{false, std::string(stored), std::string(secret)};
    throw SecretWorkNeeded{};
}

std::string hashSecretInRequest(std::string_view secret) {
    SecretWork* work = currentSecretWork;
    if (!work) return hashSecret(secret);
    for (const auto& done : work->hashed_) {
        if (done.secret == secret) return done.hash;
    }
    work->needed_ = SecretWork::Need{true, {}, std::string(secret)};
    throw SecretWorkNeeded{};
}

SecretHashGate::SecretHashGate(int workers, int queue)
    : workers_(std::max(1, workers)), queue_(std::max(0, queue)) {}

const SecretHashGate::Waiter* SecretHashGate::nextEligible() const {
    for (const auto& waiter : waiting_)
        if (!runningKeys_.count(waiter.key)) return &waiter;
    return nullptr;
}

bool SecretHashGate::run(const std::string& key, const std::function<void()>& work) {
    {
        std::unique_lock lock(mutex_);
        auto& admitted = admittedByKey_[key];
        const bool now = static_cast<int>(runningKeys_.size()) < workers_ &&
                         !runningKeys_.count(key) && !nextEligible();
        if (admitted >= kSecretWorkPerKey ||
            (!now && static_cast<int>(waiting_.size()) >= queue_)) {
            if (admitted == 0) admittedByKey_.erase(key);
            return false;
        }
        ++admitted;
        if (!now) {
            const std::uint64_t ticket = nextTicket_++;
            waiting_.push_back({ticket, key});
            freed_.wait(lock, [&] {
                const Waiter* next = nextEligible();
                return static_cast<int>(runningKeys_.size()) < workers_ && next &&
                       next->ticket == ticket;
            });
            waiting_.erase(std::find_if(waiting_.begin(), waiting_.end(),
                                        [&](const Waiter& w) { return w.ticket == ticket; }));
        }
        runningKeys_.insert(key);
    }
    // The next in line may take a slot still free.
    freed_.notify_all();
    struct Release {
        SecretHashGate& gate;
        const std::string& key;
        ~Release() {
            {
                std::lock_guard lock(gate.mutex_);
                gate.runningKeys_.erase(key);
                if (auto it = gate.admittedByKey_.find(key);
                    it != gate.admittedByKey_.end() && --it->second <= 0)
                    gate.admittedByKey_.erase(it);
            }
            gate.freed_.notify_all();
        }
    } release{*this, key};
    work();
    return true;
}

int SecretHashGate::running() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(runningKeys_.size());
}

int SecretHashGate::waiting() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(waiting_.size());
}

}  // namespace qvserver
