#pragma once
// Base of every new-protocol request. A subclass answers requestUrl() (a path below the
// base address, such as "v1/recharge/status"), requestParameters() and requestMethod()
// (0 GET, 1 POST); a caller makes it with std::make_shared, starts it once and reads the
// outcome in the block.
//
// Guarantees:
//  - Requests are created, started and cancelled on the main thread; the completion block
//    runs on the main run loop, never inside start or cancel, exactly once per start
//    (then it is dropped). A method other than 0 or 1, or an upload without bytes, sends
//    nothing and never calls the block.
//  - KQVNetworkAbnormalNotification is posted before the block runs for a non-zero
//    envelope error.
//  - A running request keeps itself alive until it has reported; the caller need not
//    hold it.
//  - GET sends the parameters in the query string in the clear; POST sends the compact
//    JSON of the parameters, AES-128-CBC encrypted and Base64-encoded, as its body.
//  - A request to a money path carries its operation's key (QVOperationKey.h); an answer
//    of the server's own (success or an envelope error) settles it before the block runs.
//  - Time-outs: a GET waits requestTimeoutInterval() (30 s) until the first POST of the
//    process and 60 s afterwards; POST 60 s; image upload 30 s.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "platform/foundation/Error.h"

namespace platform {
class HttpTask;
struct HttpRequest;
struct HttpResponse;
}  // namespace platform

// A reply's body decoded by its content type (QVBaseRequest.cpp).
struct QVDecodedReply;

// (failed, response, error): success (false, response, none); envelope error (true,
// response, error with its code and message); transfer or reading failure (true, none,
// error of the system).
using QVRequestCompletionBlock = std::function<void(
    bool failed, std::shared_ptr<QVBaseResponse> response, std::optional<QVRequestError> error)>;

using QVRequestHeaderDictionary = std::map<std::string, std::string>;

enum QVRequestMethod : long { QVRequestMethodGet = 0, QVRequestMethodPost = 1 };

inline constexpr const char KQVUploadFormBoundary[] = "--WebKitFormBoundaryqRL9PfS8f0kLqJF0";

class QVBaseRequest : public std::enable_shared_from_this<QVBaseRequest> {
  public:
    QVBaseRequest() = default;
    virtual ~QVBaseRequest();
    QVBaseRequest(const QVBaseRequest&) = delete;
    QVBaseRequest& operator=(const QVBaseRequest&) = delete;

    // ---- What a subclass answers
    // The path relative to the base address; "" by default.
    virtual std::string requestUrl() const;
    // A JSON object of parameters; none by default.
    virtual std::optional<nlohmann::json> requestParameters() const;
    // 0 GET (default), 1 POST.
    virtual QVRequestMethod requestMethod() const;
    // The query-string serializer's time-out; 30 s by default.
    virtual double requestTimeoutInterval() const;

    // ---- Sending
    void startRequestWithCompletionBlock(QVRequestCompletionBlock completionBlock);
    // Posts the JPEG bytes as a multipart upload; empty bytes send nothing.
    void startUploadImageDataRequest(const std::string& imageData,
                                     QVRequestCompletionBlock completionBlock);
    // Cancels every running GET and POST whose address begins with httpsRequestUrl()
    // (they report code -999) and forgets requestTask.
    void cancel();

    // baseUrl() followed by requestUrl(), no separator added.
    std::string httpsRequestUrl() const;
    // QVNetworkConfig's base address when not empty, else QVBaseLibCommon::baseURL().
    std::string baseUrl() const;

    // Builds the header set of this start, stores it and returns it.
    const QVRequestHeaderDictionary& requestHeaderFieldValueDictionary();
    // Builds the header set and writes each entry onto the shared client's serializer.
    void setDefaultRequestHeaderFieldValue();

    // Decodes the reply by its content type and reports (main thread). Replies to GET and
    // POST arrive decoded already (off the main loop) and only report here.
    void handleRequestSuccessWithResponseData(const std::string& responseData);
    void handleRequestFailureWithError(const platform::Error& error);
    void invalidateCompletionBlock();

    std::shared_ptr<platform::HttpTask> requestTask() const { return requestTask_; }
    const QVRequestCompletionBlock& completionBlock() const { return completionBlock_; }
    // The "Content-Type" of the last reply (what decoding follows).
    const std::optional<std::string>& responseContentType() const { return responseContentType_; }

  private:
    void sendGet();
    void sendPost();
    // A money request carries its operation's key (QVOperationKey.h).
    void attachOperationKey(platform::HttpRequest& request);
    // The completion of a GET or POST: the reply's decoding is done when it arrives.
    void handleReply(platform::HttpResponse& response);
    void handleDecodedReply(QVDecodedReply&& reply);
    void report(bool failed, std::shared_ptr<QVBaseResponse> response,
                std::optional<QVRequestError> error);

    std::shared_ptr<platform::HttpTask> requestTask_;
    QVRequestHeaderDictionary requestHeaderFieldValueDictionary_;
    QVRequestCompletionBlock completionBlock_;
    std::optional<std::string> responseContentType_;
    std::optional<std::string> operationKey_;  // the key this start carries
};
