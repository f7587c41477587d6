#pragma once
// The rent or mortgage plan: set-up, add, change, list, detail, stop and payment records.
//
// New protocol: GET "v1/plan/rentOrMortgagePlan/setting" (limits, agreements, the card, the
// restriction window), GET ".../detail" ("planId", "rentOrMortgagePlanId"), POST ".../stop"
// ("payToken" of check type 14). Older protocol: "plan/addRentOrMortgagePlan" (430, pay
// token of type 12), "plan/modifyRentOrMortgagePlan" (431, type 13),
// "plan/loadRentOrMortgagePlanList" (432), "plan/loadRentOrMortgagePaymentRecordList" (434,
// paged after a record's indexId).
//
// Plans live in the user's state per user (kind, amount in fen, cycle, day or first date,
// the paying card, status, payments). A seeded account may carry "rentPlans":
// [{"id", "planType" 1|2, "amount" "3000.00", "rentCycleType", "date", "status" 1 running
// or 2 stopped, "payments": [{"amount", "time", "status" 1 succeeded or 2 failed}]}].
//
// Deductions run on the server's clock (the scheduler, Scheduler.h): on each due date after
// the day a plan was set up, a running plan pays its amount out of the current product as
// one trade of kind "rentPlanPay" and one payment row; a balance short of it fails the
// period (a failed payment and a failed trade that moves nothing), and the detail then
// offers to buy.

#include <cstdint>

namespace qvserver {

class Router;

void registerRentPlanRoutes(Router& router);

// Amount limits per deduction, in fen.
inline constexpr std::int64_t kRentPlanMinFen = 100 * 100;
inline constexpr std::int64_t kRentPlanMaxFen = 50000 * 100;
// Running plans a user may hold at once.
inline constexpr int kRentPlanMaxRunning = 3;

}  // namespace qvserver
