#pragma once
// The add-rate plan's buy page: its information, pay ways, submits and reservation.
//   GET  "v2/regular/info"           the page: periods and rates, amount bounds, buy state,
//                                    tips, the user's unused coupons, holdings total
//   POST "v3/regular/agent/submit"   purchase by bank card, confirmed by the payment
//                                    password's pay token, biometrics or the first-purchase
//                                    SMS pay token, with the routing check's buy token
// and, older protocol:
//   "regular/paymentInfo"     (441)  the pay ways for an amount: the balance and the card
//   "v2/regular/submit"       (445)  purchase from the balance, confirmed by a pay token
//   "v2/regular/quick/submit" (443)  purchase by card, confirmed by the bank's SMS
//                                    ("regular/quick/verify", 442, sends it)
//   "vII/loadOrderAddRate"    (168)  reservation of the coming sale
//
// Rules (a real back end's): the period must be one on sale; the amount is exact, at least
// the minimum and at most the maximum, and a whole multiple of the minimum. A pay token is
// used up by the purchase it confirms; a wrong or used one refuses the purchase
// (-10303, the page starts over) and moves nothing. A coupon must be the user's, unused,
// one that may be chosen ("chosenStatus" 1, the default), and within the amount and months:
// a purchase uses it up. The page flags coupons ("showExperienceGoldType" 1, which presets
// the first on the wheel) only when one may be chosen, and lists those first. A card
// purchase's amount must be the one its buy token was issued for. A purchase from the
// balance fails with -10301 when the balance is short and moves nothing.
//
// The trade every add-rate purchase posts (the holdings routes list these):
//   kind    "addRate"
//   product "addRate" (the user's add-rate position, counted in total assets)
//   counterProduct "demand" when paid from the balance (the balance pays, exactly), empty
//                   when paid by card (cardId set: the card pays)
//   amountFen = holdingDeltaFen  the invested amount
//   extra   {"periodId": "AR03", "periodMonths": 3, "rate": "1.0" (the add rate in percent
//            applied: the activity rate where one runs, on top of kAddRateBaseYield),
//            "joinDate": "yyyy-MM-dd" (the day bought), "startDate": "yyyy-MM-dd" (the
//            next day), "endDate": "yyyy-MM-dd" (startDate plus the months), "couponId": ""
//            or the coupon used, "payWay": 1 balance / 2 card}
//
// Account seeder members (qv-sim's `account`, ServerCore::seedAccount):
//   "addRateCoupons"         array of coupons: {"experienceGoldId", "experienceGoldName",
//                            "experienceGoldDescription", "experienceGoldPeriod" (months),
//                            "experienceGoldBuyAmount" (yuan), "experienceGoldMoney",
//                            "experienceGoldAccrualDay", "receiveExperienceGoldDate",
//                            "experienceGoldIndate", "chosenStatus"}; replaces the list
//   "addRateSaleStatus"      1 on sale (default), 2 the sale is still to come
//   "addRateComplianceLayer" an object sent as the page's "complianceLayer"
//
// User state written here: "addRateCoupons", "addRateUsedCoupons" (ids), "addRateOrdered",
// "addRateSaleStatus", "addRateComplianceLayer".

#include <cstdint>
#include <string>
#include <vector>

namespace qvserver {

class Router;

inline constexpr char kAddRateTradeKind[] = "addRate";
inline constexpr char kAddRateProduct[] = "addRate";
// The product's own yield in percent; a period's rate is added on top ("4.20%+1.5%").
inline constexpr char kAddRateBaseYield[] = "4.20";

// One holding period on sale.
struct AddRatePeriod {
    const char* periodId;
    int months;
    const char* rate;          // add rate in percent
    int isActivity;            // 1: activityRate applies instead
    const char* activityRate;  // percent
};

// The periods on sale, in the page's order.
const std::vector<AddRatePeriod>& addRatePeriods();

void registerAddRateRoutes(Router& router);

}  // namespace qvserver
