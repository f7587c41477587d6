#pragma once
// QVSevenDaysPlanPurchaseInfoViewController
// The seven-days join page: one table of rows built from the purchase information (sale
// notice when sold out, amount ruler, operation banner or grey spacer, the coupon, the join
// button, the agreement, the tips), the amount rules under the ruler, the coupon matching,
// the pay-way sheet and routing gate, the payment confirmation, the submits and what their
// answers show.
//
// Opened by the product page's join action, the web bridge's "sevenDaysPlanPurchase"
// (setAmount / setExperienceGoldId before it is shown) and the set-password page after a
// binding for a join. Everything of the page lives until it is popped; its request
// manager, pay-way coordinator and payment manager are its own.
//
// Main thread only. The managers' callbacks, the dialogs' and overlays' blocks and the
// delayed steps (0.1 s toasts, 1.5 s reloads) hold the page weakly; result pages pushed on
// the root stack by the card rule go there whether or not the page still exists.

#include <any>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBuy/Model/QVBuyRecords.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "QVSevenDaysPlan/Controller/QVPurchaseInfoEvent.h"
#include "QVSevenDaysPlan/Model/QVPurchaseInfoMgr.h"
#include "QVSevenDaysPlan/Model/QVSevenDaysJoinRules.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollSlider.h"

class QVDialogViewController;
class QVCheckRoutingStatusParser;
class QVSevenDaysPlanProductSaleInfoCell;
class QVSevenDaysPlanButtonCell;
class QVSevenDaysPlanVernierCaliperCell;
class QVAddRateExperienceGoldCell;

inline constexpr const char KQVSevenDaysPlanPurchaseInfo[] = "7天加入";
inline constexpr const char KQVSevenDaysPlanPurchaseInfoViewUIType[] =
    "QVSevenDaysPlanPurchaseInfoViewUIType";
inline constexpr const char KQVSevenDaysPlanAssetsViewControllerName[] =
    "QVSevenDaysPlanAssetsViewController";
inline constexpr const char KQVAddRateExperienceGoldViewControllerName[] =
    "QVAddRateExperienceGoldViewController";

// A row of the page: shared_ptr of one of the purchase-information records, of a coupon,
// or the button row's dictionary {"QVSevenDaysPlanPurchaseInfoViewUIType": 2}.
using QVSevenDaysJoinRow = std::any;

