#pragma once
// What the result pages ask of a finished trade:
//   "v1/trade/results" (GET, "businessId" = the trade's order number): the timeline rows
//       of the user's trade from the ledger ("descriptionList"; a trade whose route stored
//       its own rows under extra "descriptionList" answers those), and "activityInfo" when
//       the user state "tradeActivityInfo" holds one;
//   "v1/withdraw/remarks/submit" (POST, "tradeRecordId", "labelContent"): a remark on one
//       of the user's withdrawals, kept in the user state "withdrawRemarks" by order number;
//   "v1/sevenDaysPlan/status" (GET): "saleStatus" from the user state
//       "sevenDaysPlanSaleStatus" (1 when unset);
//   older protocol "cmbc/v2/loadCertification" (connection type 219; "realName" and
//       "idNumber" RSA-encrypted): real-name certification.
// Certification accepts a name and an identity number of 15 or 18 characters (digits, the
// last one may be "X") and sets "certificationStatus" 1, "realName" and "identityCard" in
// the user state. The state "certificationRefuse" (a message) refuses every try with it and,
// with "certificationBindCard" (a button title), offers the way to card binding; a user
// whose state already holds another "identityCard" is refused too.

namespace qvserver {

class Router;

inline constexpr long kTradeResultNotFound = -400;
inline constexpr long kCertificationRefused = -2;

void registerTradeResultRoutes(Router& router);

}  // namespace qvserver
