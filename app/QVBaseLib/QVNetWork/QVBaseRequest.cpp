#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVFMDeviceMgr.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVHTTPSessionManager.h"
#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"
#include "QVBaseLib/QVNetWork/QVOperationKey.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetWork/QVSessionAuthorization.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

namespace {
constexpr double kUploadTimeout = 30.0;
constexpr const char kEncryptJsonContentType[] = "application/encrypt+json";
constexpr const char kAcceptContentType[] = "application/gzip+encrypt+json";
constexpr const char kUploadPartContentType[] =
    "Content-Type: image/jpg,image/png, image/jpeg, image/pjpeg, image/pjpeg\r\n\r\n";

// A body that cannot be formed (parameters that are no JSON object, a cipher failure).
platform::Error serializationError(const std::string& message) {
    return platform::Error{platform::kURLErrorDomain, -1016, message};
}

// What the platform's JSON writer accepts: an object or array at the top, finite numbers.
bool isValidJsonValue(const nlohmann::json& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& element : value)
            if (!isValidJsonValue(element)) return false;
    }
    return true;
}

std::string describeFormValue(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_null()) return "<null>";
    return value.dump();
}

std::string removeLineBreaks(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 2);
    return text;
}
}  // namespace

struct QVDecodedReply {
    std::optional<nlohmann::json> json;  // the parsed reply when it is a JSON object
    std::string bytes;                   // what did not parse, for the error
};

namespace {
// Undoes each step the content type names ("gzip+encrypt+json"), then parses. Runs on the
// HTTP client's I/O thread (on the main thread for a reply not decoded there).
QVDecodedReply decodeReplyBody(std::string_view data, const std::string& contentTypeHeader) {
    std::string_view contentType = contentTypeHeader;
    if (auto slash = contentType.find('/'); slash != std::string::npos)
        contentType = contentType.substr(slash + 1);
    if (auto semicolon = contentType.find(';'); semicolon != std::string::npos)
        contentType = contentType.substr(0, semicolon);

    // Each step writes into the buffer its input is not in; both keep their room on this
    // thread for the next reply, so a reply of ordinary size allocates nothing on the way.
    thread_local std::string buffers[2];
    std::string* owned = nullptr;  // the buffer holding bytes, once a step has produced them
    std::string_view bytes = data;
    std::size_t start = 0;
    bool failed = false;
    while (!failed && start <= contentType.size()) {
        std::size_t plus = contentType.find('+', start);
        std::string_view token =
            contentType.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        std::string& target = owned == &buffers[0] ? buffers[1] : buffers[0];
        bool produced = false;
        if (token == "gzip") {
            produced = QVGzipUncompress(bytes, target);
            failed = !produced;
        } else if (token == "encrypt") {
            produced = QVAppSign::decryptAES128Base64(bytes, target);
            failed = !produced;
        }
        if (produced) {
            owned = &target;
            bytes = target;
        }
        if (plus == std::string::npos) break;
        start = plus + 1;
    }

    QVDecodedReply reply;
    if (!failed) {
        auto json = platform::Json::parse(bytes);
        if (json && json->is_object())
            reply.json = std::move(json);
        else
            reply.bytes = std::string(bytes);
    }
    // A very large reply does not keep its room.
    constexpr std::size_t kKeptRoom = 1 << 20;
    for (auto& buffer : buffers)
        if (buffer.capacity() > kKeptRoom) std::string().swap(buffer);
    return reply;
}

// Decodes an acceptable reply where it arrives; the main thread reports what is left.
void decodeReplyOffMain(platform::HttpResponse& response) {
    if (QVHTTPSessionManager::validateResponse(response)) return;
    std::string_view body(reinterpret_cast<const char*>(response.body.data()),
                          response.body.size());
    response.decoded =
        decodeReplyBody(body, response.headers.get("Content-Type").value_or(std::string()));
    // What is left of the bytes travels in the decoded reply: they go here, on the thread
    // that read them, not on the main thread.
    response.body = {};
}
}  // namespace

QVBaseRequest::~QVBaseRequest() = default;

std::string QVBaseRequest::requestUrl() const { return ""; }

std::optional<nlohmann::json> QVBaseRequest::requestParameters() const { return std::nullopt; }

QVRequestMethod QVBaseRequest::requestMethod() const { return QVRequestMethodGet; }

double QVBaseRequest::requestTimeoutInterval() const { return 30.0; }

namespace {
std::string configuredBaseUrl() {
    auto configured = QVNetworkConfig::sharedInstance().baseUrl();
    if (configured && !configured->empty()) return *configured;
    return QVBaseLibCommon::baseURL();
}
}  // namespace

