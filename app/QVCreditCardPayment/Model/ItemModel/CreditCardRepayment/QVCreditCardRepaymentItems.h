#pragma once
// The records of a credit card's repayment: the card row (card plus current bill), the bill,
// the pay-now figures, the page tips, the repayment agreement, a booked repayment, the
// restriction notice and the repayment coupons. The repayment, reservation and management
// readers fill the same records.
//
// Each fromJSON reads with the safe getters (empty text / 0 for a missing, null or mistyped
// key) and answers nullptr when the value is not an object. Amounts arrive as JSON numbers
// (yuan) or numeric texts and are kept exact in whole fen.
// Plain values; any thread.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVUtils/QVMoney.h"

struct QVCreditCardBankInfoItem;

// Bill kinds of billType.
enum QVCreditCardRepaymentBillType : std::int64_t {
    QVCreditCardRepaymentBillTypeUnchecked = 1,
    QVCreditCardRepaymentBillTypePaidOff = 2,
    QVCreditCardRepaymentBillTypeUnpaid = 3,
};

// The amount at key in whole fen: a JSON number of yuan (rounded to the nearest fen) or a
// decimal text; 0 when missing or of another kind.
QVMoney QVCreditCardRepaymentMoneyForKey(const nlohmann::json& dict, const char* key);
// The text at key; a number is taken as its text ("300", "300.5"); "" otherwise.
std::string QVCreditCardRepaymentTextForKey(const nlohmann::json& dict, const char* key);

// The card's current bill, read from a reply's whole data; four fields from "billInfo".
struct QVCreditCardRepaymentBillInfoItem {
    std::int64_t billType = 0;
    std::string markString;
    std::string billPaidOffDesc;
    QVMoney leaveAssets;   // "billInfo.leaveAssets"
    QVMoney totalAssets;   // "billInfo.totalAssets"
    std::string repayDay;  // "billInfo.repayDay"
    QVMoney minRepay;      // "billInfo.minRepay"
    std::string overdueDesc;
    std::int64_t supportBankStatus = 0;  // 1: the bill row is shown

    static std::shared_ptr<QVCreditCardRepaymentBillInfoItem> fromJSON(const nlohmann::json& data);
};

// The card row at the top of the repayment, reservation and management pages; assembled by
// the readers (never read from JSON itself).
struct QVCreditCardRepaymentCardInfoItem {
    std::shared_ptr<QVCreditCardBankInfoItem> bankInfoItem;
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> billInfoItem;
};

// Figures for paying now, from a reply's whole data.
struct QVCreditCardRepaymentPayInfoItem {
    std::string currentAssets;    // shown unchanged
    std::string arrivalDateDesc;  // the arrival row exists only when not empty
    QVMoney maxRepayAmount;

    static std::shared_ptr<QVCreditCardRepaymentPayInfoItem> fromJSON(const nlohmann::json& data);
};

// The explanatory text under the page; "##" stands for a paragraph break.
struct QVCreditCardRepaymentTipsItem {
    std::string tips;
    // The text with every "##" as "\n\n".
    std::string displayTips() const;

    static std::shared_ptr<QVCreditCardRepaymentTipsItem> fromJSON(const nlohmann::json& data);
};

// The repayment agreement beside the pay button ("repayProtocolInfo").
struct QVCreditCardRepaymentProtocolInfoItem {
    std::string protocolName;
    std::string protocolLinkUrl;

    static std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem> fromJSON(
        const nlohmann::json& data);
};

// A booked repayment of the card ("reserveRepayData").
struct QVCreditCardRepaymentReserveRepayDataItem {
    // 1 or 3: a booking exists (3: its cancel button is disabled); else none.
    std::uint64_t reserveStatus = 0;
    std::string reserveIconUrl;
    std::string reserveDesc;
    std::string reservePrompt;
    std::string cancelReserveDesc;

    bool hasReservation() const { return reserveStatus == 1 || reserveStatus == 3; }
    static std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> fromJSON(
        const nlohmann::json& data);
};

// The restriction notice of the repayment page ("restrictInfo").
struct QVRestrictInfoItem {
    std::string restrictText;  // not empty: the notice row shows and paying is blocked
    std::string linkUrl;
    std::int64_t linkStatus = 0;  // 1: a tap opens linkUrl

    static std::shared_ptr<QVRestrictInfoItem> fromJSON(const nlohmann::json& data);
};

// One repayment coupon.
struct QVCreditCardRepaymentCouponItem {
    std::string couponId;
    std::string couponName;
    std::string amountUseRule;
    std::string dateUseRule;
    QVMoney useLimit;  // usable when the amount is at least this
    QVMoney couponAmount;
    std::string periodOfValidity;

    static std::shared_ptr<QVCreditCardRepaymentCouponItem> fromJSON(const nlohmann::json& data);
};
using QVCreditCardRepaymentCouponList =
    std::vector<std::shared_ptr<QVCreditCardRepaymentCouponItem>>;

// The card's repayment coupons ("repayCouponData").
struct QVCreditCardRepaymentCouponListDataItem {
    std::uint64_t repayCouponStatus = 0;  // 1: the coupon line opens the chooser
    std::string repayCouponDesc;          // the coupon line's text (the page rewrites it)
    QVCreditCardRepaymentCouponList repayCouponList;

    static std::shared_ptr<QVCreditCardRepaymentCouponListDataItem> fromJSON(
        const nlohmann::json& data);
};

// The coupon notice of a repayment reply (its whole data).
struct QVCreditCardCouponInfoItem {
    std::uint64_t isExpiredCoupon = 0;  // 1: nothing was repaid, the coupon has expired
    std::string couponExpiredTip;
    std::string cashAmount;  // what to send when repaying without the coupon
    std::string payToken;    // the token of that second submission

    static std::shared_ptr<QVCreditCardCouponInfoItem> fromJSON(const nlohmann::json& data);
};
