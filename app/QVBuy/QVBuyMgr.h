#pragma once
// QVBuyMgr
// The request side of the buy page of the current product. It sends the three requests of
// a purchase in order (the payment information that fills the page, the routing check
// that decides how the payment may be confirmed, the submit of a payment confirmed by
// password or biometrics), reads their replies and tells the page what to show as a
// QVBuyEventCode with a context, through its one callback block. It never touches a view.
//
// The routing gate, first match wins:
//  card bound:   no payment password and a pay-check type other than 3 -> set one (9);
//                the bank refuses now -> its message (23); a confirm dialog -> 3;
//                then by pay-check type: 2 password or biometrics (10), 1 the bank's SMS
//                (12), 3 the first-purchase SMS layer (13); any other type -> 1 with a
//                general message (the user is never left without an answer)
//  no card:      by "verifyStatus": 1 card in review (18), 4 card change in review (19),
//                else bind a card (17)
//
// Every purchase ends in an answer the user sees: a success (15), a failure page (16 or
// 21; a failure without a title gets a general one) or a message. A trade status other
// than 1, 2 and 4 is a trade still being settled: 15 with a row that says so, never 16. A submit
// that ends without an answer the server gave (a dropped connection, a time-out, a failing server,
// unreadable bytes) may have moved the money: it ends in 31, never in a plain message.
//
// Events are sent synchronously from the request completions, in the order stated (4
// first, 30 before the success handling). Completions hold the manager weakly: a reply
// that arrives after the page and its manager are gone is dropped. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBuy/Model/QVBuyParsers.h"
#include "QVBuy/Model/QVBuyRecords.h"
#include "QVWireErrorCodes.h"

// The codes the buy manager sends to the buy page, with the context kind of each.
enum QVBuyEventCode : std::uint64_t {
    QVBuyEventCodeLoadSuccess = 0,        // shared_ptr<QVBankMaintenanceInfoItem>
    QVBuyEventCodeShowToast = 1,          // std::string
    QVBuyEventCodeNetworkBad = 2,         // QVRequestError (the payment information failed)
    QVBuyEventCodeShowTipView = 3,        // QVBuyEventDictionary {"buyTipViewItem", "payCheckInfo"}
    QVBuyEventCodeRequestFinished = 4,    // none
    QVBuyEventCodeRequestStarted = 6,     // none
    QVBuyEventCodeSetPayPassword = 9,     // none
    QVBuyEventCodePayByPassword = 10,     // shared_ptr<QVPayCheckInfo>
    QVBuyEventCodePayBySms = 12,          // shared_ptr<QVPayCheckInfo>
    QVBuyEventCodePayByFirstBuySms = 13,  // shared_ptr<QVPayCheckInfo>
    QVBuyEventCodeBuySuccess = 15,        // QVBuyEventDictionary (see QVBuyMgr)
    QVBuyEventCodeBuyFail = 16,           // QVBuyEventDictionary {"title"}
    QVBuyEventCodeBindCard = 17,          // none
    QVBuyEventCodeCardInChecking = 18,    // none
    QVBuyEventCodeCardChangeInChecking = 19,   // none
    QVBuyEventCodeAuthentication = 20,         // none (never sent by the manager)
    QVBuyEventCodeSubmitFail = 21,             // std::string
    QVBuyEventCodeBankRefuse = 23,             // std::string
    QVBuyEventCodeExchangeQuickRecharge = 24,  // QVBuyExchangeContext
    QVBuyEventCodeReload = 25,                 // std::string
    QVBuyEventCodeAuthorize = 26,              // shared_ptr<QVAuthorizeInfoItem>
    QVBuyEventCodeEvaluate = 27,               // shared_ptr<QVAuthorizeInfoItem>
    QVBuyEventCodePasswordWrong = 28,          // std::string
    QVBuyEventCodePasswordLocked = 29,         // std::string
    QVBuyEventCodeSubmitReturned = 30,         // none
    QVBuyEventCodeOutcomeUnknown = 31,         // none
};

// A dictionary context: key -> value (each value a shared_ptr of a record, or a string).
using QVBuyEventDictionary = std::map<std::string, std::any>;

