#pragma once
// The salary plan's records: QVSalaryPlanTradeRecordViewController holds three segments
// ("全部", "成功", "失败"), each a QVSalaryPlanTradeRecordListViewController that loads its
// records 20 a page (a full page means more may follow; the next page starts after the last
// record's indexId) and opens the trade-record detail for a tapped record.
//
// Main thread only. Request blocks hold the list weakly; a late reply is dropped.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVSegmentControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

struct QVSalaryPlanRecordListItem;

class QVSalaryPlanTradeRecordListViewController : public platform::ui::ViewController,
                                                  public platform::ui::TableViewDataSource,
                                                  public platform::ui::TableViewDelegate {
  public:
    void viewDidLoad() override;

    std::uint64_t tradeListType() const { return tradeListType_; }
    void setTradeListType(std::uint64_t v) { tradeListType_ = v; }
    const std::vector<std::shared_ptr<QVSalaryPlanRecordListItem>>& itemList() const {
        return itemList_;
    }
    bool isLoadingNewData() const { return isLoadingNewData_; }
    // Empty while a reload runs or before the first page, else the last record's indexId.
    std::string startId() const;

    void listDataNetRequest();
    void handleListLoadInitDataEvent();
    void handleListLoadMoreEvent();
    void handleLoadSalaryPlanRecordsListDataSuccess(
        const std::shared_ptr<QVBaseResponse>& response);
    void buriedPointEvent();

    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }

    long numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

  private:
    void handleReply(bool failed, const std::shared_ptr<QVBaseResponse>& response,
                     const std::optional<QVRequestError>& error);

    std::uint64_t tradeListType_ = 0;
    std::vector<std::shared_ptr<QVSalaryPlanRecordListItem>> itemList_;
    bool isLoadingNewData_ = false;
    bool isLoadingMore_ = false;
    // Counts the reloads: a next page asked for before the latest reload is dropped, since
    // the reload replaces the rows it would follow.
    std::uint64_t reloads_ = 0;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::View> backgroundView_;
};

class QVSalaryPlanTradeRecordViewController : public QVBaseViewController,
                                              public QVSegmentControlDelegate,
                                              public platform::ui::ScrollViewDelegate {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void showPageWithIndex(long index, bool animated);
    void notifySegmentControl(QVSegmentControl& segmentControl, long selectedIndex,
                              bool animated) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    void handleBackEvent(QVSender sender) override;

    long selectedIndex() const { return selectedIndex_; }
    std::shared_ptr<QVSegmentControl> segmentControl() const { return segmentControl_; }
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
    const std::vector<std::shared_ptr<QVSalaryPlanTradeRecordListViewController>>&
    listViewControllers() const {
        return listViewControllers_;
    }

  private:
    void layoutPages();

    std::shared_ptr<QVSegmentControl> segmentControl_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::vector<std::shared_ptr<QVSalaryPlanTradeRecordListViewController>> listViewControllers_;
    std::vector<std::string> buriedPointArray_;
    long selectedIndex_ = 0;
};
