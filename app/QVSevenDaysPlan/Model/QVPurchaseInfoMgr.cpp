/*
 * Sends the join page's requests through one path, send(), which reports the start and the outcome
 * to the network block; the load methods only pick the request type and build the request. The SMS
 * confirmation runs beside that path: showSmsViewController lays its page over the container, and
 * the answers come back through relaySmsResult to the second block. Set both blocks and the
 * container beforehand, since without them reports are dropped and no SMS page appears.
 */
#include "QVSevenDaysPlan/Model/QVPurchaseInfoMgr.h"

#include <cstdio>

#include "QVBaseLib/QVNetWork/QVPayCheckInfo.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/PurchaseInfo/QVPurchaseInfoRequests.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "platform/ui/ViewController.h"

void QVPurchaseInfoMgr::report(QVSevenDaysNetworkState state, QVSevenDaysRequestType requestType,
                               const std::any& object) const {
    // Calling an empty std::function throws std::bad_function_call, hence the test; without a
    // block the report is dropped.
    if (sevenDaysNetworkCallBackBlock_) sevenDaysNetworkCallBackBlock_(state, requestType, object);
}

// The type is the only label a report carries, so the block cannot tell two overlapping requests
// of the same type apart.
void QVPurchaseInfoMgr::send(QVSevenDaysRequestType requestType,
                             const std::shared_ptr<QVBaseRequest>& request) {
    report(QVSevenDaysNetworkStateBegin, requestType);
    // The request keeps the manager until it has answered; the page's blocks know the page
    // weakly, so an answer for a page that is gone reaches nobody.
    auto self = shared_from_this();
    request->startRequestWithCompletionBlock(
        [self, requestType](bool failed, std::shared_ptr<QVBaseResponse> response,
                            std::optional<QVRequestError> error) {
            self->report(QVSevenDaysNetworkStateFinished, requestType);
            if (failed) {
                // A failure that brings no error still hands over a default QVRequestError, so the
                // receiver can any_cast to that type.
                self->report(QVSevenDaysNetworkStateFailure, requestType,
                             error.value_or(QVRequestError()));
                return;
            }
            // The object holds an optional of nlohmann::json, so the receiver must any_cast to
            // exactly that type; a cast to plain nlohmann::json fails. A missing response arrives
            // as an empty optional.
            self->report(QVSevenDaysNetworkStateSuccess, requestType,
                         response ? response->data() : std::optional<nlohmann::json>());
        });
}

void QVPurchaseInfoMgr::loadSevenDaysPlanPurchaseInfoRequest() {
    send(QVSevenDaysRequestTypePurchaseInfo,
         QVSevenDaysPlanPurchaseInfoRequest::initWithProjectForPurchaseData());
}

void QVPurchaseInfoMgr::loadSevenDaysPlanPaymentTypeRequestWithAmount(const std::string& amount) {
    send(QVSevenDaysRequestTypePaymentWays, std::make_shared<QVSevenDayPaymentRequest>(amount));
}

void QVPurchaseInfoMgr::loadCheckRoutingStatusRequestWithRechargeAmount(
    const std::string& rechargeAmount, QVRechargeType rechargeType) {
    send(QVSevenDaysRequestTypeRoutingStatus,
         QVCheckRoutingStatusRequest::initWithRechargeAmount(rechargeAmount, rechargeType));
}

void QVPurchaseInfoMgr::loadSevenDaysCurrentBuyingSubmitRequest(const std::string& amount,
                                                                const std::string& payToken,
                                                                const std::string& experienceGoldId,
                                                                std::int64_t passwordType) {
    // amount, payToken and experienceGoldId are all strings, so the compiler does not notice a
    // swap; keep the order of the request's constructor.
    send(QVSevenDaysRequestTypeBalanceSubmit,
         std::make_shared<QVSevenDaysPlanPurchaseSubmitRequest>(amount, payToken, experienceGoldId,
                                                                passwordType));
}

void QVPurchaseInfoMgr::loadSevenDaysAgentSubmitRequest(const std::string& amount,
                                                        const std::string& payToken,
                                                        const std::string& experienceGoldId,
                                                        std::int64_t passwordType) {
    send(QVSevenDaysRequestTypeAgentSubmit, std::make_shared<QVSevenDaysAgentSubmitRequest>(
                                                amount, payToken, experienceGoldId, passwordType));
}

void QVPurchaseInfoMgr::relaySmsResult(std::int64_t code, const std::any& object) const {
    // The cast below checks nothing, so the raw number is tested first. The test relies on Paid
    // (0) and 30108 (8) being the lowest and highest codes with no gaps between: 8 passes, 9 and
    // -1 are dropped.
    if (code < QVSevenDaysSmsResultCodePaid || code > QVSevenDaysSmsResultCode30108) return;
    if (sevenDaysBankCardQuickSuccessCallBackBlock_)
        sevenDaysBankCardQuickSuccessCallBackBlock_(static_cast<QVSevenDaysSmsResultCode>(code),
                                                    object);
}

void QVPurchaseInfoMgr::showSmsViewController(const std::shared_ptr<QVPayCheckInfo>& payCheckInfo,
                                              const std::string& experienceGoldId,
                                              const std::string& amount) {
    auto host = containerViewController();
    if (!host) return;
    auto sms = platform::ui::ViewController::make<QVPaymentMessageValidationViewController>();
    sms->view()->setFrame(host->view()->frame());
    sms->setPaymentMessageValidationType(QVPaymentMessageValidationTypeSevenDays);
    std::string amountText = amount;
    // With a payAmount of 12.5 the text becomes "12.50" whatever the caller gave; with 0 or no
    // pay-check the caller's text stays.
    if (payCheckInfo && payCheckInfo->payAmount > 0) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", payCheckInfo->payAmount);
        amountText = buffer;
    }
    // The manager keeps the SMS page in a member and the page keeps this block, so a strong
    // pointer here would close a cycle and neither would be freed.
    std::weak_ptr<QVPurchaseInfoMgr> weak = weak_from_this();
    sms->setSmsCodeSenvenDayCompletion(
        [weak](QVSevenDaySmsPayResult result, const std::any& object) {
            if (auto self = weak.lock()) self->relaySmsResult(result, object);
        });
    sms->setPayCheckInfo(payCheckInfo ? payCheckInfo : std::make_shared<QVPayCheckInfo>());
    const auto money = QVMoney::parse(amountText);
    // The page takes the amount as fen() divided by 100, so 1250 becomes 12.5. A text that does
    // not parse gives 0.0.
    sms->setRechargeAmount(money ? static_cast<double>(money->fen()) / 100.0 : 0.0);
    sms->setExperienceGoldId(experienceGoldId);
    paymentMessageValidationViewController_ = sms;
    host->addChildViewController(sms);
    host->view()->addSubview(sms->view());
    sms->didMoveToParentViewController(host.get());
    // Laid over a page already on screen: its appearance asks for the code.
    sms->beginAppearanceTransition(true, true);
    sms->endAppearanceTransition();
}
