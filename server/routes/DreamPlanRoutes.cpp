/*
 * Keeps each user's dream plans as one JSON array in the user's stored state, and serves a plan's
 * detail from it. A plan's saved money is not in that table: it is a ledger holding under a
 * product name derived from the plan id, so reading a plan in full takes both sources.
 * DreamPlanStore's table methods lock, read the whole table and, for a change, write it all back
 * before unlocking. Account seeding fills table and ledger in that order, and registration also
 * publishes the introduction page and the default picture.
 */
#include "server/routes/DreamPlanRoutes.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/DreamPlanSaveRoutes.h"
#include "server/routes/DreamTurnInRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

// The member of the user's state that holds the plan table (the seed member "dreamPlans" is
// the admin call's own and is left as it came).
constexpr const char kDreamPlanTableKey[] = "dreamPlanTable";
constexpr const char kDreamPlanSeedMember[] = "dreamPlans";
// Marks the ledger entries that seeding posts, setting them apart by kind from other trades on the
// same plan product.
constexpr const char kDreamPlanSeedKind[] = "dreamPlanSave";
constexpr const char kDreamPlanNotFound[] = "梦想计划不存在";
// The picture a seeded plan gets when the seed names none.
constexpr const char kDreamPlanDefaultPicturePath[] = "/images/dreamPlan/default.png";

// A 64 × 48 sky: a vertical gradient from deep blue to a warm horizon.
std::string dreamPlanDefaultPicture() {
    constexpr std::uint32_t w = 64, h = 48;
    std::string raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (std::uint32_t x = 0; x < w; ++x) {
            // Dividing by h - 1 makes t exactly 0 on the top row and 1 on the bottom one. The
            // colour runs from (30, 60, 140) to (230, 180, 80) at x = 0; x adds at most 63 to
            // green, so 243 is its peak and still fits a byte.
            const double t = static_cast<double>(y) / (h - 1);
            raw.push_back(pixelByte(30 + 200 * t));
            raw.push_back(pixelByte(60 + 120 * t + x));
            raw.push_back(pixelByte(140 - 60 * t));
        }
    }
    return pngFile(w, h, 2, raw);
}

// One lock for every read-change-write of a plan table.
std::mutex& dreamPlanTableMutex() {
    static std::mutex mutex;
    return mutex;
}

// Takes no lock itself: the caller must hold the table lock, and keep it until the write when it
// means to change the table. An unknown user, a missing member or one that is not an array reads
// as an empty table. A row that is not an object still yields a default record instead of being
// dropped.
std::vector<DreamPlanRecord> readDreamPlanTable(Store& store, const std::string& userId) {
    std::vector<DreamPlanRecord> plans;
    auto user = store.userById(userId);
    if (!user) return plans;
    auto it = user->state.find(kDreamPlanTableKey);
    if (it == user->state.end() || !it->is_array()) return plans;
    for (const auto& row : *it) plans.push_back(DreamPlanRecord::fromJson(row));
    return plans;
}

// Replaces the whole table, so a plan left out of the list is gone. Pass the list read under the
// same lock, with the change made in it; an older copy would undo what others wrote meanwhile.
void writeDreamPlanTable(Store& store, const std::string& userId,
                         const std::vector<DreamPlanRecord>& plans) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& plan : plans) rows.push_back(plan.toJson());
    store.updateUserState(userId, {{kDreamPlanTableKey, rows}});
}

// Starts at the table size plus one and counts up until an id is free. With dp1 and dp3 present it
// tries dp3 first, finds it taken and returns dp4. The result is free only against the list passed
// in, so the caller must add the plan before asking again.
std::string nextDreamPlanId(const std::vector<DreamPlanRecord>& plans) {
    for (std::size_t n = plans.size() + 1;; ++n) {
        std::string id = "dp" + std::to_string(n);
        bool taken = std::any_of(plans.begin(), plans.end(),
                                 [&id](const DreamPlanRecord& p) { return p.id == id; });
        if (!taken) return id;
    }
}

