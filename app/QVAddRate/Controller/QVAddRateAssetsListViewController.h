#pragma once
// QVAddRateAssetsListViewController
// One tab of the add-rate holdings: the investments of one kind (addRateListType 1 holding,
// 2 matured), 20 a page over "v3/loadAddRateAssets" (connection type 169, sent beside the
// other tab's), with pull-to-refresh, automatic load-more, an empty state and a
// network-error view. A row's tap records "regular02005" / "regular02006" and opens the
// investment's detail. A plain child screen: no bar of its own.
//
// Paging: the cursor is the last row's startIndex ("" for a reload or an empty list). A
// reply is applied only when it answers the list's latest request of its kind: a reply to a
// load-more that a refresh has overtaken, or to a cursor the list has since moved past, is
// dropped, so no row is shown twice.
//
// Main thread only. On release the list withdraws its pending requests.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVAddRate/Model/QVAddRateAssetsItem.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class QVAddRateAssetsListViewController : public platform::ui::ViewController,
                                          public platform::ui::TableViewDataSource,
                                          public platform::ui::TableViewDelegate,
                                          public QVConnectionItemDelegate {
  public:
    ~QVAddRateAssetsListViewController() override;
    void viewDidLoad() override;

    std::uint64_t addRateListType() const { return addRateListType_; }
    void setAddRateListType(std::uint64_t type) { addRateListType_ = type; }

    void handleListLoadInitDataEvent(QVSender sender);
    void handleListLoadMoreEvent(QVSender sender);
    void listDataNetRequest();
    // "" while reloading or with no rows, else the last row's startIndex.
    std::string startId() const;
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleUpdateList(const nlohmann::json& dictionary);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    const std::vector<std::shared_ptr<QVAddRateAssetsItem>>& itemList() const { return itemList_; }
    bool isLoadingNewData() const { return isLoadingNewData_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }
    std::shared_ptr<QVNetWorkBadView> networkBadView() const { return networkBadView_; }

  private:
    std::shared_ptr<QVAddRateAssetsListViewController> self();
    void openDetailAtRow(std::size_t row);

    std::uint64_t addRateListType_ = 1;
    std::vector<std::shared_ptr<QVAddRateAssetsItem>> itemList_;
    bool isLoadingNewData_ = false;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::View> backgroundView_;
    std::shared_ptr<QVNetWorkBadView> networkBadView_;
    // The latest request: its cursor and whether it reloads from the start.
    std::shared_ptr<QVConnectionItem> latestItem_;
    bool latestIsReload_ = false;
};