// The context of code 24: the failure offer and the pay-check record, in that order.
struct QVBuyExchangeContext {
    std::shared_ptr<QVBuyFailedInfo> failedInfo;
    std::shared_ptr<QVPayCheckInfo> payCheckInfo;
};

// Shown when a failed purchase brings no title of its own.
inline constexpr const char KQVBuyFailDefaultTitle[] = "买入失败，请稍后重试";
// The result page's row for a trade still being settled (a status other than 1, 2 or 4),
// with the result page's "accepted" mark.
inline constexpr const char KQVBuyUnknownStatusTitle[] = "交易正在处理中，请稍后查看交易记录";
inline constexpr std::int64_t KQVBuyAcceptedIconType = 7;
inline constexpr const char KQVBuyUnknownPayCheckMessage[] = "暂不支持该支付方式，请稍后重试";

// Server codes the submit and the routing check answer.
inline constexpr long KQVBuyErrorCodeSubmitFail = KQVErrorCodeRechargeRefused;
inline constexpr long KQVBuyErrorCodeSubmitReload = KQVErrorCodeRechargeRestart;
inline constexpr long KQVBuyErrorCodePasswordWrong = KQVErrorCodePayPasswordWrong;
inline constexpr long KQVBuyErrorCodePasswordLocked = KQVErrorCodePayPasswordLocked;
inline constexpr long KQVBuyErrorCodeRoutingReload = KQVErrorCodeRoutingRestart;

// The authorisation pop-up's button titles.
inline constexpr const char KQVAuthorizeAndEvaluateTitle[] = "授权同意，立即测评";
inline constexpr const char KQVAuthorizeAndBuyTitle[] = "授权同意，立即买入";

// A row of the buy page: one of the record kinds of QVBuyRecords.h, or the list of further
// agreements.
using QVBuyRow = std::any;
using QVBuyRowList = std::vector<QVBuyRow>;

class QVBuyMgr : public std::enable_shared_from_this<QVBuyMgr> {
  public:
    using BuyEventCallBackBlock = std::function<void(std::uint64_t code, const std::any& context)>;

    QVBuyMgr();

    // ---- Properties
    const std::string& amount() const { return amount_; }
    void setAmount(std::string amount) { amount_ = std::move(amount); }
    // The rows in display order; the presenter holds the same list object.
    std::shared_ptr<QVBuyRowList> itemList() const { return itemList_; }
    std::shared_ptr<QVComplianceLayerItem> layerItem() const { return layerItem_; }
    const BuyEventCallBackBlock& buyEventCallBackBlock() const { return buyEventCallBackBlock_; }
    void setBuyEventCallBackBlock(BuyEventCallBackBlock block) {
        buyEventCallBackBlock_ = std::move(block);
    }
    std::shared_ptr<QVBuyBottomTipItem> bottomTipItem() const { return bottomTipItem_; }

    // ---- Requests
    void loadBuyNetRequest();
    void checkRechargePaymentRoutingStatus();
    // passwordType 1 payment password (its MD5), 2 biometrics (the payment token).
    void rechargeNetRequest(const std::string& password, std::int64_t passwordType);

    // ---- Reply handlers (each takes a reply's "data")
    void handleLoadBuyResponse(const std::optional<nlohmann::json>& data);
    void handleCheckRoutingStatusResponse(const std::optional<nlohmann::json>& data);
    void handleRechargeResponse(const std::optional<nlohmann::json>& data);
    void handleRechargeError(const QVRequestError& error);

  private:
    void send(std::uint64_t code, const std::any& context = {}) const;
    void decideAuthorization(const std::shared_ptr<QVAuthorizeInfoItem>& info);

    std::string amount_;
    // The last routing check's buy token; the submit sends it back.
    std::string buyToken_;
    std::shared_ptr<QVBuyRowList> itemList_;
    std::shared_ptr<QVComplianceLayerItem> layerItem_;
    BuyEventCallBackBlock buyEventCallBackBlock_;
    std::shared_ptr<QVBuyBottomTipItem> bottomTipItem_;
};

// "1.0" for a typed amount below 1 as the server once asked; the page refuses such an
// amount before it gets here, so this only guards: a text that is no amount, or one below
// 1, is never sent as more than the user typed. Returns the text to send, or nullopt when
// the amount must not be sent.
std::optional<std::string> QVBuyAmountTextToSend(const std::string& amount);
