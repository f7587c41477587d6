#pragma once
// What every outside-service stand-in shares: a record of the calls the app made, scripted
// answers, answers held back until released, and a reset.
//
// Guarantees:
//  - Every app-facing call is recorded, in call order, before it has any effect.
//  - Answers reach the app only through RunLoop::main().post, never inside the call that
//    asked for them; each asked-for answer is delivered at most once.
//  - While answers are held they queue in order; releasing posts them in that order.
//  - reset() drops records, configuration, handlers and held answers; an answer already
//    posted but not yet run is dropped as well.
//  - Calls may come from any thread (start-up registers some clients on a background queue);
//    callbacks into the app run on the main loop and never under the stand-in's lock.
//  - Records live in memory only. describe() hides secrets (tokens, codes, keys, signs) so
//    a record can be printed; nothing here writes to a log.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform::services {

// One call the app made of a service: its name and its arguments.
struct ServiceCall {
    std::string name;
    nlohmann::json args = nlohmann::json::object();
};

// The call as one line, with secret-looking arguments replaced by "<hidden>".
std::string describe(const ServiceCall& call);
// The same masking for any JSON value.
nlohmann::json redactSecrets(const nlohmann::json& value);

// How an outside service answers one request.
enum class Outcome { Success, Failure, Cancel };

template <class T>
struct Answer {
    Outcome outcome = Outcome::Success;
    T value{};
    Error error;  // Failure (and a service's own cancel error, where it has one)

    static Answer success(T v = T{}) { return Answer{Outcome::Success, std::move(v), {}}; }
    static Answer failure(Error e) { return Answer{Outcome::Failure, T{}, std::move(e)}; }
    static Answer cancel() { return Answer{Outcome::Cancel, T{}, {}}; }
};

// Answers given in order, then the default for every later request.
template <class T>
class AnswerScript {
  public:
    explicit AnswerScript(Answer<T> fallback = Answer<T>::success())
        : default_(std::move(fallback)) {}
    void setDefault(Answer<T> answer) { default_ = std::move(answer); }
    void enqueue(Answer<T> answer) { queued_.push_back(std::move(answer)); }
    Answer<T> next() {
        if (queued_.empty()) return default_;
        Answer<T> a = std::move(queued_.front());
        queued_.pop_front();
        return a;
    }
    std::size_t queuedCount() const { return queued_.size(); }

  private:
    Answer<T> default_;
    std::deque<Answer<T>> queued_;
};

// For answers that carry nothing but their outcome.
struct NoValue {
    bool operator==(const NoValue&) const = default;
};

class StandIn {
  public:
    explicit StandIn(std::string serviceName);
    virtual ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    const std::string& serviceName() const { return serviceName_; }

    std::vector<ServiceCall> calls() const;
    std::vector<ServiceCall> calls(std::string_view name) const;
    std::size_t callCount(std::string_view name) const;
    std::optional<ServiceCall> lastCall(std::string_view name) const;

    // Held answers wait until released; turning holding off releases nothing by itself.
    void setHoldsAnswers(bool hold);
    bool holdsAnswers() const;
    std::size_t heldAnswerCount() const;
    // Posts the oldest held answer. False when none is held.
    bool releaseNextAnswer();
    // Posts every held answer in order; returns how many.
    std::size_t releaseAllAnswers();

    // Back to a fresh stand-in: records, configuration, handlers and answers go.
    void reset();

  protected:
    // Subclasses clear their own configuration and handlers here (called under the lock).
    virtual void resetState() = 0;

    void record(std::string name, nlohmann::json args = nlohmann::json::object());
    // Posts the task to the main loop, or holds it. Call with the lock held.
    void answerLocked(std::function<void()> task);
    // Posts to the main loop at once, bypassing holding (events the test injects).
    void deliverLocked(std::function<void()> task);

    // A check that this stand-in has been neither reset nor destroyed since the call; for
    // completions the app calls back later.
    std::function<bool()> stillCurrent() const;

    mutable std::recursive_mutex mutex_;

  private:
    std::function<void()> guarded(std::function<void()> task);

    std::string serviceName_;
    std::vector<ServiceCall> calls_;
    bool holding_ = false;
    std::deque<std::function<void()>> held_;
    // Bumped by reset() and destruction; a posted answer runs only if it still matches.
    std::shared_ptr<std::atomic<std::uint64_t>> generation_;
};

// An error of the given domain and code with a short message.
Error serviceError(std::string domain, long code, std::string message);

}  // namespace platform::services