// Days from one "yyyy-MM-dd" to another; 0 when either is unreadable.
int dreamPlanDaysBetween(const std::string& from, const std::string& to) {
    auto parse = [](const std::string& text, std::tm& tm) {
        tm = {};
        return std::sscanf(text.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) == 3;
    };
    std::tm a{}, b{};
    if (!parse(from, a) || !parse(to, b)) return 0;
    // std::tm counts years from 1900 and months from 0. timegm then works in UTC, so each day has
    // 24 hours: 2024-01-31 to 2024-03-01 gives 30, the leap day included.
    a.tm_year -= 1900, b.tm_year -= 1900;
    a.tm_mon -= 1, b.tm_mon -= 1;
    const auto da = timegm(&a), db = timegm(&b);
    return static_cast<int>((db - da) / (24 * 60 * 60));
}

// The saved fraction of the goal, for drawing only (four decimals).
double dreamPlanProgress(std::int64_t savedFen, std::int64_t goalFen) {
    // A goal of 0 would divide by zero, so it counts as reached once anything is saved. There is
    // no upper cap here: 12,500 fen saved of 10,000 gives 1.25, where the list's own version stops
    // at 1.
    if (goalFen <= 0) return savedFen > 0 ? 1.0 : 0.0;
    const std::int64_t tenThousandths = savedFen * 10000 / goalFen;
    return static_cast<double>(tenThousandths) / 10000.0;
}

constexpr char kDreamPlanPastGoalDate[] = "梦想实现日期已过，可继续攒钱或终止计划";

// The state decides first; progress matters only for a plan that has not ended. The bounds belong
// to the higher step: 0.75 already gets the nearly-there text and 0.25 the middle one. The detail
// handler may replace the result with a more pressing text.
std::string dreamPlanTips(const DreamPlanRecord& plan, double progress) {
    switch (plan.status) {
        case 2:
            return "梦想已实现，太棒了！";
        case 3:
        case 4:
            return "很遗憾，梦想未能实现";
        default:
            if (progress >= 0.75) return "梦想近在咫尺，再加把劲！";
            if (progress >= 0.25) return "坚持攒钱，梦想越来越近";
            return "攒钱起步，离梦想更近一步";
    }
}

Reply dreamPlanDetail(RequestContext& ctx) {
    if (!ctx.store || !ctx.ledger || !ctx.userId)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const std::string planId = ctx.text("dreamPlanId").value_or("");
    // The search covers the signed-in user's table only, so another user's plan id is answered as
    // not found, and so is a missing id, which becomes empty text.
    auto plan = DreamPlanStore::plan(*ctx.store, *ctx.userId, planId);
    if (!plan) return Reply::fail(KQVErrorCodeBadRequest, kDreamPlanNotFound);

    // An ended plan shows what it held, also after its money went back to the balance.
    const std::int64_t saved = dreamPlanShownSavedFen(*ctx.ledger, *ctx.userId, *plan);
    const double progress = dreamPlanProgress(saved, plan->goalFen);
    const std::string today = chinaDate(ctx.nowMs);
    // A plan without a stop date is counted up to today, an ended one up to the day it stopped.
    const std::string end = plan->stopDate.empty() ? today : plan->stopDate;
    std::string period = plan->period;
    // A period stored with the plan wins. Otherwise the days since creation are shown, at least 1,
    // so a plan made today reads as one day and not zero.
    if (period.empty())
        period = "历时" + std::to_string(std::max(1, dreamPlanDaysBetween(plan->createDate, end))) +
                 "天";
    // A turn-in that failed is told where the user looks at the plan.
    std::string tips = dreamPlanTips(*plan, progress);
    // A running plan whose date has gone by says so, and the ways on its menu offers.
    if (plan->status == 1 && !plan->goalDate.empty() && today > plan->goalDate)
        tips = kDreamPlanPastGoalDate;
    // Checked last on purpose: a failure notice replaces both the progress text and the past-date
    // text. Ended plans skip the lookup, so an old failure cannot hide how the plan ended.
    if (auto turnIn =
            plan->status == 1 ? dreamTurnInOf(*ctx.store, *ctx.userId, plan->id) : std::nullopt)
        if (auto failed = dreamTurnInFailureNotice(*turnIn); !failed.empty()) tips = failed;
    return Reply::ok({
        {"currentAssert", fenText(ctx.ledger->holdingFen(*ctx.userId, "demand"))},
        {"goalMoney", fenText(plan->goalFen)},
        {"savedMoney", fenText(saved)},
        {"dreamPlanProgress", progress},
        {"dreamStatus", plan->status},
        {"showOperationStatus", 0},
        {"operationImageUrl", ""},
        {"operationLinkUrl", ""},
        {"dreamPlanTitle", plan->title},
        {"goalDate", "梦想实现日期：" + plan->goalDate},
        {"dreamPlanTips", tips},
        {"dreamPlanPeriod", period},
        {"backgroundImageUrl", plan->pictureUrl},
        {"dreamPlanCreateTime", plan->createDate},
        {"dreamPlanStopTime", plan->stopDate},
        {"finishStartDescription", "梦想起航，开始攒钱"},
        {"finishEndDescription", "梦想达成##恭喜你，梦想成真！"},
        {"dreamPlanStopDescription", "计划终止后，已攒金额已转入您的余额。"},
        {"stopTitle", "确定要终止梦想计划吗？"},
        {"stopSubTitle", "终止后已攒金额将转入余额，计划不可恢复。"},
        {"dreamPlanIntroduceUrl", ctx.origin + "/h5/dreamPlanIntroduce.html"},
        {"dreamPlanSavingCount", DreamPlanStore::savingCount(*ctx.store, *ctx.userId)},
        {"autoTurnInInfo",
         {{"autoTurnInType", plan->autoTurnInType},
          {"manualTurnInType", plan->manualTurnInType},
          {"lastDealingType", plan->lastDealingType},
          {"dealingType", plan->dealingType},
          {"lastDealingTips", plan->lastDealingTips}}},
    });
}

