#pragma once
// The purchase of the current product ("demand" holding in the ledger):
//   GET  "v2/recharge/payment/info"    what fills the buy page: the bound card with its
//                                      limits, the minimum, the rules, agreements, overlays
//   GET  "v2/recharge/routing/status"  the routing gate's inputs: bound card or review,
//                                      payment password, bank refusal, confirm dialog,
//                                      "payCheck" (checkType 1 bank SMS, 2 password or
//                                      biometrics, 3 first-purchase SMS) and a buy token
//   POST "v2/recharge/agent/submit"    purchase by payment password (MD5) or biometrics
//   POST "v1/recharge/sms/send"        first-purchase SMS code
//   POST "v1/recharge/sms/submit"      purchase confirmed by that code
//   POST "v2/recharge/sms/verify"      that code for the plans: a pay token
//   POST "v1/recharge/quick/send"      seven-days quick-pay SMS: order number, quick code
//   POST "v1/recharge/auth"            the user's authorisation before buying
// and, older protocol:
//   "rechargePayment/quick/verify"    (229) the bank's SMS of a purchase
//   "rechargePayment/quick/v2/submit" (230) purchase confirmed by the bank's SMS
//   "regular/quick/verify"            (442) the add-rate plan's pre-recharge SMS
//
// Rules (a real back end's): an amount is exact (at most two decimals), at least the
// minimum and 1 yuan, within the card's single and daily limits; a purchase posts one "buy"
// trade that raises holding "demand" by exactly the amount; a refused purchase changes
// nothing. A buy token is issued by the routing check for its amount and used up by the
// purchase it confirms.
//
// User state read here (missing = default): "paymentPasswordStatus" (0), "isBindCard" (0,
// also true with a bound card in the ledger), "verifyStatus" (0), "bankStatus" (0),
// "bankMessage", "isShowTipView" (0), "tipViewTitle", "tipViewDescription", and the
// route's own: "rechargeCheckType" (how payments are confirmed; 2), "rechargeRefuse"
// (a message: every purchase fails with it as its title), "rechargeRoutingRestart" (a
// message: the routing check answers -10502), "rechargeMinInvest" (fen; 10000),
// "rechargeSingleLimit" (fen; 5,000,000), "rechargeDayLimit" (fen; 20,000,000),
// "rechargeAuthSwitch", "rechargeAuthStatus", "rechargeEvaluateSwitch",
// "rechargeEvaluateStatus" (0), "rechargeComplianceLayer" (an object sent as
// "complianceLayer").

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace qvserver {

class Router;

// The least one purchase of the current product takes, in fen, for a user of that state
// (never below 1 yuan). The buy page's minimum, its check and every page that advertises
// the minimum read this one figure.
std::int64_t demandMinInvestFen(const nlohmann::json& userState);
// The minimum as the pages advertise it: "100元起投".
std::string demandMinInvestText(std::int64_t fen);

// SMS purposes of the purchase codes (Store::issueSmsCode).
inline constexpr long kSmsPurposeFirstBuy = 40;
inline constexpr long kSmsPurposeBankSms = 41;
inline constexpr long kSmsPurposeQuickPay = 42;
inline constexpr long kSmsPurposePreRecharge = 43;

void registerPurchaseRoutes(Router& router);

}  // namespace qvserver
