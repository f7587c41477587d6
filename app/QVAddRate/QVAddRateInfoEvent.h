#pragma once
// QVAddRateInfoEvent
// The actions object of the add-rate buy page: everything that opens another screen or
// confirms a payment. It re-matches the experience-gold coupon to the chosen amount and
// period, opens the coupon list and the pay-way sheet, sends a user without a usable card
// to the card pages, confirms by biometrics, payment password, bank SMS or first-purchase
// SMS, and opens the result pages (after the compliance overlay when that is on).
//
// It sends no request of its own: each confirmation becomes a submit record (a dictionary
// of texts) that goes back to the page as an event (10 balance, 11 bank card by the new
// protocol, 12 bank card after the bank SMS); the page hands it to the data manager.
//
// Coupons are compared exactly: amounts as money (QVMoney), periods as whole months; a
// text that is no amount never fits.
//
// Main thread only. Blocks handed to the sheet, the pop-ups, the coupon list and the
// biometric module hold this object (and the page) weakly; once the page is gone they do
// nothing and no result page opens.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVAddRate/Controller/QVAddRateTurnInWayViewController.h"
#include "QVAddRate/QVAddRateInfoInterface.h"
#include "QVBaseLib/QVNetWork/QVPayCheckInfo.h"
#include "QVBaseUI/QVTargetAction.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

struct QVAddRateExperienceGoldListItem;
struct QVComplianceLayerItem;
struct QVBuyFailedInfo;
class QVAddRateInfoMgr;
class QVPaymentMessageValidationViewController;

// A submit record: an object of texts by key (QVAddRateInfoEventCode.h names the keys), as
// the data manager reads them.
using QVAddRateSubmitRecord = nlohmann::json;

inline constexpr const char KQVAddRatePasswordActionType[] = "加入加息计划";
inline constexpr const char KQVAddRateUsePasswordTitle[] = "使用支付密码";
inline constexpr const char KQVAddRateCancelTitle[] = "取消";
inline constexpr const char KQVAddRateExchangeCancelTitle[] = "知道了";
inline constexpr double KQVAddRateCouponFadeDuration = 0.2;
inline constexpr double KQVAddRateTouchIDRetryDelay = 0.1;