std::string QVBaseRequest::baseUrl() const { return configuredBaseUrl(); }

std::string QVSessionAuthorization() {
    auto& account = QVUserAccount::sharedUserAccount();
    return "basic " + platform::base64Encode(account.userId() + ":" + account.token());
}

bool QVIsAppServerAddress(const std::string& url) {
    const std::string base = configuredBaseUrl();
    const std::size_t scheme = base.find("://");
    if (scheme == std::string::npos) return false;
    const std::size_t path = base.find('/', scheme + 3);
    // The origin and the "/" after it, so "http://host:80" never matches "http://host:8080".
    const std::string origin = base.substr(0, path) + "/";
    return origin.size() > scheme + 4 && url.starts_with(origin);
}

std::string QVBaseRequest::httpsRequestUrl() const { return baseUrl() + requestUrl(); }

const QVRequestHeaderDictionary& QVBaseRequest::requestHeaderFieldValueDictionary() {
    QVRequestHeaderDictionary headers;
    headers["Content-Type"] = kEncryptJsonContentType;
    headers["Accept"] = kAcceptContentType;
    if (auto statistics = QVNetworkConfig::sharedInstance().statistics())
        headers["Statistics"] = *statistics;
    headers["DeviceSign"] = removeLineBreaks(QVPortMgr::verificationSign().value_or(""));
    headers["Authorization"] = QVSessionAuthorization();
    if (auto box = QVFMDeviceMgr::getBlackBox()) {
        headers["TD_BlackBox"] = *box;
        headers["X-Device"] = platform::base64Encode("td:" + *box);
    }
    requestHeaderFieldValueDictionary_ = std::move(headers);
    return requestHeaderFieldValueDictionary_;
}

void QVBaseRequest::setDefaultRequestHeaderFieldValue() {
    auto& manager = QVHTTPSessionManager::shared();
    for (const auto& [name, value] : requestHeaderFieldValueDictionary())
        manager.setSerializerHeader(name, value);
}

void QVBaseRequest::startRequestWithCompletionBlock(QVRequestCompletionBlock completionBlock) {
    completionBlock_ = std::move(completionBlock);
    switch (requestMethod()) {
        case QVRequestMethodGet:
            sendGet();
            break;
        case QVRequestMethodPost:
            sendPost();
            break;
        default:
            break;  // nothing is sent and the block is never called
    }
}

void QVBaseRequest::sendGet() {
    auto self = shared_from_this();
    auto& manager = QVHTTPSessionManager::shared();
    setDefaultRequestHeaderFieldValue();
    platform::HttpRequest request;
    request.method = platform::HttpMethod::Get;
    request.url = httpsRequestUrl();
    if (auto parameters = requestParameters()) {
        request.url = platform::appendQuery(
            request.url, QVHTTPSessionManager::queryStringFromParameters(*parameters));
    }
    request.timeout = manager.timeoutInterval(requestTimeoutInterval());
    request.decodeOffMain = decodeReplyOffMain;
    attachOperationKey(request);
    requestTask_ = manager.send(std::move(request), [self](platform::HttpResponse response) {
        self->handleReply(response);
    });
}

void QVBaseRequest::sendPost() {
    auto self = shared_from_this();
    auto& manager = QVHTTPSessionManager::shared();
    manager.installJsonSerializer();
    setDefaultRequestHeaderFieldValue();
    platform::HttpRequest request;
    request.method = platform::HttpMethod::Post;
    request.url = httpsRequestUrl();
    request.timeout = manager.timeoutInterval(requestTimeoutInterval());
    if (auto parameters = requestParameters()) {
        std::optional<platform::Error> failure;
        if (!parameters->is_structured() || !isValidJsonValue(*parameters)) {
            failure = serializationError("Invalid JSON object in the request parameters");
        } else if (auto cipher = QVAppSign::encryptAES128Data(platform::Json::dump(*parameters))) {
            std::string body = platform::base64Encode(*cipher);
            request.body.assign(body.begin(), body.end());
        } else {
            failure = serializationError("The request body could not be encrypted");
        }
        if (failure) {
            // Nothing is sent; the failure arrives on a later turn, like a reply.
            platform::RunLoop::main().post(
                [self, error = *failure] { self->handleRequestFailureWithError(error); });
            return;
        }
    }
    request.decodeOffMain = decodeReplyOffMain;
    attachOperationKey(request);
    requestTask_ = manager.send(std::move(request), [self](platform::HttpResponse response) {
        self->handleReply(response);
    });
}

