#pragma once
// Screens the purchase opens that live in the trade-result feature above this one: they
// are made by class name (QVAppRoutes::makeScreen) and reached through the small
// interfaces below, which those screens implement. The trade-result feature builds on
// this one (its pages read the records of QVBuyRecords.h), so this one cannot include it.
//
// A name nobody registered makes nothing; the purchase then shows its outcome as a toast,
// so the user always learns how the payment ended.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBuy/Model/QVBuyRecords.h"
#include "QVBuy/Model/QVPayCheckInfo.h"

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

// The one success page of every money movement. Parameter: a
// std::shared_ptr<QVTradeResultSuccessParameter>.
inline constexpr const char KQVTradeResultSuccessViewControllerName[] =
    "QVTradeResultSuccessViewController";
// The failure page. Parameter: the title text (std::string).
inline constexpr const char KQVTradeResultFailViewControllerName[] =
    "QVTradeResultFailViewController";
// The bank-SMS confirmation pop-up; no parameter; reached through
// QVPaymentMessageValidationScreen.
inline constexpr const char KQVPaymentMessageValidationViewControllerName[] =
    "QVPaymentMessageValidationViewController";
// The authorisation pop-up; no parameter; reached through QVAuthorizeScreen.
inline constexpr const char KQVAuthorizeViewControllerName[] = "QVAuthorizeViewController";
// The real-name page. Parameter: a std::function<void()> run when the check succeeded.
inline constexpr const char KQVAuthenticationViewControllerName[] =
    "QVAuthenticationViewController";

// QVTradeResultType of the success page.
inline constexpr std::int64_t KQVTradeResultTypeBuy = 0;

// What an opener hands the success page.
struct QVTradeResultSuccessParameter {
    std::vector<std::shared_ptr<QVAddRateHandleResultItem>> completeArray;
    std::shared_ptr<QVBuySubmitBuyResultShareInfo> buySubmitBuyResultShareInfo;
    std::int64_t tradeResultType = KQVTradeResultTypeBuy;
    std::shared_ptr<QVBuySubmitBuyResultItem> resultItem;
    std::shared_ptr<QVBuyActivityItem> activityItem;
    std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo;
    std::int64_t tradeResultSucceedType = 0;
};

// The bank-SMS pop-up in its purchase mode (type 0).
class QVPaymentMessageValidationScreen {
  public:
    using SuccessBlock = std::function<void(std::shared_ptr<QVTradeResultSuccessParameter>)>;
    using MessageBlock = std::function<void(const std::string& message)>;

    virtual ~QVPaymentMessageValidationScreen() = default;
    virtual void setPaymentMessageValidationType(std::int64_t type) = 0;
    virtual void setPayCheckInfo(std::shared_ptr<QVPayCheckInfo> info) = 0;
    virtual void setRechargeAmount(QVMoney amount) = 0;
    // Exactly one of the three runs when the pop-up ends (a cancel reports a toast with an
    // empty message).
    virtual void setSuccessCompletion(SuccessBlock block) = 0;
    virtual void setToastCompletion(MessageBlock block) = 0;
    virtual void setFailureCompletion(MessageBlock block) = 0;
};

// The authorisation pop-up.
class QVAuthorizeScreen {
  public:
    virtual ~QVAuthorizeScreen() = default;
    virtual void setAuthorizeSuccessEventBlock(std::function<void()> block) = 0;
    virtual void setAuthorizeInfoItem(std::shared_ptr<QVAuthorizeInfoItem> item) = 0;
    // Lays itself over the screen and turns the back swipe off.
    virtual void showInViewController(
        const std::shared_ptr<platform::ui::ViewController>& viewController) = 0;
};
