#pragma once
// QVMediaReportsListController
// The articles of one operation, 20 a page over "v4/loadOperationPage" (older protocol,
// type 317), with pull-to-refresh and load-more; a tap records "discovery01004" and opens the
// article in the web screen. The discovery tab sets the title, then the operation id (which
// sends the first request), then pushes the screen.
//
// A refresh is ignored while another runs; a refresh replaces the list, a load-more appends.
// Without network an empty list shows the network-error view with retry, a list with rows a
// toast. Main thread only; on release the screen withdraws its pending requests.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVDiscovery/Model/MediaReports/QVMediaReportsRequests.h"

class QVMediaReportsListController : public QVTableViewController, public QVConnectionItemDelegate {
  public:
    ~QVMediaReportsListController() override;
    void viewDidLoad() override;

    const std::string& eventOperationTitle() const { return eventOperationTitle_; }
    void setEventOperationTitle(const std::string& title);
    const std::string& eventOperationId() const { return eventOperationId_; }
    void setEventOperationId(const std::string& operationId);

    // "-1" while reloading or with no rows, else the last article's operationId.
    std::string startId() const;
    void mediaReportsListNetRequest();
    void pullToRefreshAction() override;
    void infiniteScrollingAction() override;
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item);
    void handleUpdateList(const nlohmann::json& dictionary);
    void handleShowNetworkBadEvent(const QVNetworkError& error);
    void handleSelectItemEvent(long row);

    const QVDiscoveryOperationInfoList& operationList() const { return operationList_; }
    bool isLoadingNewData() const { return isLoadingNewData_; }
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<QVMediaReportsListController> self();
    void syncItemList();

    std::string eventOperationTitle_;
    std::string eventOperationId_;
    bool isLoadingNewData_ = false;
    QVDiscoveryOperationInfoList operationList_;
    std::shared_ptr<platform::ui::View> backgroundView_;
};