// Replaces the user's plans with those in the admin call's data. A missing member means success
// with nothing touched. Every row is read and checked before the first write, so a bad row leaves
// both the table and the ledger as they were.
bool seedDreamPlans(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    auto it = members.find(kDreamPlanSeedMember);
    if (it == members.end()) return true;
    if (!it->is_array() || !ctx.store || !ctx.ledger || !ctx.userId) {
        if (error) *error = "dreamPlans must be a list of plans";
        return false;
    }
    std::vector<DreamPlanRecord> plans;
    std::vector<std::int64_t> savedFen;
    for (const auto& row : *it) {
        if (!row.is_object()) {
            if (error) *error = "each dream plan must be an object";
            return false;
        }
        DreamPlanRecord plan = DreamPlanRecord::fromJson(row);
        // The new id is chosen against the rows gathered so far, so a third row without an id,
        // after dp1 and dp2, becomes dp3.
        if (plan.id.empty()) plan.id = nextDreamPlanId(plans);
        // The default is 1,000,000 fen, that is 10,000.00. A goal that was given but cannot be
        // read as an amount comes back from fromJson as 0 when no goalFen stands beside it, and
        // the check below refuses it.
        if (!row.contains("goal")) plan.goalFen = 1000000;
        if (plan.createDate.empty()) plan.createDate = chinaDate(ctx.nowMs, 30);
        if (plan.goalDate.empty()) plan.goalDate = chinaDate(ctx.nowMs, -335);
        // Tests for the member, not for empty text, so a seed can ask for no picture by giving an
        // empty pictureUrl.
        if (!row.contains("pictureUrl"))
            plan.pictureUrl = ctx.origin + kDreamPlanDefaultPicturePath;
        // A row without a saved amount counts as 0, which is allowed; the goal, however, must be
        // above 0.
        const auto saved = fenFromText(row.value("saved", std::string("0")));
        if (!saved || *saved < 0 || plan.goalFen <= 0) {
            if (error) *error = "a dream plan's goal and saved amount must be amounts";
            return false;
        }
        plans.push_back(plan);
        savedFen.push_back(*saved);
    }
    DreamPlanStore::replaceAll(*ctx.store, *ctx.userId, plans);
    // The saved amounts are the plans' holdings: move each to its seeded value.
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const std::string product = DreamPlanStore::productOf(plans[i].id);
        // The ledger takes movements, not balances, so the difference to the present holding is
        // posted. With 5,000 held and 20,000 seeded the delta is 15,000; with 2,000 seeded it is
        // -3,000. When both agree nothing is posted, so seeding the same amounts again adds no
        // entry.
        const std::int64_t delta = savedFen[i] - ctx.ledger->holdingFen(*ctx.userId, product);
        if (delta == 0) continue;
        TradeRecord trade;
        trade.userId = *ctx.userId;
        trade.kind = kDreamPlanSeedKind;
        trade.product = product;
        // The amount is kept positive and the direction is carried by holdingDeltaFen alone: a
        // delta of -3,000 posts amount 3,000 with holding change -3,000.
        trade.amountFen = delta > 0 ? delta : -delta;
        trade.holdingDeltaFen = delta;
        trade.extra = {{"dreamPlanId", plans[i].id}};
        if (ctx.ledger->post(trade) != Ledger::PostResult::Posted) {
            if (error) *error = "the dream plan's saved amount was not set";
            return false;
        }
    }
    return true;
}

