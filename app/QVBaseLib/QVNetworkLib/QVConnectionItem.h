#pragma once
// One older-protocol request as its caller sees it: URL, form body, extra headers, the
// connection type, the repeat limit and a delegate; after the reply, the body and the
// transport error.
//
// Main thread only: items are prepared, sent and reported on the main run loop. The
// delegate is never owned; a delegate going away calls
// QVNetInterface::sharedNetInterface().removeConnectionItem(this) so nothing reaches it.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkError.h"

class QVConnectionItem;
class QVConnectionItemInternal;
class QVURLConnection;

using QVHttpHeaderDictionary = std::map<std::string, std::string>;

// The caller's side of an older-protocol request.
class QVConnectionItemDelegate {
  public:
    virtual ~QVConnectionItemDelegate() = default;
    // Once per finished item, on the main thread; error is absent on success.
    virtual void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                  const std::optional<QVNetworkError>& error) = 0;
    // The item's request was cancelled by a later one of its type (optional).
    virtual void qvConnectionItemRequestCanceled(const std::shared_ptr<QVConnectionItem>& item) {
        (void)item;
    }
};

class QVConnectionItem : public std::enable_shared_from_this<QVConnectionItem> {
  public:
    // Use connectionItem() or make_shared; items are always held by shared_ptr.
    QVConnectionItem();
    ~QVConnectionItem();
    QVConnectionItem(const QVConnectionItem&) = delete;
    QVConnectionItem& operator=(const QVConnectionItem&) = delete;

    // A new item with the URL, body and delegate; type 0, no headers, repeat limit on.
    static std::shared_ptr<QVConnectionItem> connectionItem(
        const std::string& requestURL, const std::string& postData,
        std::weak_ptr<QVConnectionItemDelegate> delegate);

    // Chainable setters.
    QVConnectionItem& setConnectionType(QVConnectionType type);
    QVConnectionItem& setRequestURL(const std::string& url);
    QVConnectionItem& setPostData(const std::string& data);
    QVConnectionItem& setHttpHeaders(const QVHttpHeaderDictionary& headers);
    QVConnectionItem& setDelegate(std::weak_ptr<QVConnectionItemDelegate> delegate);
    QVConnectionItem& setIsLimitTime(bool limited);
    QVConnectionItem& setContextObject(std::any object);
    QVConnectionItem& setResponseData(const std::string& data);
    void setRequestURL(const std::string& url, const std::string& postData,
                       QVConnectionType connectionType,
                       std::weak_ptr<QVConnectionItemDelegate> delegate);
    void setUrlConnection(std::shared_ptr<QVURLConnection> connection);
    void setError(std::optional<QVNetworkError> error);
    void setUncompressData(std::optional<std::string> data);

    QVConnectionType connectionType() const;
    const std::string& requestURL() const;
    const std::string& postData() const;
    const QVHttpHeaderDictionary& httpheaders() const;
    std::shared_ptr<QVConnectionItemDelegate> delegate() const;
    // Identity of the delegate set last (compared, never dereferenced).
    const QVConnectionItemDelegate* delegateIdentity() const;
    bool isLimitTime() const;
    std::shared_ptr<QVURLConnection> urlConnection() const;
    const std::string& responseData() const { return responseData_; }
    const std::optional<QVNetworkError>& error() const { return error_; }
    const std::any& contextObject() const { return contextObject_; }

    // None when an error is set; the inflated reply when responseData is gzip (kept);
    // otherwise whatever was kept before.
    std::optional<std::string> uncompressData();

  private:
    std::unique_ptr<QVConnectionItemInternal> internal_;
    std::string responseData_;
    std::optional<QVNetworkError> error_;
    std::any contextObject_;
    std::optional<std::string> uncompressData_;
};
