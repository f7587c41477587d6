#pragma once
// A one-shot transport of the older protocol: builds one request, sends it through the
// platform's HTTP client and reports once to its delegate, on the main run loop. A
// cancelled transport reports nothing. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkError.h"
#include "platform/foundation/HttpClient.h"

class QVURLConnection;

class QVURLConnectionDelegate {
  public:
    virtual ~QVURLConnectionDelegate() = default;
    virtual void qvURLConnection(const std::shared_ptr<QVURLConnection>& connection,
                                 const std::optional<QVNetworkError>& error) = 0;
    // Declared for completeness; never sent.
    virtual void connection_didReceiveData(const std::shared_ptr<QVURLConnection>& connection,
                                           const std::string& data) {
        (void)connection, (void)data;
    }
};

class QVURLConnection : public std::enable_shared_from_this<QVURLConnection> {
  public:
    QVURLConnection() = default;
    ~QVURLConnection();

    // Creates a transport, sets its delegate, builds the request and starts it at once.
    static std::shared_ptr<QVURLConnection> connectionWithURL(
        const std::string& url, const QVHttpHeaderDictionary& httpHeaders,
        const std::string& postData, std::weak_ptr<QVURLConnectionDelegate> delegate);

    // The request as it goes out: 60 s, "Accept", "User-Agent" (the information
    // dictionary's "User-Agent" or KQVNetworkHttpHeaderUA), then the extra headers (which
    // may replace both); POST with the body when there is one, else a GET.
    static platform::HttpRequest buildRequest(const std::string& url,
                                              const QVHttpHeaderDictionary& httpHeaders,
                                              const std::string& postData);

    void setRequestWithURL(const std::string& url, const QVHttpHeaderDictionary& httpHeaders,
                           const std::string& postData);
    void sendNetRequest(platform::HttpRequest request);
    // Turns the outcome into responseData and networkError and tells the delegate.
    void handleNetCompletion(const platform::HttpResponse& response);
    // Stops the request; nothing is reported afterwards.
    void cancel();

    void setDelegate(std::weak_ptr<QVURLConnectionDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::string& requestURL() const { return requestURL_; }
    const std::string& postData() const { return postData_; }
    const std::string& responseData() const { return responseData_; }
    const std::optional<QVNetworkError>& networkError() const { return networkError_; }
    // The running transfer; none once it has ended or was cancelled.
    const std::shared_ptr<platform::HttpTask>& sessionDataTask() const { return sessionDataTask_; }
    bool isRunning() const { return sessionDataTask_ != nullptr; }

  private:
    void finish();

    std::string requestURL_;
    std::string postData_;
    std::weak_ptr<QVURLConnectionDelegate> delegate_;
    std::string responseData_;
    std::optional<QVNetworkError> networkError_;
    std::shared_ptr<platform::HttpTask> sessionDataTask_;
    bool countLowered_ = false;
};
