#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVNetworkInternal.h"

#include <algorithm>

#include "QVBaseLib/QVNetWork/QVOperationKey.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"

namespace {
// A limited repeat of one URL within this many seconds is dropped.
constexpr double kRepeatInterval = 1.0;

// A reply the caller can read as the server's own answer: a JSON object, plain or gzipped.
bool isReadableReply(const std::string& data) {
    auto json = platform::Json::parse(data);
    if (!json) {
        auto inflated = QVGzipUncompress(data);
        if (inflated) json = platform::Json::parse(*inflated);
    }
    return json && json->is_object();
}
}  // namespace

QVNetworkInternal::QVNetworkInternal() { setupNetwork(); }

void QVNetworkInternal::setupNetwork() {
    connectionItemList_.clear();
    requestTimeDictionary_.clear();
}

void QVNetworkInternal::addConnectionItem(const std::shared_ptr<QVConnectionItem>& item) {
    if (!item) return;
    const double now = platform::RunLoop::main().now();
    auto sent = requestTimeDictionary_.find(item->requestURL());
    const bool neverSent = sent == requestTimeDictionary_.end();
    if (neverSent || now - sent->second > kRepeatInterval || !item->isLimitTime()) {
        requestTimeDictionary_[item->requestURL()] = now;
        // Cancel first, so the new item is never its own victim.
        cancelConnectionItem(item->connectionType());
        addConcurrentConnectionItem(item);
    }
    // Otherwise the repeat is dropped silently and the recorded time stays.
}

void QVNetworkInternal::addConcurrentConnectionItem(const std::shared_ptr<QVConnectionItem>& item) {
    if (!item) return;
    // A money request carries its operation's key, kept with the item for its answer.
    auto headers = item->httpheaders();
    headers.erase(KQVOperationKeyHeader);
    if (auto key = QVOperationKey::keyForRequest(QVOperationKey::pathOfRequest(item->requestURL())))
        headers[KQVOperationKeyHeader] = *key;
    item->setHttpHeaders(headers);
    auto connection = QVURLConnection::connectionWithURL(item->requestURL(), item->httpheaders(),
                                                         item->postData(), weak_from_this());
    item->setUrlConnection(connection);
    connectionItemList_.push_back(item);
}

void QVNetworkInternal::cancelConnectionItem(QVConnectionType connectionType) {
    if (connectionType == QVConnectionTypeNone) return;
    std::vector<std::shared_ptr<QVConnectionItem>> victims;
    for (const auto& item : connectionItemList_)
        if (item->connectionType() == connectionType) victims.push_back(item);
    for (const auto& item : victims) {
        if (auto connection = item->urlConnection()) {
            connection->cancel();
            cancelNetRequestCallBack(connection);
        }
    }
    // Only the cancelled ones: a call-back may have sent a new item of the same type.
    std::erase_if(connectionItemList_, [&](const auto& item) {
        return std::find(victims.begin(), victims.end(), item) != victims.end();
    });
}

void QVNetworkInternal::removeConnectionItem(const QVConnectionItemDelegate* delegate) {
    if (!delegate) return;
    std::vector<std::shared_ptr<QVConnectionItem>> gone;
    for (const auto& item : connectionItemList_)
        if (item->delegateIdentity() == delegate) gone.push_back(item);
    std::erase_if(connectionItemList_,
                  [&](const auto& item) { return item->delegateIdentity() == delegate; });
    for (const auto& item : gone)
        if (auto connection = item->urlConnection()) connection->cancel();
}

void QVNetworkInternal::cancelAllConnectionItems() {
    auto victims = connectionItemList_;
    for (const auto& item : victims) {
        if (auto connection = item->urlConnection()) {
            connection->cancel();
            cancelNetRequestCallBack(connection);
        }
    }
    std::erase_if(connectionItemList_, [&](const auto& item) {
        return std::find(victims.begin(), victims.end(), item) != victims.end();
    });
}

std::shared_ptr<QVConnectionItem> QVNetworkInternal::findConnectionItem(
    const std::shared_ptr<QVURLConnection>& connection) const {
    for (const auto& item : connectionItemList_)
        if (item->urlConnection() == connection) return item;
    return nullptr;
}

std::shared_ptr<QVConnectionItem> QVNetworkInternal::findConnectionItemWithConnectionType(
    QVConnectionType connectionType) const {
    if (connectionType == QVConnectionTypeNone) return nullptr;
    for (auto it = connectionItemList_.rbegin(); it != connectionItemList_.rend(); ++it)
        if ((*it)->connectionType() == connectionType) return *it;
    return nullptr;
}

void QVNetworkInternal::cancelNetRequestCallBack(
    const std::shared_ptr<QVURLConnection>& connection) {
    auto item = findConnectionItem(connection);
    if (!item) return;
    if (auto delegate = item->delegate()) delegate->qvConnectionItemRequestCanceled(item);
}

void QVNetworkInternal::qvURLConnection(const std::shared_ptr<QVURLConnection>& connection,
                                        const std::optional<QVNetworkError>& error) {
    auto item = findConnectionItem(connection);
    if (!item) return;  // no longer listed: ignored
    item->setResponseData(connection->responseData());
    item->setError(error);
    // Unlisted before the call-back, so a finished item is never cancelled afterwards.
    std::erase(connectionItemList_, item);
    // A readable answer settles the operation; without one its key stays for the next try.
    if (auto key = item->httpheaders().find(KQVOperationKeyHeader);
        key != item->httpheaders().end() && !error && isReadableReply(item->responseData()))
        QVOperationKey::settle(key->second);
    if (auto delegate = item->delegate()) delegate->qvConnectionItem(item, error);
}