constexpr const char kDreamPlanIntroducePage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>计划说明</title></head><body>"
    "<h3>梦想计划说明</h3><p>为梦想设定目标金额和期限，随时从余额攒入，"
    "也可开启定时转入。攒入的金额可随时终止计划取回到余额。</p></body></html>";

}  // namespace

// The stored form of a plan. Each name must match the one fromJson reads, or the field falls back
// to its default at the next read; a new field needs a line in both.
nlohmann::json DreamPlanRecord::toJson() const {
    return {{"id", id},
            {"title", title},
            {"goalFen", goalFen},
            {"createDate", createDate},
            {"goalDate", goalDate},
            {"stopDate", stopDate},
            {"status", status},
            {"pictureUrl", pictureUrl},
            {"period", period},
            {"autoTurnInType", autoTurnInType},
            {"manualTurnInType", manualTurnInType},
            {"lastDealingType", lastDealingType},
            {"dealingType", dealingType},
            {"lastDealingTips", lastDealingTips}};
}

// Reads stored rows and seed rows alike. Missing members get defaults instead of an error, and a
// row without a status counts as saving (1).
DreamPlanRecord DreamPlanRecord::fromJson(const nlohmann::json& j) {
    DreamPlanRecord plan;
    if (!j.is_object()) return plan;
    plan.id = stateText(j, "id");
    plan.title = stateText(j, "title");
    // Stored rows carry the goal as whole fen and seeds may give it as amount text, so "500.00"
    // becomes 50,000. When both are present goalFen wins.
    if (j.contains("goalFen")) {
        plan.goalFen = stateInt(j, "goalFen", 0);
    } else if (j.contains("goal")) {
        plan.goalFen = fenFromText(stateText(j, "goal")).value_or(0);
    }
    plan.createDate = stateText(j, "createDate");
    plan.goalDate = stateText(j, "goalDate");
    plan.stopDate = stateText(j, "stopDate");
    plan.status = static_cast<int>(stateInt(j, "status", 1));
    plan.pictureUrl = stateText(j, "pictureUrl");
    plan.period = stateText(j, "period");
    plan.autoTurnInType = static_cast<int>(stateInt(j, "autoTurnInType", 0));
    plan.manualTurnInType = static_cast<int>(stateInt(j, "manualTurnInType", 0));
    plan.lastDealingType = static_cast<int>(stateInt(j, "lastDealingType", 0));
    plan.dealingType = static_cast<int>(stateInt(j, "dealingType", 0));
    plan.lastDealingTips = stateText(j, "lastDealingTips");
    return plan;
}

// Links a plan to its money: plan dp1 is the ledger product "dreamPlan:dp1". With another prefix,
// holdings already posted would no longer be found.
std::string DreamPlanStore::productOf(const std::string& planId) { return "dreamPlan:" + planId; }

