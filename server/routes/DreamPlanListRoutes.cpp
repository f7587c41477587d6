/*
 * Answers two read-only list requests for a user's dream plans by joining the plan table, read
 * through DreamPlanStore, with the amounts held in the ledger. Both handlers check the session,
 * take a snapshot of the table, sort it newest first and build JSON rows from it. The current list
 * totals money over the whole table but makes cards just for running plans. The history list
 * filters by state first and then pages by plan id, so its cursor relies on the same sort order
 * from one call to the next.
 */
#include "server/routes/DreamPlanListRoutes.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/DreamPlanSaveRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

namespace {

constexpr long kDreamListConnectionType = 414;
// Decides just the add flag in the reply; no plan is refused here.
constexpr std::int64_t kDreamListMaxSaving = 3;
constexpr std::int64_t kDreamHistoryMaxCount = 50;

// Days from one "yyyy-MM-dd" to another; 0 when either is unreadable.
long dreamListDaysBetween(const std::string& from, const std::string& to) {
    auto parse = [](const std::string& text, std::tm& tm) {
        return std::sscanf(text.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) == 3;
    };
    std::tm a{}, b{};
    if (!parse(from, a) || !parse(to, b)) return 0;
    a.tm_year -= 1900, b.tm_year -= 1900;
    a.tm_mon -= 1, b.tm_mon -= 1;
    // timegm reads both dates as midnight UTC, so the difference is whole days with no
    // daylight-saving hour: 2024-02-28 to 2024-03-01 gives 2. It is negative when "to" is the
    // earlier date.
    return static_cast<long>((timegm(&b) - timegm(&a)) / (24 * 60 * 60));
}

// The saved fraction of the goal, for drawing only (four decimals, at most 1).
double dreamListProgress(std::int64_t savedFen, std::int64_t goalFen) {
    if (goalFen <= 0) return savedFen > 0 ? 1.0 : 0.0;
    // Integer division cuts off rather than rounds: 12,345 fen of 1,000,000 gives 123, drawn as
    // 0.0123. The cap keeps an over-filled plan at 1.
    const std::int64_t tenThousandths = std::min<std::int64_t>(10000, savedFen * 10000 / goalFen);
    return static_cast<double>(tenThousandths) / 10000.0;
}

// Newest first: by creation date, then by id.
void dreamListSortNewestFirst(std::vector<DreamPlanRecord>& plans) {
    // Dates written as yyyy-MM-dd compare as text in calendar order. The id decides between plans
    // of one day, which keeps their order the same between calls, as the history cursor needs.
    std::stable_sort(plans.begin(), plans.end(), [](const auto& a, const auto& b) {
        if (a.createDate != b.createDate) return a.createDate > b.createDate;
        return a.id > b.id;
    });
}

Reply dreamCurrentList(RequestContext& ctx) {
    if (!ctx.store || !ctx.ledger || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string& userId = *ctx.userId;
    auto plans = DreamPlanStore::plans(*ctx.store, userId);
    dreamListSortNewestFirst(plans);
    const std::string today = chinaDate(ctx.nowMs);
    std::int64_t totalFen = 0;
    std::int64_t saving = 0;
    nlohmann::json cards = nlohmann::json::array();
    for (const auto& plan : plans) {
        // Read before the status check below, so money still held by an ended plan counts in the
        // total although that plan gets no card.
        const std::int64_t saved = DreamPlanStore::savedFen(*ctx.ledger, userId, plan.id);
        totalFen += saved;
        if (plan.status != 1) continue;
        ++saving;
        const std::string savedText = fenText(saved);
        // The days left never go below 0: a goal date 30 days ahead shows 30, while one already
        // past, or unreadable, shows 0.
        cards.push_back(
            {{"backgroundImageUrl", plan.pictureUrl},
             {"dreamPlanId", plan.id},
             {"dreamPlanTitle", plan.title},
             {"surplusDays",
              "剩余" + std::to_string(std::max(0L, dreamListDaysBetween(today, plan.goalDate))) +
                  "天"},
             {"goalMoney", "目标金额: " + fenText(plan.goalFen) + "元"},
             {"savedMoney", savedText},
             {"savedMoneyDescription", "已攒" + savedText + "元"},
             {"dreamPlanProgress", dreamListProgress(saved, plan.goalFen)}});
    }
    return Reply::ok({{"showAddDreamPlanStatus", saving < kDreamListMaxSaving ? 1 : 0},
                      {"dreamPlanTotalAmount", fenText(totalFen)},
                      {"dreamPlanCurrentList", cards}});
}

// Maps a requested group to stored states; 3 takes in both 3 and 4, and a state outside 1 to 4 is
// in no group.
bool dreamHistoryInGroup(const DreamPlanRecord& plan, std::int64_t dataType) {
    switch (dataType) {
        case 1:
            return plan.status == 1;
        case 2:
            return plan.status == 2;
        case 3:
            return plan.status == 3 || plan.status == 4;
        default:
            return false;
    }
}

Reply dreamHistoryList(RequestContext& ctx) {
    if (!ctx.store || !ctx.ledger || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string& userId = *ctx.userId;
    const auto dataType = ctx.integer("dataType");
    if (!dataType || *dataType < 1 || *dataType > 3)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // No count means 20; 0 or a negative one becomes 1, and 500 becomes 50.
    const std::int64_t count =
        std::clamp<std::int64_t>(ctx.integer("count").value_or(20), 1, kDreamHistoryMaxCount);
    const std::string startIndex = ctx.text("startIndex").value_or("");

    auto plans = DreamPlanStore::plans(*ctx.store, userId);
    dreamListSortNewestFirst(plans);
    std::vector<DreamPlanRecord> group;
    for (auto& plan : plans) {
        // Moving the plan out is fine because the table snapshot is not read again after this
        // loop.
        if (dreamHistoryInGroup(plan, *dataType)) group.push_back(std::move(plan));
    }
    std::size_t begin = 0;
    if (!startIndex.empty()) {
        // The cursor is searched within the filtered group, so it must come from a page of the
        // same dataType. Found at position 1, it makes the page begin at position 2.
        auto at = std::find_if(group.begin(), group.end(),
                               [&](const auto& plan) { return plan.id == startIndex; });
        // An unknown cursor (the plan changed state meanwhile) ends the list.
        begin = at == group.end() ? group.size() : static_cast<std::size_t>(at - group.begin()) + 1;
    }
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t i = begin; i < group.size() && rows.size() < static_cast<std::size_t>(count);
         ++i) {
        const auto& plan = group[i];
        // The amount the plan's detail shows, from the same entries.
        const std::int64_t amount = dreamPlanShownSavedFen(*ctx.ledger, userId, plan);
        // The group filter lets through states 1 to 4 only, so the default branch below is state
        // 4.
        std::string description;
        switch (plan.status) {
            case 1:
                description = "目标" + fenText(plan.goalFen) + "元";
                break;
            case 2:
                description = "已完成 " + plan.stopDate;
                break;
            case 3:
                description = "已终止 " + plan.stopDate;
                break;
            default:
                description = "到期未完成";
                break;
        }
        rows.push_back({{"dreamPlanId", plan.id},
                        {"planAmount", fenText(amount) + "元"},
                        {"planTitle", plan.title},
                        {"planTime", plan.createDate},
                        {"planTypeDescription", description},
                        {"indexId", plan.id}});
    }
    return Reply::ok({{"dreamPlanDetailList", rows}});
}

}  // namespace

void registerDreamPlanListRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "plan/loadDreamPlanCurrentList",
                .auth = Auth::Required,
                .connectionType = kDreamListConnectionType,
                .handler = dreamCurrentList});
    router.add({.path = "v1/plan/dreamPlan/detailList",
                .auth = Auth::Required,
                .handler = dreamHistoryList});
}

}  // namespace qvserver
