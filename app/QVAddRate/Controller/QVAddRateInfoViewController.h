#pragma once
// QVAddRateInfoViewController
// The buy page of the add-rate plan: banner, holding-period and amount picker, coupon row,
// join button and tips. It drives both ways of taking part: joining now (pay-way sheet,
// routing check, confirmation, submit, result page) and reserving a place before the sale
// opens.
//
// It owns three companions that hold it weakly: the data manager (QVAddRateInfoMgr, every
// request and the row list), the actions object (QVAddRateInfoEvent, every screen it opens
// and every confirmation) and the presenter (QVAddRateInfoPresenter, rows and taps). All
// three report through one event code with an optional context; the page's dispatcher
// handleAddRateEventCallBackEvent answers each (codes above 21, and contexts of the wrong
// kind, do nothing). Besides the dispatcher the page holds the routing chain, the
// promotion shown once per user and promotion, and the reserved state of the join button.
//
// Openers keep what they set before pushing: experienceGoldListItem and
// fromWhichViewController (0 ordinary, 1 a coupon link, 2 a limited offer).
//
// Main thread only. Delayed steps (toasts, reloads, the promotion) run on the main run
// loop and do nothing once the page is gone.

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"
#include "QVAddRate/QVAddRateInfoEvent.h"
#include "QVAddRate/QVAddRateInfoInterface.h"
#include "QVAddRate/QVAddRateInfoPresenter.h"
#include "QVBaseLib/QVNetWork/QVPayCheckInfo.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBindCards/Model/QVBindBankcardType.h"
#include "QVPayPassword/QVPaymentMgr.h"

class QVAddRateInfoMgr;

inline constexpr const char KQVAddRate[] = "加息计划";
inline constexpr const char KQVAddRateAssetsBarTitle[] = "我的加息计划";
inline constexpr const char KQVAddRateOperationIDKey[] = "KQVAddRateOperationID";
inline constexpr const char KQVAddRateNoResponse[] = "您请求的服务暂无响应";
inline constexpr const char KQVAddRateReserveAlertTitle[] = "预约提醒";
inline constexpr const char KQVAddRateReserveAlertButton[] = "我知道了";
inline constexpr const char KQVAddRateReservedButtonTitle[] = "预约成功";
inline constexpr double KQVAddRateToastDelay = 1.5;
inline constexpr double KQVAddRateNoResponseDelay = 3;
inline constexpr double KQVAddRateLoadingDelay = 30;
inline constexpr double KQVAddRateShortDelay = 0.1;
inline constexpr double KQVAddRateReloadDelay = 1.5;
inline constexpr double KQVAddRateOperationDelay = 0.5;
inline constexpr double KQVAddRateTableTopExtra = 24;

class QVAddRateInfoViewController : public QVTableViewController,
                                    public QVAddRateInfoInterface,
                                    public QVPaymentManagerDelegate {
  public:
    static constexpr const char* kTitle = KQVAddRate;

    ~QVAddRateInfoViewController() override;
    // Wires the manager, the actions object and the presenter (initWithNibName:bundle:).
    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- What openers set
    const std::shared_ptr<QVAddRateExperienceGoldListItem>& experienceGoldListItem() const {
        return experienceGoldListItem_;
    }
    void setExperienceGoldListItem(std::shared_ptr<QVAddRateExperienceGoldListItem> v) {
        experienceGoldListItem_ = std::move(v);
    }
    long fromWhichViewController() const { return fromWhichViewController_; }
    void setFromWhichViewController(long v) { fromWhichViewController_ = v; }

    // ---- Companions and state
    bool isBindCardSuccess() const { return isBindCardSuccess_; }
    std::shared_ptr<QVPayCheckInfo> payCheckInfo() const { return payCheckInfo_; }
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }
    std::shared_ptr<QVAddRateInfoMgr> addRateInfoMgr() const { return addRateInfoMgr_; }
    std::shared_ptr<QVAddRateInfoEvent> addRateInfoEvent() const { return addRateInfoEvent_; }
    std::shared_ptr<QVAddRateInfoPresenter> addRateInfoPresenter() const {
        return addRateInfoPresenter_;
    }
    // Rows handed to the pay-way sheet; the same list object for the page's life.
    const std::shared_ptr<QVAddRateTurnInWayRowList>& turnInWayList();
    double tableTopConstraint() const { return tableTopConstraint_; }
    std::shared_ptr<QVNetWorkBadView> networkBadView() const { return networkBadView_; }

    // ---- The dispatcher
    void handleAddRateEventCallBackEvent(std::uint64_t code, const std::any& contextObject);

    // ---- Offered to the companions
    void listDataNetRequest();
    void loadOrderAddRateRequest();
    void loadAddRateTurnInWayRequest();
    void loadAddRateRoutingStatusRequest();
    void loadAddRateTurnInByQuickRequest(const QVAddRateSubmitRecord& record);
    void loadTurnInAddRateByBalanceRequest(const QVAddRateSubmitRecord& record);
    void reloadTableView() override;
    void handleSetInteractivePopGestureRecognizerEnable(bool enable) override;
    void hidePaymentMessageValidationViewController();
    void handleShowToastViewEvent(const std::string& text);

    // ---- Steps
    // The checks between the routing answer and the confirmation.
    void handleRoutingChain(const std::any& routingParser);
    void handleAppointmentAlarming();
    void handleUpdateAddRateInfoViewControllerEvent(const std::any& object = {});
    void handleNewMethod();
    void handleBindCardSuccessNotification();
    void handleBakcEvent(QVSender sender = nullptr);
    void setupsubViews();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

  private:
    void showToast(const std::string& text, double delay);
    void showAfterComplianceLayer(std::function<void()> then);
    void handlePageDataReady();
    void handleTurnInWayList(const std::any& parser);
    void handleOldSubmitResult(const std::any& parser);
    void handleNewSubmitResult(const std::any& response);
    void handleSubmitOutcomeUnknown();
    void handleSubmitError(long code, const std::string& message, bool newProtocol,
                           const std::string& firstRowTitle);
    void handleSubmitSuccess(std::int64_t tradeStatus, const std::any& parser, bool newProtocol,
                             const std::string& message);
    void showLoadingToast();
    void hideLoadingToast();
    void showNetworkBadView();

    std::shared_ptr<QVAddRateExperienceGoldListItem> experienceGoldListItem_;
    long fromWhichViewController_ = 0;
    bool isBindCardSuccess_ = false;
    std::shared_ptr<QVPayCheckInfo> payCheckInfo_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVAddRateInfoMgr> addRateInfoMgr_;
    std::shared_ptr<QVAddRateInfoEvent> addRateInfoEvent_;
    std::shared_ptr<QVAddRateInfoPresenter> addRateInfoPresenter_;
    std::shared_ptr<QVAddRateTurnInWayRowList> turnInWayList_;
    double tableTopConstraint_ = 0;
    std::shared_ptr<QVNetWorkBadView> networkBadView_;
    std::shared_ptr<platform::ui::View> loadingToast_;
};
