#include "platform/services/StandIn.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/RunLoop.h"

namespace platform::services {

namespace {

// Matches by substring after lowercasing its own copy, so it hides generously: "errCode" counts as
// secret because it contains "code".
bool looksSecret(std::string key) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which non-ASCII bytes can give where char is signed.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const kMarks[] = {"secret",   "token", "code",      "sign",       "nonce",
                                         "password", "key",   "blackbox",  "deviceinfo", "identity",
                                         "idno",     "body",  "cardnumber"};
    for (const char* mark : kMarks) {
        if (key.find(mark) != std::string::npos) return true;
    }
    return false;
}

// Masks the values of secret-looking query parameters inside a text ("...?code=abc&state=s").
std::string redactQuery(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        out.push_back(c);
        ++i;
        if (c != '?' && c != '&') continue;
        std::size_t eq = text.find('=', i);
        std::size_t stop = text.find_first_of("&#", i);
        // A parameter without its own '=' is copied character by character. In "?flag&code=abc"
        // the '&' comes before the '=', so "flag" isn't taken as part of a name.
        if (eq == std::string::npos || (stop != std::string::npos && stop < eq)) continue;
        std::string name = text.substr(i, eq - i);
        out.append(name).push_back('=');
        std::size_t end = text.find_first_of("&#", eq + 1);
        if (end == std::string::npos) end = text.size();
        // An empty value stays empty rather than becoming "<hidden>", so the output still shows
        // that nothing was given.
        if (looksSecret(name) && end > eq + 1) {
            out.append("<hidden>");
        } else {
            out.append(text, eq + 1, end - eq - 1);
        }
        // Resumes on the delimiter itself, so a '&' is copied by the next pass and opens the next
        // parameter. "?code=abc&state=s" becomes "?code=<hidden>&state=s".
        i = end;
    }
    return out;
}

}  // namespace

nlohmann::json redactSecrets(const nlohmann::json& value) {
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // A secret key hides its whole value, nested objects included, without looking inside.
            // Null is kept, so a missing argument can be told from a hidden one.
            out[it.key()] = looksSecret(it.key()) && !it.value().is_null()
                                ? nlohmann::json("<hidden>")
                                : redactSecrets(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : value) out.push_back(redactSecrets(item));
        return out;
    }
    if (value.is_string()) return redactQuery(value.get<std::string>());
    return value;
}

std::string describe(const ServiceCall& call) {
    return call.name + " " + redactSecrets(call.args).dump();
}

Error serviceError(std::string domain, long code, std::string message) {
    return Error{std::move(domain), code, std::move(message)};
}

StandIn::StandIn(std::string serviceName)
    : serviceName_(std::move(serviceName)),
      generation_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

// Posted tasks may outlive this object. They share ownership of the counter, so they can still
// read it, see the change and skip their work.
StandIn::~StandIn() { generation_->fetch_add(1); }

std::vector<ServiceCall> StandIn::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<ServiceCall> StandIn::calls(std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::vector<ServiceCall> out;
    for (const auto& c : calls_) {
        if (c.name == name) out.push_back(c);
    }
    return out;
}

std::size_t StandIn::callCount(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        calls_.begin(), calls_.end(), [&](const ServiceCall& c) { return c.name == name; }));
}

std::optional<ServiceCall> StandIn::lastCall(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
        if (it->name == name) return *it;
    }
    return std::nullopt;
}

void StandIn::setHoldsAnswers(bool hold) {
    std::lock_guard lock(mutex_);
    holding_ = hold;
}

bool StandIn::holdsAnswers() const {
    std::lock_guard lock(mutex_);
    return holding_;
}

std::size_t StandIn::heldAnswerCount() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

bool StandIn::releaseNextAnswer() {
    std::lock_guard lock(mutex_);
    if (held_.empty()) return false;
    // Only posts the answer; it runs when the main loop gets to it. The task was already wrapped
    // when it was queued, so it keeps the generation of its request.
    RunLoop::main().post(std::move(held_.front()));
    held_.pop_front();
    return true;
}

std::size_t StandIn::releaseAllAnswers() {
    std::lock_guard lock(mutex_);
    std::size_t n = held_.size();
    while (!held_.empty()) {
        RunLoop::main().post(std::move(held_.front()));
        held_.pop_front();
    }
    return n;
}

void StandIn::reset() {
    std::lock_guard lock(mutex_);
    // Raised under the lock, before the state is cleared. An answer posted at generation 0 finds 1
    // when it runs and does nothing.
    generation_->fetch_add(1);
    calls_.clear();
    held_.clear();
    holding_ = false;
    resetState();
}

void StandIn::record(std::string name, nlohmann::json args) {
    // Locks again although callers often hold the mutex already, which works only because it is
    // recursive.
    std::lock_guard lock(mutex_);
    calls_.push_back(ServiceCall{std::move(name), std::move(args)});
}

std::function<void()> StandIn::guarded(std::function<void()> task) {
    auto generation = generation_;
    std::uint64_t expected = generation->load();
    return [generation, expected, task = std::move(task)] {
        if (generation->load() == expected) task();
    };
}

std::function<bool()> StandIn::stillCurrent() const {
    auto generation = generation_;
    std::uint64_t expected = generation->load();
    return [generation, expected] { return generation->load() == expected; };
}

void StandIn::answerLocked(std::function<void()> task) {
    auto wrapped = guarded(std::move(task));
    // Looks only at the flag, not at the queue: once holding is turned off, a new answer is posted
    // ahead of any still held.
    if (holding_) {
        held_.push_back(std::move(wrapped));
    } else {
        RunLoop::main().post(std::move(wrapped));
    }
}

void StandIn::deliverLocked(std::function<void()> task) {
    RunLoop::main().post(guarded(std::move(task)));
}

}  // namespace platform::services
