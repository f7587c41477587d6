#pragma once
// QVSevenDaysPlanAssetsViewController
// "7天计划明细": the total held in the seven-days plan and the amount that can be exited
// now, over two record lists, "加入" and "退出" (QVSevenDaysPlanAssetsListViewController),
// side by side in a paging scroll view. The figures come with every successful list page
// (broadcast "KQVSevenDaysPlanAcceptParameter"); each appearance restores the tab and
// reloads both lists from the start (broadcast "KQVSevenDaysPlanRefreshParameter"). A tab
// change records "seven04001" / "seven04002".
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVSegmentControl.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

class QVSevenDaysPlanAssetsListViewController;

inline constexpr const char KQVSevenDaysPlanTradeInfo[] = "7天计划明细";
inline constexpr const char KQVSevenDaysPlanRefreshParameter[] = "KQVSevenDaysPlanRefreshParameter";
inline constexpr const char KQVSevenDaysPlanAcceptParameter[] = "KQVSevenDaysPlanAcceptParameter";

class QVSevenDaysPlanAssetsViewController : public QVBaseViewController,
                                            public QVSegmentControlDelegate,
                                            public platform::ui::ScrollViewDelegate {
  public:
    static constexpr const char* kTitle = KQVSevenDaysPlanTradeInfo;
    static constexpr double kHeaderHeight = 170;
    static constexpr double kSegmentHeight = 44;

    ~QVSevenDaysPlanAssetsViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The pages follow the pager's size when it changes (the screen's final width).
    void viewDidLayoutSubviews() override;
    void handleBackEvent(QVSender sender) override;

    void setUpSubviews();
    void prepareDatas();
    void notifySegmentControl(QVSegmentControl& segmentControl, long selectedIndex,
                              bool animated) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    // Indexes of 2 or more are ignored.
    void showPageWithIndex(long index, bool animated);
    // The broadcast's object: a dictionary of "assets", "canWithdrawTitle",
    // "canWithdrawAsset"; anything else changes nothing.
    void handleAcceptParameter(const platform::Notification& notification);
    // A list's page did not come (QVBaseViewController::showLoadFailure): a list that has
    // shown a page keeps it under a toast; one that has not leaves the page with a blank tab,
    // so the network view covers it and its reload asks both lists again.
    void showListLoadFailure(bool listShown, const QVRequestError& error);
    // A list's page came: the network view goes once every list has shown one.
    void handleListPageShown();

    // ---- Properties
    const std::string& assets() const { return assets_; }
    long selectedIndex() const { return selectedIndex_; }
    const std::vector<std::shared_ptr<QVSevenDaysPlanAssetsListViewController>>&
    listViewControllers() const {
        return listViewControllers_;
    }
    std::shared_ptr<QVSegmentControl> segmentControl() const { return segmentControl_; }
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<platform::ui::Label> totalMoneyLabel() const { return totalMoneyLabel_; }
    std::shared_ptr<platform::ui::Label> canWithdrawTitleLabel() const {
        return canWithdrawTitleLabel_;
    }
    std::shared_ptr<platform::ui::Label> canWithdrawAssetLabel() const {
        return canWithdrawAssetLabel_;
    }
    std::shared_ptr<platform::ui::ImageView> topBackgroundImg() const { return topBackgroundImg_; }

  private:
    void layoutListPages();

    platform::ui::Size laidOutPagerSize_;

    std::string assets_;
    long selectedIndex_ = 0;
    std::vector<std::shared_ptr<QVSevenDaysPlanAssetsListViewController>> listViewControllers_;
    std::shared_ptr<QVSegmentControl> segmentControl_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Label> totalMoneyLabel_;
    std::shared_ptr<platform::ui::Label> canWithdrawTitleLabel_;
    std::shared_ptr<platform::ui::Label> canWithdrawAssetLabel_;
    std::shared_ptr<platform::ui::ImageView> topBackgroundImg_;
};
