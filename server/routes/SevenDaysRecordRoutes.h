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
// Terms: each join is a term of its own. Its seven days earn from the day after it (its
// result page's "开始计算收益"), each day the day's earnings on its own amount at the plan's
// rate (less what was exited from it), and the plan's earnings of a day are the sum of its
// terms' (never earnings on the pooled amount), so the plan holds exactly its running terms.
// On the eighth day after it ("到期自动转入活期宝") a term pays what it holds, its amount and
// its own earnings to the fen, onto the balance: one entry of kind kSevenDaysMaturityKind
// from "sevenDays" to "demand" (extra: "join" the join's order number, "interestFen"),
// listed with the exits. An exit comes out of the terms past their lock, oldest first. Once
// no term runs, whatever the plan still holds (an older server's pooled earnings) goes onto
// the balance the same way, with an empty "join". A seeded join's extra "booksMs" is when
// it came onto the books: it earns for no day ended before.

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

// Today's most to exit, in fen of whole yuan: the exitable money within what is left of the
// day's exit limit. The one figure of the plan page and the exit page.
std::int64_t sevenDaysTodayMaxExitFen(Ledger& ledger, const std::string& userId,
                                      std::int64_t nowMs);

// The plan's earnings of the day that starts at dayStartMs: its terms' own, summed.
std::int64_t sevenDaysDayEarningsFen(Ledger& ledger, const std::string& userId,
                                     std::int64_t dayStartMs);

}  // namespace qvserver
