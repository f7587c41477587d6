#pragma once
// QVPurchaseInfoMgr
// The request side of the seven-days join page: it sends the page's five requests
// (purchase information, pay ways, routing check, submit from the balance, submit by bank
// card), lays the bank SMS confirmation over the page, and reports everything through two
// blocks, so the page never holds a request.
//
// Order of the network block, the same request type throughout: Begin just before the
// request goes out; on the answer Finished, then exactly one of Success (the reply's
// "data", unchanged, possibly not an object) or Failure (a QVRequestError).
//
// The manager keeps no request state: requests may overlap and none is cancelled. A
// request in flight keeps the manager alive; the page owns the manager and the manager
// knows the page weakly, so a page that is gone hears nothing. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QVBuy/Model/QVBuyRequests.h"

class QVPaymentMessageValidationViewController;
struct QVPayCheckInfo;

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

enum QVSevenDaysNetworkState : std::int64_t {
    QVSevenDaysNetworkStateBegin = 0,
    QVSevenDaysNetworkStateSuccess = 1,  // std::optional<nlohmann::json>: the reply's "data"
    QVSevenDaysNetworkStateFailure = 2,  // QVRequestError
    QVSevenDaysNetworkStateFinished = 3,
};

enum QVSevenDaysRequestType : std::int64_t {
    QVSevenDaysRequestTypePurchaseInfo = 0,
    QVSevenDaysRequestTypeRoutingStatus = 1,
    QVSevenDaysRequestTypeBalanceSubmit = 2,
    QVSevenDaysRequestTypeAgentSubmit = 3,
    QVSevenDaysRequestTypePaymentWays = 4,
};

// What the bank SMS page reports for a seven-days payment, with its object.
enum QVSevenDaysSmsResultCode : std::int64_t {
    QVSevenDaysSmsResultCodePaid = 0,    // shared_ptr<QVSevenDayQuickValidFailedInfoItem>
    QVSevenDaysSmsResultCodeFailed = 1,  // std::string failedDesc
    QVSevenDaysSmsResultCode30302 = 2,   // std::string message, from here on
    QVSevenDaysSmsResultCode30303 = 3,
    QVSevenDaysSmsResultCodeRetryToast = 4,   // -10303, 0.1 s after the answer
    QVSevenDaysSmsResultCodeRetryReload = 5,  // -10303, 1.5 s after the answer
    QVSevenDaysSmsResultCodeOtherError = 6,
    QVSevenDaysSmsResultCode6003 = 7,
    QVSevenDaysSmsResultCode30108 = 8,
};

class QVPurchaseInfoMgr : public std::enable_shared_from_this<QVPurchaseInfoMgr> {
  public:
    using SevenDaysNetworkCallBackBlock = std::function<void(
        QVSevenDaysNetworkState state, QVSevenDaysRequestType requestType, const std::any& object)>;
    using SevenDaysBankCardQuickSuccessCallBackBlock =
        std::function<void(QVSevenDaysSmsResultCode code, const std::any& object)>;

    // ---- Properties
    std::shared_ptr<platform::ui::ViewController> containerViewController() const {
        return containerViewController_.lock();
    }
    void setContainerViewController(std::weak_ptr<platform::ui::ViewController> v) {
        containerViewController_ = std::move(v);
    }
    std::shared_ptr<QVPaymentMessageValidationViewController>
    paymentMessageValidationViewController() const {
        return paymentMessageValidationViewController_;
    }
    const SevenDaysNetworkCallBackBlock& sevenDaysNetworkCallBackBlock() const {
        return sevenDaysNetworkCallBackBlock_;
    }
    const SevenDaysBankCardQuickSuccessCallBackBlock& sevenDaysBankCardQuickSuccessCallBackBlock()
        const {
        return sevenDaysBankCardQuickSuccessCallBackBlock_;
    }
    void setSevenDaysNetworkCallBackBlock(SevenDaysNetworkCallBackBlock block) {
        sevenDaysNetworkCallBackBlock_ = std::move(block);
    }
    void setSevenDaysBankCardQuickSuccessCallBackBlock(
        SevenDaysBankCardQuickSuccessCallBackBlock block) {
        sevenDaysBankCardQuickSuccessCallBackBlock_ = std::move(block);
    }

    // ---- Requests
    void loadSevenDaysPlanPurchaseInfoRequest();
    void loadSevenDaysPlanPaymentTypeRequestWithAmount(const std::string& amount);
    void loadCheckRoutingStatusRequestWithRechargeAmount(const std::string& rechargeAmount,
                                                         QVRechargeType rechargeType);
    void loadSevenDaysCurrentBuyingSubmitRequest(const std::string& amount,
                                                 const std::string& payToken,
                                                 const std::string& experienceGoldId,
                                                 std::int64_t passwordType);
    void loadSevenDaysAgentSubmitRequest(const std::string& amount, const std::string& payToken,
                                         const std::string& experienceGoldId,
                                         std::int64_t passwordType);

    // ---- The bank SMS confirmation (type 2) over the container page. The amount shown is
    // the pay-check's payAmount when above 0, else the given text.
    void showSmsViewController(const std::shared_ptr<QVPayCheckInfo>& payCheckInfo,
                               const std::string& experienceGoldId, const std::string& amount);
    // The SMS page's report: codes 0 to 8 go on to the result block, others are dropped.
    void relaySmsResult(std::int64_t code, const std::any& object) const;

  private:
    void send(QVSevenDaysRequestType requestType, const std::shared_ptr<QVBaseRequest>& request);
    void report(QVSevenDaysNetworkState state, QVSevenDaysRequestType requestType,
                const std::any& object = {}) const;

    std::weak_ptr<platform::ui::ViewController> containerViewController_;
    std::shared_ptr<QVPaymentMessageValidationViewController>
        paymentMessageValidationViewController_;
    SevenDaysNetworkCallBackBlock sevenDaysNetworkCallBackBlock_;
    SevenDaysBankCardQuickSuccessCallBackBlock sevenDaysBankCardQuickSuccessCallBackBlock_;
};
