#pragma once
// QVBuyEvent
// The navigation side of the buy page: it turns the manager's events into screens (the
// biometric or payment-password confirmation, the bank-SMS pop-up, the confirm dialog,
// the offer to pay by bank SMS, the first-purchase SMS layer through the payment manager,
// the authorisation pop-up, the card pages, the success and failure pages and toasts).
// Before an outcome (success, failure, toast) it lays the compliance overlay over the page
// when the payment information asked for it.
//
// It sends no request of its own: a confirmed password or biometric value goes back to
// the page (password), the first-purchase layer's outcome likewise.
//
// Main thread only. Blocks handed to pop-ups, dialogs and the biometric module hold this
// object and the page weakly; events that arrive after the page is gone are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVPayCheckInfo.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuy/Model/QVBuyRecords.h"
#include "QVBuy/Model/QVBuyTipViewItem.h"
#include "QVBuy/QVBuyMgr.h"
#include "QVBuy/QVBuyNetEventInterface.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/ViewController.h"

class QVPayPasswordViewController;

// Confirmation screens of the trade-result feature that the buy page lays over itself are
// made by name with these parameters (the shell registers their factories), so the page
// builds before and without them; a screen nobody registered is answered with a message.
inline constexpr const char KQVBuyPaymentMessageValidationName[] =
    "QVPaymentMessageValidationViewController";
inline constexpr const char KQVBuyAuthorizeName[] = "QVAuthorizeViewController";
inline constexpr const char KQVBuyAuthenticationName[] = "QVAuthenticationViewController";

// The bank-SMS pop-up in its purchase mode (type 0). Exactly one completion runs;
// outcomeUnknown when the submit ended without the server's answer.
struct QVBuySmsScreenParameter {
    using SuccessCompletion = std::function<void(
        QVAddRateHandleResultItemList rows, std::shared_ptr<QVBuyActivityItem> activity,
        std::shared_ptr<QVBuySubmitBuyResultShareInfo> shareInfo,
        std::shared_ptr<QVBuySubmitBuyResultItem> resultItem,
        std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo)>;
    using TextCompletion = std::function<void(const std::string& text)>;
    std::shared_ptr<QVPayCheckInfo> payCheckInfo;
    QVMoney amount;
    SuccessCompletion success;
    TextCompletion toast;
    TextCompletion failure;
    std::function<void()> outcomeUnknown;
};

// The authorisation pop-up: the factory fills setAuthorizeInfoItem (refreshes the shown
// record) and runs success when the authorisation is recorded.
struct QVBuyAuthorizeScreenParameter {
    std::function<void()> success;
    std::function<void(std::shared_ptr<QVAuthorizeInfoItem>)> setAuthorizeInfoItem;
};

inline constexpr const char KQVBuyTipOkTitle[] = "确认买入";
inline constexpr const char KQVBuyTipCancelTitle[] = "取消";
inline constexpr const char KQVBuyExchangeCancelTitle[] = "知道了";
inline constexpr const char KQVBuyPasswordActionText[] = "买入金额";
inline constexpr const char KQVBuyUsePasswordTitle[] = "使用支付密码";
inline constexpr const char KQVBuyChargeWaitingTitle[] = "交易正在处理中，请稍后。。。";
inline constexpr double KQVBuyToastDelay = 1.5;
inline constexpr double KQVBuyChargeWaitingDelay = 30;

