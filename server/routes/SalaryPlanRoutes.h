#pragma once
// The salary plan: set-up data, add, change (older protocol, type 423), detail, stop,
// make-up of a failed month and records, with one plan per user kept in the user's state
// ("salaryPlan"): the amount and day, the months of the calendar and their transfers.
// Every month that was turned in (or failed) is a ledger trade onto the balance ("demand"),
// so the money is the user's to withdraw or spend at once, as the plan's page says, the
// records open in the trade-record detail and the total is exact. The card itself is
// outside: a transfer draws on the card's balance when the bank tells one (CardFunds.h).
// Files from before kept the money in a "salaryPlan" holding: the day's run and the stop move
// it to the balance (kind "salaryPlanOut").
//
// Transfers run on the server's clock (the scheduler, Scheduler.h): on the plan's day of
// each month after the one it was set up in, once; a card that is not usable or short of the
// amount fails the month (status 2, its reason shown on the calendar), which a make-up then
// settles (status 4) when the card can pay. The next month then waits (status 3).
//
// Confirmations: a pay token of check type 9 (add, or the first-purchase SMS token), 10
// (change), 11 (stop) or 17 (make-up), used up by the attempt.
//
// Seeding (qv-sim's `account`): "salaryPlan": {"amount": "2000.00", "day": 15,
// "months": [{"year": 2026, "month": 11, "status": 2, "reason": "..."}, ...]} sets up a
// running plan; "status" 1 or 4 posts a succeeded transfer, 2 a failed one.
//
// Thread-safe: one mutex serialises every change of a user's plan.

#include <cstdint>

namespace qvserver {

class Router;

inline constexpr const char kSalaryPlanProduct[] = "salaryPlan";
inline constexpr const char kSalaryPlanPagePath[] = "/h5/salaryPlan.html";

void registerSalaryPlanRoutes(Router& router);

}  // namespace qvserver
