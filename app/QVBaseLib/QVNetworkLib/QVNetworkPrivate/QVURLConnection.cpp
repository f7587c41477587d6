/*
 * Carries one HTTP request from its parameters to a single delegate call. connectionWithURL sets
 * the delegate before setRequestWithURL builds and starts the transfer; handleNetCompletion later
 * sorts the outcome and ends in finish. sessionDataTask_ doubles as the running flag, so a
 * completion that finds it empty is ignored. The ways out, finish, cancel and the destructor,
 * share countLowered_, so the activity count is lowered once.
 */
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVURLConnection.h"

#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVNetworkActivityIndicator.h"
#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"
#include "platform/foundation/Bundle.h"

QVURLConnection::~QVURLConnection() {
    // A transport dropped while running stops its transfer and gives back its count.
    if (sessionDataTask_) {
        sessionDataTask_->cancel();
        sessionDataTask_.reset();
        if (!countLowered_) {
            countLowered_ = true;
            QVNetworkActivityIndicatorStop();
        }
    }
}

std::shared_ptr<QVURLConnection> QVURLConnection::connectionWithURL(
    const std::string& url, const QVHttpHeaderDictionary& httpHeaders, const std::string& postData,
    std::weak_ptr<QVURLConnectionDelegate> delegate) {
    auto connection = std::make_shared<QVURLConnection>();
    connection->setDelegate(std::move(delegate));
    connection->setRequestWithURL(url, httpHeaders, postData);
    return connection;
}

platform::HttpRequest QVURLConnection::buildRequest(const std::string& url,
                                                    const QVHttpHeaderDictionary& httpHeaders,
                                                    const std::string& postData) {
    platform::HttpRequest request;
    request.url = url;
    request.timeout = KQVNetworkTimeOutTime;
    request.headers.set("Accept", KQVNetworkHttpHeaderAccept);
    auto userAgent = platform::Bundle::mainBundle().stringForInfoDictionaryKey("User-Agent");
    request.headers.set("User-Agent", userAgent ? *userAgent : std::string(KQVNetworkHttpHeaderUA));
    for (const auto& [name, value] : httpHeaders) request.headers.set(name, value);
    // The body alone picks the method, so a POST with an empty body cannot be asked for here.
    if (!postData.empty()) {
        request.method = platform::HttpMethod::Post;
        request.body.assign(postData.begin(), postData.end());
    } else {
        request.method = platform::HttpMethod::Get;
    }
    return request;
}

void QVURLConnection::setRequestWithURL(const std::string& url,
                                        const QVHttpHeaderDictionary& httpHeaders,
                                        const std::string& postData) {
    requestURL_ = url;
    postData_ = postData;
    sendNetRequest(buildRequest(url, httpHeaders, postData));
}

void QVURLConnection::sendNetRequest(platform::HttpRequest request) {
    // The callback holds a weak reference, so a pending transfer does not keep the connection
    // alive. The object must be owned by a shared_ptr, or this reference is empty and the
    // completion is dropped.
    std::weak_ptr<QVURLConnection> weakSelf = weak_from_this();
    sessionDataTask_ = platform::HttpClient::shared().send(
        std::move(request), [weakSelf](platform::HttpResponse response) {
            if (auto self = weakSelf.lock()) self->handleNetCompletion(response);
        });
    QVNetworkActivityIndicatorStarted();
}

void QVURLConnection::handleNetCompletion(const platform::HttpResponse& response) {
    if (!sessionDataTask_) return;   // cancelled: nothing is reported
    auto self = shared_from_this();  // the delegate may drop the last owner
    // With the delegate gone the response is not stored either, but finish still runs.
    if (auto delegate = delegate_.lock()) {
        std::optional<QVNetworkError> error;
        if (response.error) {
            const long code = response.error->code;
            // Reachability is read now, not at sending time: a transport error met while the state
            // is 0 counts as no network, whatever its code.
            const bool noNetwork =
                QVReachabilityMgr::sharedReachabilityMgr().currentReachabilityStatus() == 0 ||
                code == platform::URLErrorTimedOut ||
                code == platform::URLErrorNetworkConnectionLost ||
                code == platform::URLErrorNotConnectedToInternet;
            error = noNetwork ? QVNetworkError(QVNetErrorCodeTypeNoNetwork, KQVNetErrorMessage)
                              : QVNetworkError(QVNetErrorCodeTypeServer, KQVServerErrorMessage);
        } else {
            // The body is kept for error statuses too, so the delegate can read what came with a
            // 404. Status 503 gives the server type, 404 the client type and 302 no error.
            responseData_.assign(response.body.begin(), response.body.end());
            if (response.statusCode >= 500) {
                error = QVNetworkError(QVNetErrorCodeTypeServer, KQVServerErrorMessage);
            } else if (response.statusCode >= 400) {
                error = QVNetworkError(QVNetErrorCodeTypeClient, KQVServerErrorMessage);
            }
        }
        networkError_ = error;
        delegate->qvURLConnection(self, error);
    }
    finish();
}

void QVURLConnection::finish() {
    sessionDataTask_.reset();
    delegate_.reset();
    // A delegate that called cancel from its callback has already lowered the count.
    if (!countLowered_) {
        countLowered_ = true;
        QVNetworkActivityIndicatorStop();
    }
}

void QVURLConnection::cancel() {
    if (!sessionDataTask_) return;
    // The member is emptied before the task is stopped, so a completion run from inside that call
    // would find no task and report nothing.
    auto task = std::move(sessionDataTask_);
    sessionDataTask_.reset();
    task->cancel();
    delegate_.reset();
    if (!countLowered_) {
        countLowered_ = true;
        QVNetworkActivityIndicatorStop();
    }
}
