#pragma once
// Dream plans: the automatic turn-in, a weekly or monthly standing order into one saving plan:
//   "v1/plan/dream/autoTurnIn"          (GET)  the form's set-up data
//   "v1/plan/dream/autoTurnIn/autofill" (GET)  the amount per period for a day and pay way
//   "v1/dreamPlan/autoTurnIn/add"       (POST) set up, pay token of check type 22 (or the
//                                              first-purchase SMS pay token)
//   "v1/plan/dream/autoTurnIn/modify"   (POST) change day or pay way, check type 23
//   "v1/plan/dream/autoTurnIn/stop"     (POST) stop, check type 24
//   "v1/dreamPlan/autoTurnIn/manage"    (GET)  the management page's data
//
// The server decides the period: monthly when the plan's goal date is 90 days or more away,
// weekly otherwise. The amount the form offers is what is still missing spread over the
// turn-in days left until the goal date, rounded up to whole yuan; a set-up or a change keeps
// the amount it offered as the one the user confirmed ("amountFen"). The turn-in of each plan
// is a row of the user's own turn-in table; a plan's detail shows it through the plan
// record's "autoTurnInType" (1 while a turn-in is set up), which these routes keep in step.
//
// The scheduler runs each turn-in on its days after the day it was set up (DueRunner,
// Router.h): the confirmed amount, capped at what the goal still needs and never more, moves
// from the balance (or the bound card) into the plan, one transaction a run; a balance or
// card short of it makes a failed run that moves nothing, told on the plan's page and the
// management page. When the confirmed amount no longer reaches the goal by its date, the
// management page says so and a change (confirmed again) takes the new amount. Every run is
// kept in the row ("runs") for the management page's records, and a run that reaches the goal
// finishes the plan, whose money then goes back to the balance (DreamPlanSaveRoutes.h).
//
// Seeding (the admin "account" call, tests): the member "dreamTurnIn", an object of plan id
// -> {"periodsType", "date", "payType", "amount" (yuan text; left out, the first run keeps
// the amount the form offered the day before)}, replaces the user's turn-ins (each named plan is
// marked as having one).
//
// Thread-safe: every change of a user's table holds one lock.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qvserver {

class Router;
class Store;

struct DreamTurnInRecord {
    std::int64_t periodsType = 2;  // 1 weekly, 2 monthly
    std::int64_t date = 1;         // weekday 1..7 (Monday first) or day of the month 1..28
    std::int64_t payType = 1;      // 1 balance, 2 bound card
    std::string createDate;        // "yyyy-MM-dd"
    // What the user confirmed per period; 0 in rows from before amounts were kept (their
    // first run keeps the amount it takes).
    std::int64_t amountFen = 0;
    // The runs so far, oldest first: {"date", "amountFen", "status" (1 done, 2 failed),
    // "orderNo", "reason"}.
    nlohmann::json runs = nlohmann::json::array();
};

// The plan's turn-in, when one is set up.
std::optional<DreamTurnInRecord> dreamTurnInOf(Store& store, const std::string& userId,
                                               const std::string& planId);

// The notice of the plan's last turn-in run when it failed (nothing was taken); empty when
// the last run went through or none ran yet.
std::string dreamTurnInFailureNotice(const DreamTurnInRecord& t);

void registerDreamTurnInRoutes(Router& router);

}  // namespace qvserver