class QVBuyEvent : public std::enable_shared_from_this<QVBuyEvent>,
                   public QVPaymentManagerDelegate {
  public:
    // ---- Properties
    std::shared_ptr<QVBuyNetEventInterface> buyNetEventInterface() const {
        return buyNetEventInterface_.lock();
    }
    void setBuyNetEventInterface(std::weak_ptr<QVBuyNetEventInterface> v) {
        buyNetEventInterface_ = std::move(v);
    }
    std::shared_ptr<platform::ui::ViewController> containerViewController() const {
        return containerViewController_.lock();
    }
    void setContainerViewController(std::weak_ptr<platform::ui::ViewController> v) {
        containerViewController_ = std::move(v);
    }
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }
    void setPaymentMgr(std::shared_ptr<QVPaymentMgr> v) { paymentMgr_ = std::move(v); }
    std::shared_ptr<QVComplianceLayerItem> layerItem() const { return layerItem_; }
    void setLayerItem(std::shared_ptr<QVComplianceLayerItem> v) { layerItem_ = std::move(v); }
    std::shared_ptr<QVPayPasswordViewController> payPasswordViewController() const {
        return payPasswordViewController_;
    }
    // Made on the first read (by name) and kept; none when nobody registered it.
    std::shared_ptr<platform::ui::ViewController> authorizeViewController();
    const std::function<void()>& completion() const { return completion_; }
    std::shared_ptr<QVPayCheckInfo> payCheckInfo() const { return payCheckInfo_; }
    std::shared_ptr<QVToastView> toastView() const { return toastView_; }
    QVMoney amount() const { return amount_; }
    std::int64_t tradeResultSucceedType() const { return tradeResultSucceedType_; }
    void setTradeResultSucceedType(std::int64_t v) { tradeResultSucceedType_ = v; }

    // ---- Confirmation
    void handleBuyPaymentActionEvent(std::shared_ptr<QVPayCheckInfo> payCheckInfo, QVMoney amount);
    void handleShowPayPasswordEvent(std::shared_ptr<QVPayCheckInfo> payCheckInfo, QVMoney amount);
    void handleShowSmsViewEvent(std::shared_ptr<QVPayCheckInfo> payCheckInfo, QVMoney amount);
    void handleShowTipViewEvent(const QVBuyEventDictionary& dictionary, QVMoney amount);
    void handleAlertViewOkayEvent(std::shared_ptr<QVPayCheckInfo> payCheckInfo, QVMoney amount);
    void handleShowExchangeQuickRechargePaymentViewEvent(
        std::shared_ptr<QVBuyFailedInfo> failedInfo, std::shared_ptr<QVPayCheckInfo> payCheckInfo);
    // The first-purchase SMS layer for the amount (business type 1).
    void handleShowFirstBuyWithSmsEvent(std::shared_ptr<QVPayCheckInfo> payCheckInfo,
                                        const std::string& amount);
    void handleShowAuthorizePopView(std::shared_ptr<QVAuthorizeInfoItem> item,
                                    std::function<void()> completion);
    void handleAuthorizeSuccessEvent();

    // ---- Outcomes
    void handleShowBuyResultEvent(std::vector<std::shared_ptr<QVAddRateHandleResultItem>> itemList,
                                  std::shared_ptr<QVBuyActivityItem> activityItem,
                                  std::shared_ptr<QVBuySubmitBuyResultShareInfo> shareInfo,
                                  std::shared_ptr<QVBuySubmitBuyResultItem> resultItem,
                                  std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo);
    // "##" in the message becomes a line break.
    void handleShowBuyFailEvent(const std::string& message);
    void handleShowToastViewEvent(const std::string& message);

    // ---- Card pages
    void handleBindBankCardEvent();
    void handleBankCardInCheckingEvent();
    void handleBankCardChangeInCheckingEvent();

    void handleSetInteractivePopGestureRecognizerEnable(bool enable);

    // ---- Reached by no event of the buy page
    void handleShowChargeWaitingEvent();
    void handleHideChargeWaitingEvent();
    void handleShowAuthenticationViewEvent();
    void handlePaymentPasswordPayCheckInfo(const std::shared_ptr<QVPayCheckInfo>& info) override;

    // ---- The payment manager's delegate
    void firstBuyCompletion(const nlohmann::json& data) override;
    void errorCompletion(const QVRequestError& error) override;

  private:
    // Runs `then` after the compliance overlay when the last payment information asked
    // for it, else at once.
    void afterComplianceLayer(std::function<void()> then);
    void pushScreen(const std::shared_ptr<platform::ui::ViewController>& screen);
    void layOver(const std::shared_ptr<platform::ui::ViewController>& child);

    std::weak_ptr<QVBuyNetEventInterface> buyNetEventInterface_;
    std::weak_ptr<platform::ui::ViewController> containerViewController_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVComplianceLayerItem> layerItem_;
    std::shared_ptr<QVPayPasswordViewController> payPasswordViewController_;
    std::shared_ptr<platform::ui::ViewController> authorizeViewController_;
    std::shared_ptr<QVBuyAuthorizeScreenParameter> authorizeParameter_;
    std::function<void()> completion_;
    std::shared_ptr<QVPayCheckInfo> payCheckInfo_;
    std::shared_ptr<QVToastView> toastView_;
    QVMoney amount_;
    std::int64_t tradeResultSucceedType_ = 0;
};