class QVAddRateInfoEvent : public std::enable_shared_from_this<QVAddRateInfoEvent>,
                           public QVPaymentManagerDelegate {
  public:
    using EventCallBackBlock = std::function<void(std::uint64_t code, const std::any& context)>;

    // ---- Properties
    std::shared_ptr<QVAddRateInfoInterface> addRateInfoNetEventInterface() const {
        return addRateInfoNetEventInterface_.lock();
    }
    void setAddRateInfoNetEventInterface(std::weak_ptr<QVAddRateInfoInterface> v) {
        addRateInfoNetEventInterface_ = std::move(v);
    }
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }
    void setPaymentMgr(std::shared_ptr<QVPaymentMgr> v) { paymentMgr_ = std::move(v); }
    std::shared_ptr<QVComplianceLayerItem> layerItem() const { return layerItem_; }
    void setLayerItem(std::shared_ptr<QVComplianceLayerItem> v) { layerItem_ = std::move(v); }
    std::shared_ptr<QVAddRateInfoMgr> addRateInfoMgr() const { return addRateInfoMgr_; }
    void setAddRateInfoMgr(std::shared_ptr<QVAddRateInfoMgr> v) { addRateInfoMgr_ = std::move(v); }
    std::shared_ptr<platform::ui::ViewController> containerViewController() const {
        return containerViewController_.lock();
    }
    void setContainerViewController(std::weak_ptr<platform::ui::ViewController> v) {
        containerViewController_ = std::move(v);
    }
    const EventCallBackBlock& addRateInfoEventCallBackBlock() const { return callBack_; }
    void setAddRateInfoEventCallBackBlock(EventCallBackBlock block) {
        callBack_ = std::move(block);
    }

    // ---- Coupons
    void handleExperienceGoldCellWithAmount(
        const std::string& amount, const std::string& month,
        const platform::ui::IndexPath& indexPath,
        const std::shared_ptr<platform::ui::TableView>& tableView);
    [[nodiscard]] bool isMatchConditionExperienceGoldWithAmount(const std::string& amount,
                                                                const std::string& month);
    void changeDataSourceWithMatchItemEvent(
        const std::shared_ptr<QVAddRateExperienceGoldListItem>& item);
    void handleJumpExperienceGoldList(const std::any& object = {});
    void handleDataSourceWithBackExperienceGoldItemEvent(
        const std::shared_ptr<QVAddRateExperienceGoldListItem>& item);

    // ---- Card pages, pay way, confirmation
    void handleAddRateInfoUserStatusEvent(std::uint64_t status, const std::any& object = {});
    void showTurnInWayViewController(std::shared_ptr<QVAddRateTurnInWayRowList> turnInWayList);
    void handleAddratePaymentActionEvent(const std::any& object = {});
    void handlePayByTouchIDCompletion(const std::any& object, bool boolValue,
                                      QVTouchIDFailureType touchIDFailureType,
                                      const std::string& resultString);
    void showPayPasswordViewController(const std::any& object = {});
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;
    void handleShowFirstBuyWithSms(const std::shared_ptr<platform::ui::ViewController>& page,
                                   const std::shared_ptr<QVPayCheckInfo>& payCheckInfo);
    void handleFirstBuyWithSmsVerifyCompletion(const std::string& payToken,
                                               const std::string& buyToken) override;
    void showSmsViewController(const std::shared_ptr<QVPayCheckInfo>& payCheckInfo);
    void handlePaymentMessageValidationViewControllerInputSmsCodeCompletion(
        const std::shared_ptr<QVPaymentMessageValidationViewController>& popUp,
        const std::string& smsCode, const std::string& orderNo, const std::string& amountStr,
        const std::string& buyToken, const std::string& phoneNumber);
    void handlePaySmsCodeCompletion(
        const std::string& smsCode, const std::string& orderNo, const std::string& amountStr,
        const std::string& buyToken,
        const std::shared_ptr<QVPaymentMessageValidationViewController>& payViewController);
    void handleWarningLabelContentEvent(const std::string& text);
    void handleSetInteractivePopGestureRecognizerEnable(bool enable);

    // ---- Outcomes
    void handleShowExchangeQuickRechargePaymentViewEvent(
        const std::shared_ptr<QVBuyFailedInfo>& failedInfo,
        const std::shared_ptr<QVPayCheckInfo>& payCheckInfo);
    void handleEnterResultSuccessEvent(QVAddRateHandleResultItemList completeArray,
                                       std::shared_ptr<QVBuyActivityItem> activityItem,
                                       std::int64_t tradeResultType,
                                       std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo,
                                       const std::string& businessId);
    void handleShowBuyFailEvent(const std::string& text);
    void handleNavigationBarRightButtonEvent(QVSender sender = nullptr);
    void showLoginViewController();

  private:
    void send(std::uint64_t code, const std::any& context = {});
    void afterComplianceLayer(std::function<void()> then);
    void pushOnRoot(const std::shared_ptr<platform::ui::ViewController>& screen);
    void layOver(const std::shared_ptr<platform::ui::ViewController>& child);
    std::uint64_t checkPaymentPwdType() const;
    void submitAfterConfirmation(const std::string& payToken, const std::string& passwordType);

    std::weak_ptr<QVAddRateInfoInterface> addRateInfoNetEventInterface_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVComplianceLayerItem> layerItem_;
    std::shared_ptr<QVAddRateInfoMgr> addRateInfoMgr_;
    std::weak_ptr<platform::ui::ViewController> containerViewController_;
    EventCallBackBlock callBack_;
};