class QVSevenDaysPlanPurchaseInfoViewController : public QVTableViewController,
                                                  public QVPaymentManagerDelegate,
                                                  public platform::ui::ScrollSliderDelegate {
  public:
    static constexpr const char* kTitle = KQVSevenDaysPlanPurchaseInfo;
    static constexpr const char* kRulerTitle = "本次加入金额(元)";
    static constexpr const char* kJoinButtonTitle = "加入计划";
    static constexpr const char* kMySevenDaysPlanTitle = "我的7天计划";
    static constexpr const char* kPasswordActionType = "加入金额";
    static constexpr double kPlainToastDelay = 1.5;
    static constexpr double kLoadingToastDelay = 30;
    static constexpr double kBankMessageDelay = 0.1;
    static constexpr double kBankMessageHideDelay = 3.0;
    static constexpr double kErrorToastLead = 0.1;
    static constexpr double kReloadDelay = 1.5;

    QVSevenDaysPlanPurchaseInfoViewController();
    // Wires the pay-way coordinator and the request manager (they need the page's own
    // pointer); run by the view's first load at the latest.
    void setUpManagers();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    // ---- Given on opening (a web page's amount and coupon; may be empty)
    const std::string& amount() const { return amount_; }
    void setAmount(std::string v) { amount_ = std::move(v); }
    const std::string& experienceGoldId() const { return experienceGoldId_; }
    void setExperienceGoldId(std::string v) { experienceGoldId_ = std::move(v); }

    // ---- State
    const std::string& investAmount() const { return investAmount_; }
    void setInvestAmount(std::string v) { investAmount_ = std::move(v); }
    std::shared_ptr<QVMinInvestAmountItem> minInvestAmountItem() const {
        return minInvestAmountItem_;
    }
    QVMoney userMaxBuyPower() const { return userMaxBuyPower_; }
    const QVExperienceGoldList& experienceGoldArray() const { return experienceGoldArray_; }
    const std::string& nowExperienceGoldId() const { return nowExperienceGoldId_; }
    std::int64_t showTypeForExperienceGold() const { return showTypeForExperienceGold_; }
    bool agreeProtocol() const { return agreeProtocol_; }
    bool isSoldOut() const { return isSoldOut_; }
    std::int64_t showMySevenDaysPlan() const { return showMySevenDaysPlan_; }
    const std::string& buttonImageUrl() const { return buttonImageUrl_; }
    std::shared_ptr<QVComplianceLayerItem> layerItem() const { return layerItem_; }
    const std::vector<std::any>& turnInWayList() const { return turnInWayList_; }
    QVSevenDaysPurchaseEventType purchaseEventType() const { return purchaseEventType_; }
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }
    std::shared_ptr<QVPurchaseInfoMgr> purchaseInfoMgr() const { return purchaseInfoMgr_; }
    std::shared_ptr<QVPurchaseInfoEvent> purchaseInfoEvent() const { return purchaseInfoEvent_; }
    const std::vector<QVSevenDaysJoinRow>& joinItemList() const { return joinItemList_; }
    double vernierCaliperHeight() const { return vernierCaliperHeight_; }
    // Whether the join button is enabled now.
    bool isJoinButtonEnabled() const { return joinButtonEnabled_; }
    // The warning under the ruler (empty when hidden).
    const std::string& warningString() const { return warningString_; }
    bool isWarningShown() const { return warningShown_; }
    std::shared_ptr<QVSevenDaysPlanButtonCell> buttonCell() const { return buttonCell_; }
    std::shared_ptr<QVSevenDaysPlanProductSaleInfoCell> productSaleInfoCell() const {
        return productSaleInfoCell_;
    }
    std::shared_ptr<QVAddRateExperienceGoldCell> experienceGoldCell() const {
        return experienceGoldCell_;
    }
    std::shared_ptr<platform::ui::ImageView> firstImageView() const { return firstImageView_; }
    std::shared_ptr<QVDialogViewController> shownDialog() const { return shownDialog_.lock(); }

    // ---- Requests and rows
    void listDataNetRequest();
    void handlePurchaseInfoRequest();
    void handlePurchaseInfo(const nlohmann::json& data);
    void showRequestToastView();
    void showDialogViewController(const std::shared_ptr<QVDialogViewController>& dialog,
                                  const std::string& title, const std::string& message,
                                  const std::string& okButtonTitle,
                                  std::function<void()> okButtonEventBlock);
    void handleRightBtnEvent(QVSender sender);
    void handleImageViewTapEvent();
    void handleCheckBoxEvent(bool selected);
    void handleProtocolEvent();

    // ---- Amount (the ruler's reports) and limits
    QVMoney handleGetMaxBuyPowerForUser() const;
    void handleInitState();
    // A keystroke in the ruler's field: the field's text now and its numeric value.
    void handleTypedEntry(const std::string& fieldText, double value);
    // The ruler settled on a whole-yuan value, with its flags as they stand.
    void handleSettledValue(double value, const QVSevenDaysRulerFlags& flags);
    void handleScrolling();
    // The amount ruler's reports (the page is its delegate).
    void scrollSliderDidInputValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidEndValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidScrollValue(platform::ui::ScrollSlider& slider, double value) override;
    std::shared_ptr<QVSevenDaysPlanVernierCaliperCell> vernierCaliperCell() const {
        return vernierCaliperCell_;
    }
    void handleThousandWarningView(bool show);
    void showWarning(QVSevenDaysJoinWarning warning);
    void showAvailableAmountLessThanMinInvestWarningView() {
        showWarning(QVSevenDaysJoinWarning::AvailableLess);
    }
    void showLessThanMinInvestWarningView() { showWarning(QVSevenDaysJoinWarning::LessThanMin); }
    void showInNotThousandWarningView() { showWarning(QVSevenDaysJoinWarning::NotMultiple); }
    void showGreaterThanPlanBalanceWarningView() {
        showWarning(QVSevenDaysJoinWarning::PlanBalance);
    }
    void showGreaterThanAvailableAmountWarningView() {
        showWarning(QVSevenDaysJoinWarning::AvailableAmount);
    }

    // ---- Coupons
    void handleMatchingExperienceGoldToOptimize();
    void handleFromH5jumpToPurchaseInfoVCWithMatchingExperienceGold();
    void handleExperienceGoldSelectedEventWithItem(
        const std::shared_ptr<QVAddRateExperienceGoldListItem>& item);
    void handleDataSourceWithBackExperienceGoldItemEvent(
        const std::shared_ptr<QVAddRateExperienceGoldListItem>& item);
    void changeDataSourceWithMatchItemEvent(
        const std::shared_ptr<QVAddRateExperienceGoldListItem>& item);

    // ---- Pay way and routing gate
    void handlePurchaseEventCallBackEvent();
    void handleSevenDayPaymentInfo(const nlohmann::json& data);
    void handleAddRateEventCallBackEvent(std::uint64_t code, const std::any& contextObject);
    void handleSevenDaysPlanWithCurrentBuyMethod();
    void handleAddRateRoutingStatusStatusSuccess(const nlohmann::json& data);
    void handleBuyStatusOfRouting(const std::shared_ptr<QVCheckRoutingStatusParser>& parser);
    void handleBindCardStatusOfRouting(const std::shared_ptr<QVCheckRoutingStatusParser>& parser);
    void handlePsdStatusOfRouting(const std::shared_ptr<QVCheckRoutingStatusParser>& parser);
    void handleBankStatusOfRouting(const std::shared_ptr<QVCheckRoutingStatusParser>& parser);
    void handleShowTipViewStatusOfRouting(
        const std::shared_ptr<QVCheckRoutingStatusParser>& parser);
    void handlePayCheckTypeStatusOfRouting(
        const std::shared_ptr<QVCheckRoutingStatusParser>& parser);
    void handleShowDialogViewController(const std::shared_ptr<QVCheckRoutingStatusParser>& parser);
    void handleAddRateInfoUserStatusEvent(std::uint64_t status, const std::any& object);

    // ---- Confirmation and submits
    void showPasswordViewController();
    void showCardPasswordViewController();
    void handlePasswordSuccess(const std::string& password, std::uint64_t passwordType) override;
    void handlePurchaseSubmitRequest(const std::string& payToken,
                                     const std::string& experienceGoldId,
                                     std::int64_t passwordType);
    void handlePurchaseBandCardRequest(const std::string& payToken,
                                       const std::string& experienceGoldId,
                                       std::int64_t passwordType);
    void firstBuyCompletion(const nlohmann::json& data) override;
    void errorCompletion(const QVRequestError& error) override;
    void seventDaysNetworkShowLoadingWaitingView(QVSevenDaysRequestType requestType);
    void seventDaysNetworkHiddenLoadingView(QVSevenDaysRequestType requestType);
    void seventDaysNetworkRequestSuccessBlock(QVSevenDaysRequestType requestType,
                                              const std::any& data);
    void seventDaysNetworkRequestFailureBlock(QVSevenDaysRequestType requestType,
                                              const std::any& error);

    // ---- Results and failures
    void handlePurchaseSubmit(const nlohmann::json& data);
    void handlePurchaseSuccessData(const nlohmann::json& data);
    void handleBandCardAgentInfo(const nlohmann::json& data);
    void handleShowQuickRechargePaymentViewEvent(
        const std::shared_ptr<QVSevenDayQuickValidFailedInfoItem>& failedInfo,
        const std::shared_ptr<QVPayCheckInfo>& payCheckInfo);
    void handleBankCardQuickSuccessCallBack(const std::any& object);
    void handleBankCardQuickFailureCallBack(const std::any& object);
    void handleFailureAmountLessThanDialog(const std::string& message);
    void handleBankCardQuickFaulureAmountSoldOutCallBack(const std::string& message);
    void handleSevenDaysBankCardBalanceLackCallBack(const std::string& message);
    void handleShowToastViewEvent(const std::string& message);
    void handleShowPurchaseSubmitErrorView(const std::string& message);
    void handleSmsResult(QVSevenDaysSmsResultCode code, const std::any& object);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<QVSevenDaysPlanPurchaseInfoViewController> self();
    std::weak_ptr<QVSevenDaysPlanPurchaseInfoViewController> weakSelf();
    void setJoinButtonEnabled(bool enabled);
    void hideWarning();
    void putCouponInRow(const std::shared_ptr<QVAddRateExperienceGoldListItem>& item);
    void refreshCouponRow();
    void pushSuccessPageByCardRule(const std::string& businessId);
    void pushFailPageByCardRule(const std::string& title, bool turnOffBackSwipe);
    void pushByCardRule(const std::shared_ptr<platform::ui::ViewController>& page,
                        bool turnOffBackSwipe);
    // The page data did not load: the network view on an empty page, else a toast.
    void showPurchaseInfoLoadFailure(const OptString& message);
    void showPurchaseInfoLoadFailure(const QVRequestError& error);
    VoidBlock purchaseInfoReload();
    void showPlainToast(const std::string& message);
    void showErrorToastLaterAndReload(const std::string& message);
    void handleCardReply(const nlohmann::json& data);
    void openSmsPage(const std::shared_ptr<QVPayCheckInfo>& info);
    void hideSmsPage();
    // A join with no readable outcome: say so, then reload the page from the server.
    void showJoinOutcomeUnknown();
    // The parts built on the amount ruler, the coupon row and the pay-way sheet
    // (QVSevenDaysPlanPurchaseInfoViewController+Parts.cpp).
    void resignRulerField();
    double rulerHeightForWidth(double width) const;
    static double rulerRowHeight();
    static double couponRowHeight();
    void clearRulerFlags();
    void setRulerWarning(const std::optional<std::string>& text);
    // With the keyboard up, the ruler's limit line stays above it (the table scrolls).
    void observeKeyboardForRulerWarning();
    void keepRulerWarningAboveKeyboard();
    double keyboardHeight_ = 0;
    // Replaces the field's text; the cursor goes cursorFromEnd characters before the end.
    void setRulerFieldText(const std::string& text, std::size_t cursorFromEnd = 0);
    bool isRulerDeleting() const;
    void openCouponList();
    std::any paymentHeadRow() const;
    std::shared_ptr<platform::ui::TableViewCell> rulerCell(
        const std::shared_ptr<platform::ui::TableView>& table,
        const std::shared_ptr<QVMinInvestAmountItem>& limits);
    std::shared_ptr<platform::ui::TableViewCell> couponCell(
        const std::shared_ptr<platform::ui::TableView>& table,
        const std::shared_ptr<QVAddRateExperienceGoldListItem>& coupon);

    std::string amount_;
    std::string experienceGoldId_;
    std::string investAmount_;
    std::shared_ptr<QVMinInvestAmountItem> minInvestAmountItem_ =
        std::make_shared<QVMinInvestAmountItem>();
    QVMoney userMaxBuyPower_;
    QVExperienceGoldList experienceGoldArray_;
    std::string nowExperienceGoldId_;
    std::int64_t showTypeForExperienceGold_ = 0;
    bool agreeProtocol_ = true;
    bool isSoldOut_ = false;
    std::int64_t showMySevenDaysPlan_ = 0;
    bool rightItemShown_ = false;
    std::string buttonImageUrl_;
    std::shared_ptr<QVComplianceLayerItem> layerItem_;
    std::vector<std::any> turnInWayList_;
    QVSevenDaysPurchaseEventType purchaseEventType_ = QVSevenDaysPurchaseEventTypeBalance;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVPurchaseInfoMgr> purchaseInfoMgr_;
    std::shared_ptr<QVPurchaseInfoEvent> purchaseInfoEvent_;
    std::vector<QVSevenDaysJoinRow> joinItemList_;
    double vernierCaliperHeight_ = 0;
    bool joinButtonEnabled_ = false;
    bool firstInputDone_ = false;
    bool warningShown_ = false;
    std::string warningString_;
    std::shared_ptr<QVSevenDaysPlanProductSaleInfoCell> productSaleInfoCell_;
    std::shared_ptr<QVSevenDaysPlanVernierCaliperCell> vernierCaliperCell_;
    std::shared_ptr<QVAddRateExperienceGoldCell> experienceGoldCell_;
    std::shared_ptr<QVSevenDaysPlanButtonCell> buttonCell_;
    std::shared_ptr<platform::ui::ImageView> firstImageView_;
    std::weak_ptr<QVDialogViewController> shownDialog_;
    bool managersReady_ = false;
};
