#pragma once
// Dream plans: the detail of one plan ("v1/plan/dreamPlan/detail") and the table of every
// user's plans that the other dream plan routes (list, history, save-in, stop) read and
// change through DreamPlanStore.
//
// A plan's saved amount is the ledger holding of its product (DreamPlanStore::productOf), so a
// save-in is one ledger trade that moves the balance atomically; the rest of the plan (title,
// goal, dates, state, picture, turn-in state) is a row of the user's plan table.
//
// Seeding (the admin "account" call, tests): the member "dreamPlans", a list of objects
//   {"id", "title", "goal" (yuan text), "saved" (yuan text, moved in from nowhere as a
//    seeded deposit), "createDate", "goalDate", "stopDate" ("yyyy-MM-dd"), "status" (1..4),
//    "pictureUrl", "autoTurnInType", "manualTurnInType", "lastDealingType", "dealingType",
//    "lastDealingTips", "period"}
// replaces the user's plans. Members left out take plain defaults (status 1, a goal of
// 10000.00, an id "dp<n>").
//
// Thread-safe: every read and change of the table holds one lock.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qvserver {

class Router;
class Store;
class Ledger;

struct DreamPlanRecord {
    std::string id;
    std::string title;
    std::int64_t goalFen = 0;
    std::string createDate;  // "yyyy-MM-dd"
    std::string goalDate;
    std::string stopDate;  // empty while saving
    int status = 1;        // 1 saving, 2 finished, 3 stopped, 4 expired
    std::string pictureUrl;
    std::string period;  // the duration text of an ended plan
    int autoTurnInType = 0;
    int manualTurnInType = 0;
    int lastDealingType = 0;
    int dealingType = 0;
    std::string lastDealingTips;

    nlohmann::json toJson() const;
    static DreamPlanRecord fromJson(const nlohmann::json& j);
};

class DreamPlanStore {
  public:
    // The ledger product that holds a plan's saved amount.
    static std::string productOf(const std::string& planId);

    static std::vector<DreamPlanRecord> plans(Store& store, const std::string& userId);
    static std::optional<DreamPlanRecord> plan(Store& store, const std::string& userId,
                                               const std::string& planId);
    // Runs change on the plan under the table's lock and stores the result; false when the
    // user has no such plan.
    static bool update(Store& store, const std::string& userId, const std::string& planId,
                       const std::function<void(DreamPlanRecord&)>& change);
    // Appends a plan (a new id when its id is empty or taken); returns the id.
    static std::string add(Store& store, const std::string& userId, DreamPlanRecord plan);
    // Replaces all the user's plans.
    static void replaceAll(Store& store, const std::string& userId,
                           const std::vector<DreamPlanRecord>& plans);
    // The user's plans still saving.
    static std::int64_t savingCount(Store& store, const std::string& userId);
    // The saved amount of a plan (its ledger holding).
    static std::int64_t savedFen(Ledger& ledger, const std::string& userId,
                                 const std::string& planId);
};

void registerDreamPlanRoutes(Router& router);

}  // namespace qvserver
