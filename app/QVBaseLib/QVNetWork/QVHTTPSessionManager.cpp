/*
 * Keeps the state that GET and POST requests share: the serializer in force with its headers, and
 * the list of running tasks. A caller installs the JSON serializer if it needs it, sets its
 * headers and then calls send(), which merges them into the request and lists the task until it is
 * answered or cancelled. The order matters, because installing a serializer empties the header
 * set. Static helpers build query strings and check a reply's content type and status.
 */
#include "QVBaseLib/QVNetWork/QVHTTPSessionManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "QVBuildSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateTime.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Screen.h"

namespace {
// The platform's time-out when a serializer sets none.
constexpr double kDefaultTimeout = 60.0;

std::string lowerCased(std::string text) {
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

// How a parameter value reads in a query: strings as they are, numbers in their shortest
// form, booleans as 1 and 0.
std::string describe(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    return value.dump();
}

std::string escape(std::string_view text) { return platform::percentEncode(text, "/?"); }

// Flattens nested parameters into name=value pairs by recursion. {"a": {"b": [1, 2]}, "c": null}
// gives a[b][]=1, a[b][]=2 and a bare c, shown here before escaping. An empty object or array adds
// nothing.
void collectPairs(const std::string& name, const nlohmann::json& value,
                  std::vector<std::string>& pairs) {
    if (value.is_object()) {
        for (const auto& [key, nested] : value.items()) {  // keys in ascending order
            collectPairs(name.empty() ? key : name + "[" + key + "]", nested, pairs);
        }
    } else if (value.is_array()) {
        for (const auto& element : value) collectPairs(name + "[]", element, pairs);
    } else if (value.is_null()) {
        pairs.push_back(escape(name));
    } else {
        pairs.push_back(escape(name) + "=" + escape(describe(value)));
    }
}
}  // namespace

QVHTTPSessionManager& QVHTTPSessionManager::shared() {
    return *platform::sharedInstance<QVHTTPSessionManager>("QVHTTPSessionManager", [] {
        std::shared_ptr<QVHTTPSessionManager> manager(new QVHTTPSessionManager());
        // Fills the two kept header texts before first use; installJsonSerializer() reuses them
        // without building them again.
        manager->reset();
        return manager;
    });
}

// Returns the manager to its first state: form serializer, default headers, no tasks and no
// observer. It is the one way back from the JSON serializer in this code.
void QVHTTPSessionManager::reset() {
    serializerKind_ = SerializerKind::Form;
    // What they are made of (the bundle, the device, the screen, the language) stays as it
    // is for the life of the process, so every serializer takes the same two texts.
    userAgent_ = defaultUserAgent();
    acceptLanguage_ = defaultAcceptLanguage();
    headers_.clear();
    headers_["User-Agent"] = userAgent_;
    headers_["Accept-Language"] = acceptLanguage_;
    for (auto& task : tasks_) task->cancel();
    tasks_.clear();
    observer_ = nullptr;
}

// Drops every header set so far, so it has to come before setDefaultRequestHeaderFieldValue(), as
// in sendPost(). The JSON kind then stays in force for later GETs too, which changes their
// time-out.
void QVHTTPSessionManager::installJsonSerializer() {
    serializerKind_ = SerializerKind::Json;
    headers_.clear();
    headers_["User-Agent"] = userAgent_;
    headers_["Accept-Language"] = acceptLanguage_;
}

void QVHTTPSessionManager::setSerializerHeader(const std::string& name, const std::string& value) {
    // Replaces an earlier value of that name. The entry goes to later requests as well, until it
    // is overwritten or the set is cleared.
    headers_[name] = value;
}

double QVHTTPSessionManager::timeoutInterval(double formTimeout) const {
    // A GET asking for 30 s gets 30 under the form serializer and 60 once a POST has installed the
    // JSON one.
    return serializerKind_ == SerializerKind::Form ? formTimeout : kDefaultTimeout;
}

std::shared_ptr<platform::HttpTask> QVHTTPSessionManager::send(
    platform::HttpRequest request, platform::HttpClient::Completion completion) {
    // The serializer's headers go where the request has none of that name.
    for (const auto& [name, value] : headers_)
        if (!request.headers.has(name)) request.headers.add(name, value);
    // Sees the request with its headers merged, just before it is moved into the client.
    if (observer_) observer_(request);
    // The completion must name its own task, which exists only after the client's send() returns.
    // Both share this cell, filled right after that call, so the completion has to run later than
    // that. The pointer is only compared, never dereferenced.
    auto holder = std::make_shared<const platform::HttpTask*>(nullptr);
    // A reply can be on its way when the process state is torn down and a new manager made:
    // it then has no manager to leave.
    std::weak_ptr<QVHTTPSessionManager> weak = weak_from_this();
    auto task = platform::HttpClient::shared().send(
        std::move(request),
        [weak, holder, completion = std::move(completion)](platform::HttpResponse response) {
            // The task leaves the list before the completion runs, so a completion that cancels or
            // sends again does not meet its own finished task.
            if (auto self = weak.lock()) self->forget(*holder);
            completion(std::move(response));
        });
    *holder = task.get();
    tasks_.push_back(task);
    return task;
}

void QVHTTPSessionManager::forget(const platform::HttpTask* task) {
    std::erase_if(tasks_, [task](const auto& t) { return t.get() == task; });
}

// Matches by the beginning of the address, so a GET is found despite the query appended to it. A
// prefix ending in "v1/recharge" also catches "v1/recharge/status", and an empty one matches every
// task.
void QVHTTPSessionManager::cancelTasksWithPrefix(const std::string& prefix) {
    // Collected first because forget() erases from tasks_, which would break a loop running over
    // it. The copies also keep each task alive while it is cancelled.
    std::vector<std::shared_ptr<platform::HttpTask>> victims;
    for (const auto& task : tasks_)
        if (task->url().compare(0, prefix.size(), prefix) == 0) victims.push_back(task);
    for (const auto& task : victims) {
        task->cancel();
        forget(task.get());
    }
}

std::string QVHTTPSessionManager::defaultUserAgent() {
    auto& bundle = platform::Bundle::mainBundle();
    std::string executable =
        bundle.stringForInfoDictionaryKey("CFBundleExecutable").value_or(KQVExecutableName);
    std::string version = bundle.stringForInfoDictionaryKey(platform::kBundleShortVersionStringKey)
                              .value_or(KQVShortVersion);
    auto& device = platform::Device::currentDevice();
    // As "%0.2f" writes it, without printf's cost on every POST.
    char scale[32];
    // std::to_chars writes no terminator, so one byte is held back for it. A scale of 3 reads
    // "3.00".
    const auto written =
        std::to_chars(scale, scale + sizeof scale - 1, platform::ui::Screen::mainScreen().scale(),
                      std::chars_format::fixed, 2);
    if (written.ec == std::errc())
        *written.ptr = '\0';
    else
        std::snprintf(scale, sizeof scale, "%0.2f", platform::ui::Screen::mainScreen().scale());
    return executable + "/" + version + " (" + device.model() + "; iOS " + device.systemVersion() +
           "; Scale/" + scale + ")";
}

// Turns a locale such as "en_US" into "en-US;q=1"; an empty one becomes "en;q=1".
std::string QVHTTPSessionManager::defaultAcceptLanguage() {
    std::string language = platform::deviceLocale();
    std::replace(language.begin(), language.end(), '_', '-');
    if (language.empty()) language = "en";
    // One preferred language, weight 1 ("%@;q=%0.1g" of 1.0 is "q=1"), in the 127 bytes the
    // formatted form had room for.
    std::string entry = language + ";q=1";
    if (entry.size() > 127) entry.resize(127);
    return entry;
}

// Joins the flattened pairs with "&": {"b": 2, "a": true} gives "a=1&b=2". Anything but an object,
// a top-level array included, gives an empty query.
std::string QVHTTPSessionManager::queryStringFromParameters(const nlohmann::json& parameters) {
    std::vector<std::string> pairs;
    if (parameters.is_object()) collectPairs("", parameters, pairs);
    std::string query;
    for (const auto& pair : pairs) {
        if (!query.empty()) query += "&";
        query += pair;
    }
    return query;
}

bool QVHTTPSessionManager::isAcceptableContentType(const std::optional<std::string>& contentType) {
    if (!contentType) return false;
    // Parameters after ";" are cut and case is ignored, so "Application/JSON; charset=utf-8" is
    // compared as "application/json". Entries of the accepted list must therefore be in lower case
    // to match.
    std::string mime = lowerCased(trimmed(contentType->substr(0, contentType->find(';'))));
    for (const char* accepted : KQVAcceptableContentTypes)
        if (mime == accepted) return true;
    return false;
}

// Gives none for an acceptable reply. It also runs on the HTTP client's I/O thread, from
// decodeReplyOffMain(), so it must not touch the manager's headers or tasks, which have no lock.
std::optional<platform::Error> QVHTTPSessionManager::validateResponse(
    const platform::HttpResponse& response) {
    auto contentType = response.headers.get("Content-Type");
    // A reply with neither type nor body, such as a bare 204, skips the type check and is judged
    // by its status alone.
    const bool noTypeNoBody = !contentType && response.body.empty();
    if (!noTypeNoBody && !isAcceptableContentType(contentType)) {
        return platform::Error{
            platform::kURLErrorDomain, -1016,
            "Request failed: unacceptable content-type: " + contentType.value_or("")};
    }
    // Checked second, so a reply that fails on both counts is reported for its content type.
    if (response.statusCode < 200 || response.statusCode > 299) {
        return platform::Error{platform::kURLErrorDomain, platform::URLErrorBadServerResponse,
                               "Request failed: status " + std::to_string(response.statusCode)};
    }
    return std::nullopt;
}