// Returns copies, so changing them does not touch the table; use update for that. scoped_lock
// takes both mutexes with deadlock avoidance, whatever order other code uses.
std::vector<DreamPlanRecord> DreamPlanStore::plans(Store& store, const std::string& userId) {
    std::scoped_lock lock(store.database().mutex(), dreamPlanTableMutex());
    return readDreamPlanTable(store, userId);
}

std::optional<DreamPlanRecord> DreamPlanStore::plan(Store& store, const std::string& userId,
                                                    const std::string& planId) {
    std::scoped_lock lock(store.database().mutex(), dreamPlanTableMutex());
    for (auto& plan : readDreamPlanTable(store, userId))
        if (plan.id == planId) return plan;
    return std::nullopt;
}

// Runs the change on one plan while both locks are held, so no other table write comes between
// read and write. The callback must not call DreamPlanStore's locking methods, as that would lock
// the same mutex twice. Returns false, without writing or running the callback, when the plan is
// not found.
bool DreamPlanStore::update(Store& store, const std::string& userId, const std::string& planId,
                            const std::function<void(DreamPlanRecord&)>& change) {
    std::scoped_lock lock(store.database().mutex(), dreamPlanTableMutex());
    auto plans = readDreamPlanTable(store, userId);
    for (auto& plan : plans) {
        if (plan.id != planId) continue;
        change(plan);
        plan.id = planId;  // a plan keeps its id
        writeDreamPlanTable(store, userId, plans);
        return true;
    }
    return false;
}

// Keeps the caller's id if it is set and free, otherwise picks a new one, so callers must use the
// returned id. Choosing and writing under one lock stops two simultaneous calls from getting the
// same id.
std::string DreamPlanStore::add(Store& store, const std::string& userId, DreamPlanRecord plan) {
    std::scoped_lock lock(store.database().mutex(), dreamPlanTableMutex());
    auto plans = readDreamPlanTable(store, userId);
    const bool taken = std::any_of(plans.begin(), plans.end(),
                                   [&plan](const DreamPlanRecord& p) { return p.id == plan.id; });
    if (plan.id.empty() || taken) plan.id = nextDreamPlanId(plans);
    plans.push_back(plan);
    writeDreamPlanTable(store, userId, plans);
    return plan.id;
}

// Writes without reading first: plans missing from the list are dropped, and an empty list clears
// the table. Ledger holdings are not changed here.
void DreamPlanStore::replaceAll(Store& store, const std::string& userId,
                                const std::vector<DreamPlanRecord>& plans) {
    std::scoped_lock lock(store.database().mutex(), dreamPlanTableMutex());
    writeDreamPlanTable(store, userId, plans);
}

std::int64_t DreamPlanStore::savingCount(Store& store, const std::string& userId) {
    std::scoped_lock lock(store.database().mutex(), dreamPlanTableMutex());
    const auto plans = readDreamPlanTable(store, userId);
    return std::count_if(plans.begin(), plans.end(),
                         [](const DreamPlanRecord& p) { return p.status == 1; });
}

// The ledger holds the amount, so no table lock is needed and the plan's state plays no part.
std::int64_t DreamPlanStore::savedFen(Ledger& ledger, const std::string& userId,
                                      const std::string& planId) {
    return ledger.holdingFen(userId, productOf(planId));
}

void registerDreamPlanRoutes(Router& router) {
    router.add(
        {.path = "v1/plan/dreamPlan/detail", .auth = Auth::Required, .handler = dreamPlanDetail});
    router.addContent("/h5/dreamPlanIntroduce.html",
                      {"text/html; charset=utf-8", kDreamPlanIntroducePage});
    // The picture is drawn once, at registration. The + 1 skips the leading slash, so
    // servedPicture gets "images/dreamPlan/default.png" while the route keeps the full path, the
    // same one seeding puts into pictureUrl.
    router.addContent(
        kDreamPlanDefaultPicturePath,
        {"image/png", servedPicture(kDreamPlanDefaultPicturePath + 1, dreamPlanDefaultPicture())});
    router.addAccountSeeder(seedDreamPlans);
}

}  // namespace qvserver
