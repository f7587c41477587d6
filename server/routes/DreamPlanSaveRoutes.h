#pragma once
// Dream plans: saving in by hand and stopping a plan.
//   "plan/addDreamPlan" (older protocol, 418): moves exact fen from the balance ("demand")
//     into the plan's holding, after the pay token of a payment check of type 7; whole
//     hundreds, at least 100, never more than the goal still needs (a larger amount is
//     capped); the deposit that reaches the goal finishes the plan (dreamStatus 2) and its
//     money goes back to the balance at once.
//   "v1/plan/dreamPlan/stop" (POST): gives the plan's money back to the balance and marks
//     a saving plan stopped (status 3); a finished plan (2) that still holds money (a file
//     from before finishing returned it) gives it back and stays finished. Type 2 carries
//     a pay token of check type 8; type 1 is the signed stop of a user with neither
//     payment password nor card.
// Each money move is one ledger trade ("dreamSaveIn" / "dreamStop") between the two
// holdings; a user's moves run one at a time.

#include <cstdint>
#include <string>

namespace qvserver {

class Router;
class Ledger;
class Store;
struct DreamPlanRecord;

void registerDreamPlanSaveRoutes(Router& router);

// A plan that reached its goal: finished on `date`, and what it holds moved back to the
// balance at once (one "dreamStop" entry), so no finished plan keeps money. False when the
// ledger refused the move or the plan is gone.
bool dreamPlanFinish(Store& store, Ledger& ledger, const std::string& userId,
                     const DreamPlanRecord& plan, const std::string& date);

// What an ended plan gave back to the balance when it was stopped.
std::int64_t dreamPlanStoppedSavedFen(Ledger& ledger, const std::string& userId,
                                      const std::string& planId);

// The saved amount a plan's pages show (its detail, the history list): what a saving plan
// holds; what an ended plan held, also after its money went back to the balance.
std::int64_t dreamPlanShownSavedFen(Ledger& ledger, const std::string& userId,
                                    const DreamPlanRecord& plan);

}  // namespace qvserver