void QVBaseRequest::attachOperationKey(platform::HttpRequest& request) {
    operationKey_ = QVOperationKey::keyForRequest(requestUrl());
    if (operationKey_) request.headers.set(KQVOperationKeyHeader, *operationKey_);
}

void QVBaseRequest::handleReply(platform::HttpResponse& response) {
    if (response.error) return handleRequestFailureWithError(*response.error);
    // A reply decoded off the main thread passed the same check there.
    auto* decoded = std::any_cast<QVDecodedReply>(&response.decoded);
    if (auto invalid = decoded ? std::nullopt : QVHTTPSessionManager::validateResponse(response))
        return handleRequestFailureWithError(*invalid);
    responseContentType_ = response.headers.get("Content-Type");
    if (decoded) return handleDecodedReply(std::move(*decoded));
    handleRequestSuccessWithResponseData(response.bodyText());
}

void QVBaseRequest::startUploadImageDataRequest(const std::string& imageData,
                                                QVRequestCompletionBlock completionBlock) {
    if (imageData.empty()) return;
    auto self = shared_from_this();
    completionBlock_ = std::move(completionBlock);

    const std::string openingLine = std::string("--") + KQVUploadFormBoundary;
    std::string body;
    if (auto parameters = requestParameters(); parameters && parameters->is_object()) {
        for (const auto& [name, value] : parameters->items()) {
            body += openingLine + "\r\n";
            body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
            body += describeFormValue(value) + "\r\n";
        }
    }
    body += openingLine + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"filename.jpg\"\r\n";
    body += kUploadPartContentType;
    body += imageData;
    body += "\r\n" + openingLine + "--";

    platform::HttpRequest request;
    request.method = platform::HttpMethod::Post;
    request.url = httpsRequestUrl();
    request.timeout = kUploadTimeout;
    for (const auto& [name, value] : requestHeaderFieldValueDictionary())
        request.headers.set(name, value);
    request.headers.set("Content-Type",
                        std::string("multipart/form-data; boundary=") + KQVUploadFormBoundary);
    request.headers.set("Content-Length", std::to_string(body.size()));
    request.body.assign(body.begin(), body.end());
    // Not through the shared client: cancel() does not reach an upload.
    requestTask_ = platform::HttpClient::shared().send(
        std::move(request), [self](platform::HttpResponse response) {
            if (response.error) return self->handleRequestFailureWithError(*response.error);
            self->responseContentType_ = response.headers.get("Content-Type");
            self->handleRequestSuccessWithResponseData(response.bodyText());
        });
}

void QVBaseRequest::cancel() {
    QVHTTPSessionManager::shared().cancelTasksWithPrefix(httpsRequestUrl());
    requestTask_.reset();
}

void QVBaseRequest::handleRequestSuccessWithResponseData(const std::string& responseData) {
    handleDecodedReply(decodeReplyBody(responseData, responseContentType_.value_or("")));
}

void QVBaseRequest::handleDecodedReply(QVDecodedReply&& reply) {
    if (!reply.json) {
        // Undecodable bytes read as an empty reply; valid JSON that is not an object is
        // reported the same way.
        return report(
            true, nullptr,
            QVRequestError::errorWithNSError(QVResponseDataAdapter::jsonReaderError(reply.bytes)));
    }
    auto response = std::make_shared<QVBaseResponse>();
    response->setSourceData(std::move(*reply.json));  // posts the broadcast for a non-zero error
    if (response->isSuccess()) return report(false, std::move(response), std::nullopt);
    auto error = QVRequestError::errorWithCode(response->error(), response->message());
    report(true, std::move(response), std::move(error));
}

void QVBaseRequest::handleRequestFailureWithError(const platform::Error& error) {
    report(true, nullptr, QVRequestError::errorWithNSError(error));
}

void QVBaseRequest::invalidateCompletionBlock() { completionBlock_ = nullptr; }

void QVBaseRequest::report(bool failed, std::shared_ptr<QVBaseResponse> response,
                           std::optional<QVRequestError> error) {
    // Dropped before the call, so a block that starts this request again keeps its new one.
    // An answer of the server's own settles the operation; without one its key stays for
    // the next try and the question.
    if (operationKey_ && (!error || error->domain() == KQVRequestErrorServerDomain))
        QVOperationKey::settle(*operationKey_);
    operationKey_.reset();
    auto block = std::move(completionBlock_);
    invalidateCompletionBlock();
    if (block) block(failed, response, std::move(error));
    // A reply the block did not keep is freed by the HTTP client's I/O thread, which
    // decoded it: its tree is in that thread's memory and cache, and off this loop.
    if (response && response.use_count() == 1)
        platform::HttpClient::shared().releaseOnIOThread(std::move(response));
}
