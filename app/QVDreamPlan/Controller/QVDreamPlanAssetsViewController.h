#pragma once
// QVDreamPlanAssetsViewController
// "梦想计划明细", the dream plan history: one paged list per state side by side in a
// horizontally paged scroll view under a segment control. Opened from the dream plan list
// (isFromList: "已完成" and "已终止" only, no header, starting on "已终止") or from the
// total-assets page and the web bridge ("攒钱中", "已完成", "已终止" under a header with
// the amount text). Coming back to the screen reloads every list from its first page; the
// first appearance does not.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVSegmentControl.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanAssetsDetailListViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

inline constexpr const char KQVDreamPlanAssets[] = "梦想计划明细";

class QVDreamPlanAssetsViewController : public QVTableViewController,
                                        public QVSegmentControlDelegate {
  public:
    static constexpr const char* kTitle = KQVDreamPlanAssets;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void handleBackButtonEvent(QVSender sender);

    void showPageWithIndex(long index, bool animated);
    void notifySegmentControl(QVSegmentControl& segmentControl, long selectedIndex,
                              bool animated) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    const std::string& planAmount() const { return planAmount_; }
    void setPlanAmount(std::string v) { planAmount_ = std::move(v); }
    long selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(long v) { selectedIndex_ = v; }
    bool isFromList() const { return isFromList_; }
    void setIsFromList(bool v) { isFromList_ = v; }

    const std::vector<std::shared_ptr<QVDreamPlanAssetsDetailListViewController>>&
    listViewControllers() const {
        return listViewControllers_;
    }
    std::shared_ptr<QVSegmentControl> segmentControl() const { return segmentControl_; }
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<platform::ui::View> headerView() const { return headerView_; }
    std::shared_ptr<platform::ui::Label> amountLabel() const { return amountLabel_; }
    bool isRefreshLoadingData() const { return isRefreshLoadingData_; }

  private:
    void setupSubViews();
    void placeLists();

    std::string planAmount_;
    long selectedIndex_ = 0;
    bool isFromList_ = false;
    bool isRefreshLoadingData_ = false;
    std::vector<std::string> segmentEventIds_;
    std::vector<std::shared_ptr<QVDreamPlanAssetsDetailListViewController>> listViewControllers_;
    std::shared_ptr<platform::ui::View> headerView_;
    std::shared_ptr<platform::ui::Label> amountLabel_;
    std::shared_ptr<QVSegmentControl> segmentControl_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
};
