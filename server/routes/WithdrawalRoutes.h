#pragma once
// Withdrawals from the current product (holding "demand") to the user's bound debit card,
// new protocol:
//   GET  "v1/cash/withdrawals"           balance, limits, fee rule, the bound card, rules
//   POST "v1/cash/verify"                {"cashAmount"}: the amount judged, may ask to confirm
//   POST "v1/cash/apply"                 {"cashAmount", "payToken", "passwordType"}: posts a
//                                        "withdraw" trade; the result rows "descriptionList"
//   POST "v1/user/questionnaire/answer"  {"answerIds": "1|3"}: why the user withdrew
//
// Rules (a real back end's): an amount is exact ("100", "100.5", "100.50"; a third decimal
// is refused), at least the least amount, at most the single limit, what is left of the day's
// limit (days in China Standard Time) and the holding. The first kFreeWithdrawalsPerDay
// withdrawals of a day are free, each further one costs kWithdrawalFeeFen, taken from the
// amount paid to the card. "v1/cash/apply" needs the pay token of a payment-password or
// biometric check with check type 3, used up by the attempt, and bound to the amount the
// last verify passed before that check; a refused withdrawal moves nothing.
//
// User state read (set by tests and the simulator's `account`): "paymentPasswordStatus",
// "isBindCard" and "approvalStatus" (when no card is in the ledger), "userName", and the
// limits "minWithdrawAmount", "maxWithdrawAmount", "singleDayWithdrawAmount" (texts),
// "withdrawShowSchedule", "withdrawRemark" (1 offers the remark). Written:
// "questionnaireAnswerIds" (a user who answered is not asked again).

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace qvserver {

class Router;
class Store;
class Ledger;

inline constexpr std::int64_t kFreeWithdrawalsPerDay = 3;
inline constexpr std::int64_t kWithdrawalFeeFen = 100;

void registerWithdrawalRoutes(Router& router);

// The money members of an account update (tests, the simulator's `account`):
//   "demandFen": the holding "demand" becomes that many fen, through a "buy" or a "withdraw"
//                trade of the difference;
//   "debitCard": {"bankName", "bankCode", "cardNo", "bankIconImageUrl"} adds a bound card.
// Other members are left alone. False (with a reason) when a member cannot be applied.
bool applyAccountMoney(Store& store, Ledger& ledger, const std::string& userId,
                       const nlohmann::json& members, std::string* error = nullptr);

}  // namespace qvserver
