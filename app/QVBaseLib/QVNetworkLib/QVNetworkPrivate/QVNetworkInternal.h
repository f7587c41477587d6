#pragma once
// The dispatcher's state behind QVNetwork: running items in the order sent and the last
// send time of each URL. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVURLConnection.h"

class QVNetworkInternal : public QVURLConnectionDelegate,
                          public std::enable_shared_from_this<QVNetworkInternal> {
  public:
    QVNetworkInternal();
    void setupNetwork();

    void addConnectionItem(const std::shared_ptr<QVConnectionItem>& item);
    void addConcurrentConnectionItem(const std::shared_ptr<QVConnectionItem>& item);
    void cancelConnectionItem(QVConnectionType connectionType);
    void removeConnectionItem(const QVConnectionItemDelegate* delegate);
    void cancelAllConnectionItems();

    std::shared_ptr<QVConnectionItem> findConnectionItem(
        const std::shared_ptr<QVURLConnection>& connection) const;
    // The most recently sent running item of a non-zero type.
    std::shared_ptr<QVConnectionItem> findConnectionItemWithConnectionType(
        QVConnectionType connectionType) const;
    void cancelNetRequestCallBack(const std::shared_ptr<QVURLConnection>& connection);

    void qvURLConnection(const std::shared_ptr<QVURLConnection>& connection,
                         const std::optional<QVNetworkError>& error) override;

    const std::vector<std::shared_ptr<QVConnectionItem>>& connectionItemList() const {
        return connectionItemList_;
    }
    // When each URL was last sent through addConnectionItem (never forgotten).
    const std::map<std::string, double>& requestTimeDictionary() const {
        return requestTimeDictionary_;
    }

  private:
    std::vector<std::shared_ptr<QVConnectionItem>> connectionItemList_;
    std::map<std::string, double> requestTimeDictionary_;
};
