/*
 * Keeps the request fields in an internal object and the reply fields in the item itself. A caller
 * fills the item through the chainable setters; the dispatcher then attaches the connection and,
 * when it finishes, stores body and error before calling the delegate. uncompressData() inflates
 * the body only when asked.
 */
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"

#include <vector>

#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVURLConnection.h"

// The request fields of an item.
class QVConnectionItemInternal {
  public:
    ~QVConnectionItemInternal() { clearData(); }

    void setRequestURL(const std::string& url) {
        if (url != requestURL) requestURL = url;
    }
    // requestURL, urlConnection and isLimitTime are left as they are.
    void clearData() {
        connectionType = QVConnectionTypeNone;
        postData.clear();
        httpHeaders.clear();
        observerList.clear();
        delegate.reset();
        delegateIdentity = nullptr;
    }
    // Whether an object is in the observer list (which nothing fills).
    bool findObserver(const void* observer) const {
        for (const void* o : observerList)
            if (o == observer) return true;
        return false;
    }

    QVConnectionType connectionType = QVConnectionTypeNone;
    std::string requestURL;
    std::string postData;
    QVHttpHeaderDictionary httpHeaders;
    // Links the item to its transport: the dispatcher finds a finished item by comparing this
    // pointer, and cancels through it.
    std::shared_ptr<QVURLConnection> urlConnection;
    std::weak_ptr<QVConnectionItemDelegate> delegate;
    // The bare address outlives the weak pointer. A delegate in its own destructor can no longer
    // be locked, yet its items can still be found by address and removed.
    const QVConnectionItemDelegate* delegateIdentity = nullptr;
    // When true, addConnectionItem drops a repeat of the same URL sent within 1.0 s; false lets it
    // through.
    bool isLimitTime = true;
    std::vector<const void*> observerList;
};

QVConnectionItem::QVConnectionItem() : internal_(std::make_unique<QVConnectionItemInternal>()) {}

// Defined here because unique_ptr needs the complete internal type to delete it, and the header
// only declares that type.
QVConnectionItem::~QVConnectionItem() = default;

std::shared_ptr<QVConnectionItem> QVConnectionItem::connectionItem(
    const std::string& requestURL, const std::string& postData,
    std::weak_ptr<QVConnectionItemDelegate> delegate) {
    auto item = std::make_shared<QVConnectionItem>();
    item->setRequestURL(requestURL);
    item->setPostData(postData);
    item->setDelegate(std::move(delegate));
    return item;
}

QVConnectionItem& QVConnectionItem::setConnectionType(QVConnectionType type) {
    internal_->connectionType = type;
    return *this;
}

QVConnectionItem& QVConnectionItem::setRequestURL(const std::string& url) {
    internal_->setRequestURL(url);
    return *this;
}

QVConnectionItem& QVConnectionItem::setPostData(const std::string& data) {
    internal_->postData = data;
    return *this;
}

QVConnectionItem& QVConnectionItem::setHttpHeaders(const QVHttpHeaderDictionary& headers) {
    internal_->httpHeaders = headers;
    return *this;
}

QVConnectionItem& QVConnectionItem::setDelegate(std::weak_ptr<QVConnectionItemDelegate> delegate) {
    // Must come before the move, which empties the parameter. An empty or expired delegate gives
    // null, which removeConnectionItem ignores.
    internal_->delegateIdentity = delegate.lock().get();
    internal_->delegate = std::move(delegate);
    return *this;
}

QVConnectionItem& QVConnectionItem::setIsLimitTime(bool limited) {
    internal_->isLimitTime = limited;
    return *this;
}

QVConnectionItem& QVConnectionItem::setContextObject(std::any object) {
    contextObject_ = std::move(object);
    return *this;
}

QVConnectionItem& QVConnectionItem::setResponseData(const std::string& data) {
    responseData_ = data;
    return *this;
}

void QVConnectionItem::setRequestURL(const std::string& url, const std::string& postData,
                                     QVConnectionType connectionType,
                                     std::weak_ptr<QVConnectionItemDelegate> delegate) {
    setRequestURL(url);
    setPostData(postData);
    setConnectionType(connectionType);
    setDelegate(std::move(delegate));
}

void QVConnectionItem::setUrlConnection(std::shared_ptr<QVURLConnection> connection) {
    internal_->urlConnection = std::move(connection);
}

void QVConnectionItem::setError(std::optional<QVNetworkError> error) { error_ = std::move(error); }

void QVConnectionItem::setUncompressData(std::optional<std::string> data) {
    uncompressData_ = std::move(data);
}

QVConnectionType QVConnectionItem::connectionType() const { return internal_->connectionType; }
const std::string& QVConnectionItem::requestURL() const { return internal_->requestURL; }
const std::string& QVConnectionItem::postData() const { return internal_->postData; }
// The reference shows later setHttpHeaders calls too, so take a copy to edit the headers, as the
// dispatcher does.
const QVHttpHeaderDictionary& QVConnectionItem::httpheaders() const {
    return internal_->httpHeaders;
}
// Null when no delegate was set or it is gone, so test the result. While held, it keeps the
// delegate alive through the call.
std::shared_ptr<QVConnectionItemDelegate> QVConnectionItem::delegate() const {
    return internal_->delegate.lock();
}
const QVConnectionItemDelegate* QVConnectionItem::delegateIdentity() const {
    return internal_->delegateIdentity;
}
bool QVConnectionItem::isLimitTime() const { return internal_->isLimitTime; }
std::shared_ptr<QVURLConnection> QVConnectionItem::urlConnection() const {
    return internal_->urlConnection;
}

std::optional<std::string> QVConnectionItem::uncompressData() {
    // Checked first because the dispatcher stores the body of a failed reply as well; the error
    // hides it here.
    if (error_) return std::nullopt;
    if (!responseData_.empty() && QVIsGzipCompress(responseData_)) {
        // Inflated again on each call. A failed inflate replaces the kept value with none, while a
        // plain body leaves it alone, so plain JSON gives none unless setUncompressData was
        // called.
        uncompressData_ = QVGzipUncompress(responseData_);
    }
    return uncompressData_;
}
