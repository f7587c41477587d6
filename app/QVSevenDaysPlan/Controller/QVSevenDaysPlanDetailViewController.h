#pragma once
// QVSevenDaysPlanDetailViewController
// The seven-days plan's product page: today's sold share in a gauge with the amounts sold
// and left, or while the plan waits for its next sale the next quota with a countdown (under
// 12 hours, on the server's clock) or the expected date; then the lock-period row, the
// introduction rows and a footer that joins, reserves the next sale or exits. It loads on
// every appearance; nothing is cached.
//
// Guarantees:
//  - Main thread only. The footer, circle, retry and user-status callbacks hold the page
//    weakly; the request completions keep it until they run.
//  - Both timers stop before each reply is applied and when the page goes away.
//  - The first-visit tip shows at most once per device, for a signed-in user.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "QVSevenDaysPlan/Model/ItemModel/QVSevenDaysDetailItems.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

class QVSevenDaysDetailFooterView;
class QVSevenDayDetailCircleView;
class QVSevenDayPlanDetailTipViewController;

inline constexpr const char KQVSevenDaysPlan[] = "7 天 计 划";

class QVSevenDaysPlanDetailViewController : public QVTableViewController,
                                            public QVCountTimeTimerDelegate {
  public:
    static constexpr const char* kTitle = KQVSevenDaysPlan;
    static constexpr const char* kBlankCellIdentifier = "QVSevenDayPlanDetailBlackArea";
    // After the sale time passed: the first reload at once, then at most four more, each
    // this many seconds after the last "waiting" answer.
    static constexpr int kSaleOpenReloadLimit = 5;
    static constexpr double kSaleOpenReloadDelay = 3;

    ~QVSevenDaysPlanDetailViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void handleBackEvent(QVSender sender) override;

    // ---- Loading
    void setupSubViews();
    void refreshControl();
    void pullToRefreshAction() override;
    void sendSevenDaysDetailNetRequestFromPullDown(bool pullDown);
    void handleUpdateSevenDaysPlanSuccess(const std::shared_ptr<QVBaseResponse>& response);
    void handleAdjustTopViewShowStatusEvent();
    void handleAdjustCurrentTimeEvent();
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;
    void handleCloseCountTimeTimerEvent();
    void handlePercentAnimationBeginAnimation(std::int64_t beginPercent, std::int64_t endPercent);
    void handlePercentLabelAnimation();
    void showSevenDayPlanDetailTipView(std::uint64_t sevenDayPlanStatus);
    void showRequestToastView();
    void showParserNotNetErrorToastView(const QVRequestError& error);
    void handleShowNetworkBadEvent();

    // ---- Actions of the footer
    void handleFooterClickEvent(std::uint64_t action);
    void handleBuyEvent();
    void handleCheckBankCardStatusEvent();
    void handleBankCardStatusEvent(std::int64_t verifyStatus, std::int64_t bindCardStatus);
    void handleJumpToSevenDaysBuyEvent();
    void handleToReserveEvent();
    void sendMakeAnAppointmentNetRequest();
    void handleMakeAnAppointmentSuccess(const std::shared_ptr<QVBaseResponse>& response);
    void handleShowTipsEventWithTitle(const std::string& title, const std::string& message);
    void handleTurnOutEvent();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForFooterInSection(platform::ui::TableView& tableView,
                                              long section) override;
    std::shared_ptr<platform::ui::View> tableView_viewForFooterInSection(
        platform::ui::TableView& tableView, long section) override;
    // The closing blank row.
    std::shared_ptr<platform::ui::TableViewCell> tableViewForBlankCell(
        platform::ui::TableView& tableView);
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

    // ---- State
    std::uint64_t buyButtonStatus() const { return buyButtonStatus_; }
    std::uint64_t productSaleStatus() const { return productSaleStatus_; }
    std::uint64_t sevenDayPlanStatus() const { return sevenDayPlanStatus_; }
    const QVTodaySalesStatusItem& todaySalesStatusItem() const { return todaySalesStatusItem_; }
    const QVNextTermSalesStatusItem& nextTermSalesStatusItem() const {
        return nextTermSalesStatusItem_;
    }
    std::int64_t todayHaveSoldRate() const { return todayHaveSoldRate_; }
    double serverTime() const { return serverTime_; }
    double jetLag() const { return jetLag_; }
    bool isShowCountDown() const { return isShowCountDown_; }
    // Whether the countdown ticks (the waiting state under 12 hours).
    bool hasCountTimeTimer() const { return countTimeTimer_ && countTimeTimer_->isOpen(); }
    bool hasAnimationTimer() const { return timer_ != nullptr; }

    std::shared_ptr<QVSevenDaysDetailFooterView> sevenDaysDetailFooterView();
    std::shared_ptr<QVSevenDayDetailCircleView> sevenDayCircleView() const { return circle_; }
    std::shared_ptr<QVSevenDayPlanDetailTipViewController> tipViewController() const {
        return tipViewController_;
    }
    std::shared_ptr<QVPaymentMgr> paymentMgr();
    std::shared_ptr<platform::ui::View> circleView() const { return circleView_; }
    std::shared_ptr<platform::ui::Label> progressLabel() const { return progressLabel_; }
    std::shared_ptr<platform::ui::Label> progressDescriptionLabel() const {
        return progressDescriptionLabel_;
    }
    std::shared_ptr<platform::ui::Label> todayHaveSoldAmountLabel() const {
        return todayHaveSoldAmountLabel_;
    }
    std::shared_ptr<platform::ui::Label> todayHaveSoldAmountDescriptionLabel() const {
        return todayHaveSoldAmountDescriptionLabel_;
    }
    std::shared_ptr<platform::ui::Label> todaySurplusAmountDescriptionLabel() const {
        return todaySurplusAmountDescriptionLabel_;
    }
    std::shared_ptr<platform::ui::Label> todaySurplusAmountLabel() const {
        return todaySurplusAmountLabel_;
    }
    std::shared_ptr<platform::ui::Label> nextSaleAmountLabel() const {
        return nextSaleAmountLabel_;
    }
    std::shared_ptr<platform::ui::Label> nextSaleAmountDescriptionLabel() const {
        return nextSaleAmountDescriptionLabel_;
    }
    std::shared_ptr<platform::ui::View> bottomBlackView() const { return bottomBlackView_; }

  private:
    enum class RowKind { CenterContent, Introduce, Blank };

    void buildHeader();
    QVCountTimeTimer* countTimer();
    void layoutHeader();
    void setPercentText(std::int64_t percent);
    void handleCloseAnimationTimer();

    std::uint64_t buyButtonStatus_ = 0;
    std::uint64_t productSaleStatus_ = 0;
    std::uint64_t sevenDayPlanStatus_ = 0;
    QVTodaySalesStatusItem todaySalesStatusItem_;
    QVNextTermSalesStatusItem nextTermSalesStatusItem_;
    std::int64_t todayHaveSoldRate_ = 0;
    std::int64_t flickerNumber_ = 0;
    double serverTime_ = 0;
    double jetLag_ = 0;
    bool isShowCountDown_ = false;
    std::unique_ptr<QVCountTimeTimer> countTimeTimer_;
    bool reloadPending_ = false;     // the countdown ended and a reload is on its way
    int saleOpenReloads_ = 0;        // reloads since the sale time passed
    std::vector<RowKind> rowKinds_;  // what each entry of itemList is
    std::shared_ptr<platform::Timer> timer_;

    std::shared_ptr<QVSevenDayPlanDetailTipViewController> tipViewController_;
    std::shared_ptr<QVSevenDaysDetailFooterView> footer_;
    std::shared_ptr<QVSevenDayDetailCircleView> circle_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<platform::ui::View> circleView_;
    std::shared_ptr<platform::ui::Label> progressLabel_, progressDescriptionLabel_;
    std::shared_ptr<platform::ui::Label> todayHaveSoldAmountLabel_,
        todayHaveSoldAmountDescriptionLabel_;
    std::shared_ptr<platform::ui::Label> todaySurplusAmountLabel_,
        todaySurplusAmountDescriptionLabel_;
    std::shared_ptr<platform::ui::Label> nextSaleAmountLabel_, nextSaleAmountDescriptionLabel_;
    std::shared_ptr<platform::ui::View> bottomBlackView_;
    std::shared_ptr<platform::ui::View> bottomHomeIndicatorView_;
    double progressLabelTopLayoutConstraint_ = 62, progressDescriptionTopLayoutConstraint_ = 5,
           todaySurplusAmountTopLayoutConstraint_ = 20,
           todayHaveSoleAmountTopLayoutConstraint_ = 20, tableViewTopConstraint_ = 64;
};
