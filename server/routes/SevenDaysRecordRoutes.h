#pragma once
// The seven-days plan's holdings and its join and exit records (new protocol):
//  - GET "v1/plan/sevenDay/trade/list" ("tradeType" 1 joins / 2 exits, "startIndex" 0 for
//    the first page or the last shown record's indexId, "count"): a page of records with
//    the plan's total and today's exitable amount;
//  - GET "v1/plan/sevenDay/trade/detail" ("tradeRecordId", "tradeType"): one record of the
//    user's.
// Records are ledger trades of kind "sevenDaysJoin" / "sevenDaysExit" on the holding
// "sevenDays". A join can be exited once its seven days have passed. The admin account
// call seeds them from the member "sevenDaysRecords": a list of {"type": 1 or 2,
// "amount": "1000.00", "daysAgo": 3}, each the entry a real one is, dated its day: a join
// paid by card, an exit whose money went onto the balance (on top of the account's seeded
// balance).
//
// Maturity: a join's seven days earn from the day after it (its result page's "开始计算收益")
// and on the eighth day after it ("到期自动转入活期宝") it pays its amount and the earnings its
// seven days were sold with (7 x the day's earnings on the amount at the plan's rate) onto the
// balance: one entry of kind kSevenDaysMaturityKind from "sevenDays" to "demand" (extra:
// "join" the join's order number, "interestFen"), listed with the exits. What the holding
// earned beyond that (on earnings, in rounding) stays in it, as money the user may exit.

#include <cstdint>
#include <string>

namespace qvserver {

class Ledger;
class Router;

inline constexpr char kSevenDaysMaturityKind[] = "sevenDaysMaturity";

void registerSevenDaysRecordRoutes(Router& router);

// Money the user may take out of the plan now: the holding, less the joins still inside
// their seven days with what their days have earned so far (paid out with them at the end).
std::int64_t sevenDaysExitableFen(Ledger& ledger, const std::string& userId, std::int64_t nowMs);

}  // namespace qvserver
