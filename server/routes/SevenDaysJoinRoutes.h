#pragma once
// Joining the seven-days plan (new protocol, session required):
//   GET  "v3/sevenDaysPlan/purchase/info"   the join page: sale state, limits in whole yuan
//                                           ("minInvestAmount", "baseAmount", "planBalance",
//                                           "amountToInvest", "singleLimitMoney"), agreement,
//                                           banner, compliance overlay, the user's coupons
//   GET  "v1/plan/sevenDay/payment"         the pay ways for "amount": the balance and the
//                                           bound card, each with whether it can pay
//   POST "v3/sevenDaysPlan/purchase/submit" a join from the balance, confirmed by a pay token
//                                           of check type 18
//   POST "v1/plan/sevenDay/agent/submit"    a join by bank card, pay token of check type 30
//   POST "v1/plan/sevenDay/quick/submit"    a join by bank card confirmed by the bank's SMS
//                                           ("v1/recharge/quick/send")
//   POST "v1/plan/sevenDay/sms/submit"      a join confirmed by the first-purchase SMS
//                                           ("v1/recharge/sms/send")
//
// Rules: the product page's sale is open (SevenDaysSaleBook), an amount is whole yuan, at
// least the minimum, a whole multiple of the base, within today's quota and what the day's
// sale has left, the payer's money (the balance, or the card's single limit) and the coupon's
// buy amount when one is named. A join is one trade of kind "sevenDaysJoin" on product
// "sevenDays" raising that holding by exactly the amount (extra: "payWay" balance or card,
// "experienceGoldId"); from the balance the same entry lowers "demand" (its counter holding),
// so money is never made or lost and the join is one record. A coupon is used up by the join
// it rides on. The answer's "businessId" is the join trade's order number.
//
// Codes: -30302 amount below the minimum or off the multiple, -30303 the sale not open yet,
// today's quota sold out or exceeded, -6003 the balance cannot pay, -30108 the card cannot pay
// (above its single limit), -20402 a pay token refused, -20105 an SMS code wrong.
//
// User state read here (set with the admin "account" call; missing = default):
// "sevenDaysMinInvest" (yuan; 1000), "sevenDaysBaseAmount" (yuan; 100),
// "sevenDaysQuota" (yuan of today's quota open to the user; 100000), "sevenDaysCardLimit"
// (yuan; 50000 with a bound card, else 0), "sevenDaysSaleStatus" (1; 2 sold out),
// "sevenDaysCoupons" (an array of coupon objects as the reply carries them),
// "sevenDaysComplianceLayer" (an object sent as "complianceLayer"), "sevenDaysCardRefuse"
// (a message: every card join fails with it), "sevenDaysShowMyPlan" (1). Written:
// "sevenDaysCouponsUsed" (ids of used coupons).

namespace qvserver {

class Router;

inline constexpr long kSevenDaysAmountRefused = -30302;
inline constexpr long kSevenDaysSoldOut = -30303;
inline constexpr long kSevenDaysBalanceLack = -6003;
inline constexpr long kSevenDaysCardLack = -30108;

void registerSevenDaysJoinRoutes(Router& router);

}  // namespace qvserver
