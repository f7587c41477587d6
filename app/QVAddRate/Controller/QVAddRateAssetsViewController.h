#pragma once
// QVAddRateAssetsViewController
// The user's add-rate holdings: the holdings amount its opener hands over in the header,
// and two tabs, "持有中" and "已到期", each a paged list (QVAddRateAssetsListViewController)
// side by side in a paging scroll view. A tab tap records "regular02002" / "regular02003";
// a swipe selects the tab without an event. The page keeps its tab while it lives.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVSegmentControl.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"

class QVAddRateAssetsListViewController;

inline constexpr const char KQVAddRateAssets[] = "加息计划明细";

class QVAddRateAssetsViewController : public QVBaseViewController,
                                      public QVSegmentControlDelegate,
                                      public platform::ui::ScrollViewDelegate {
  public:
    static constexpr const char* kTitle = KQVAddRateAssets;
    static constexpr double kHeaderHeight = 150;
    static constexpr double kSegmentHeight = 44;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The pages follow the pager's size when it changes (the screen's final width).
    void viewDidLayoutSubviews() override;
    void handleBackEvent(QVSender sender) override;

    void setupsubViews();
    void notifySegmentControl(QVSegmentControl& segmentControl, long selectedIndex,
                              bool animated) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    // Indexes of 3 or more are ignored.
    void showPageWithIndex(long index, bool animated);
    void handleBakcEvent(QVSender sender);

    // ---- Properties
    const std::string& addRateAssets() const { return addRateAssets_; }
    void setAddRateAssets(std::string v) { addRateAssets_ = std::move(v); }
    long selectedIndex() const { return selectedIndex_; }
    const std::vector<std::shared_ptr<QVAddRateAssetsListViewController>>& listViewControllers()
        const {
        return listViewControllers_;
    }
    const std::vector<std::string>& buriedPointArray() const { return buriedPointArray_; }
    std::shared_ptr<QVSegmentControl> segmentControl() const { return segmentControl_; }
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<platform::ui::ImageView> topBackgroundImg() const { return topBackgroundImg_; }
    std::shared_ptr<platform::ui::Label> totalMoneyLabel() const { return totalMoneyLabel_; }
    platform::ui::LayoutConstraintPtr bannerTopConstraint() const { return bannerTopConstraint_; }

  private:
    void layoutListPages();

    platform::ui::Size laidOutPagerSize_;

    std::string addRateAssets_;
    long selectedIndex_ = 0;
    std::vector<std::shared_ptr<QVAddRateAssetsListViewController>> listViewControllers_;
    std::vector<std::string> buriedPointArray_;
    std::shared_ptr<QVSegmentControl> segmentControl_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::ImageView> topBackgroundImg_;
    std::shared_ptr<platform::ui::Label> totalMoneyLabel_;
    platform::ui::LayoutConstraintPtr bannerTopConstraint_;
};
