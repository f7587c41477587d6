#pragma once
// The new protocol's one shared HTTP client (internal to QVBaseRequest; tests use it to
// watch and reset the shared state).
//
// It keeps what the requests share: the serializer in use (the query-string serializer
// until the first POST installs a JSON serializer, which then also serves every GET), the
// headers written onto that serializer (kept until the next POST replaces it), and the
// running GET and POST tasks by address. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/HttpClient.h"

// Content types a reply may carry (its MIME type, compared as a whole string).
inline constexpr const char* KQVAcceptableContentTypes[] = {"application/json",
                                                            "application/gzip+json",
                                                            "application/encrypt+json",
                                                            "application/gzip+encrypt+json",
                                                            "text/html",
                                                            "text/json",
                                                            "text/plain",
                                                            "text/javascript",
                                                            "text/xml",
                                                            "image/*"};

class QVHTTPSessionManager : public std::enable_shared_from_this<QVHTTPSessionManager> {
  public:
    enum class SerializerKind { Form, Json };

    static QVHTTPSessionManager& shared();

    // Back to the first-use state (tests): form serializer, no headers, no tasks.
    void reset();

    SerializerKind serializerKind() const { return serializerKind_; }
    // A fresh JSON serializer: the previous serializer's headers are dropped.
    void installJsonSerializer();
    void setSerializerHeader(const std::string& name, const std::string& value);
    const std::map<std::string, std::string>& serializerHeaders() const { return headers_; }
    // The serializer's time-out: the form serializer's own (formTimeout) or, for the JSON
    // serializer, the platform default of 60 s.
    double timeoutInterval(double formTimeout) const;

    // Sends through the shared client with the serializer's headers and the client's own
    // defaults ("User-Agent", "Accept-Language"), tracking the task until it completes.
    std::shared_ptr<platform::HttpTask> send(platform::HttpRequest request,
                                             platform::HttpClient::Completion completion);
    // Cancels and forgets every running task whose address begins with the prefix.
    void cancelTasksWithPrefix(const std::string& prefix);

    // Sees every request just before it goes out (tests).
    void setRequestObserver(std::function<void(const platform::HttpRequest&)> observer) {
        observer_ = std::move(observer);
    }

    static std::string defaultUserAgent();
    static std::string defaultAcceptLanguage();
    // The query string of parameters: names sorted, "name[key]" for objects, "name[]" for
    // arrays, names and values percent-encoded keeping "/" and "?".
    static std::string queryStringFromParameters(const nlohmann::json& parameters);
    // Whether the MIME type (parameters removed) is one of KQVAcceptableContentTypes.
    static bool isAcceptableContentType(const std::optional<std::string>& contentType);
    // The reply check: status 200 to 299 and an acceptable content type; the client's
    // error otherwise.
    static std::optional<platform::Error> validateResponse(const platform::HttpResponse& response);

  private:
    QVHTTPSessionManager() = default;
    void forget(const platform::HttpTask* task);

    SerializerKind serializerKind_ = SerializerKind::Form;
    std::map<std::string, std::string> headers_;
    std::string userAgent_;
    std::string acceptLanguage_;
    std::vector<std::shared_ptr<platform::HttpTask>> tasks_;
    std::function<void(const platform::HttpRequest&)> observer_;
};
