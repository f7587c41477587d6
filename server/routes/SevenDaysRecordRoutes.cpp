#include "server/routes/SevenDaysRecordRoutes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "server/Earnings.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/ServerClock.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

namespace {

constexpr const char kRecordsSevenDaysProduct[] = "sevenDays";
constexpr const char kRecordsSevenDaysBalance[] = "demand";
constexpr const char kRecordsSevenDaysJoinKind[] = "sevenDaysJoin";
constexpr const char kRecordsSevenDaysExitKind[] = "sevenDaysExit";
constexpr std::int64_t kRecordsSevenDaysLockDays = 7;
// A join pays out on this day after the day it was made (its result page's date).
constexpr std::int64_t kRecordsSevenDaysPayoutDays = 8;
constexpr std::size_t kRecordsSevenDaysMaxPage = 50;
constexpr long kRecordsUnknownRecord = -1;

// When the record happened: the seeded date when there is one, else when it was posted.
std::int64_t sevenDaysRecordMs(const TradeRecord& trade) {
    auto it = trade.extra.find("tradeMs");
    if (it != trade.extra.end() && it->is_number_integer()) return it->get<std::int64_t>();
    return trade.createdMs;
}

std::string sevenDaysStatusText(const TradeRecord& trade, bool join) {
    if (trade.kind == kSevenDaysMaturityKind) return "到期转入活期宝";
    switch (trade.status) {
        case TradeStatus::Processing:
            return "处理中";
        case TradeStatus::Failed:
            return join ? "加入失败" : "退出失败";
        default:
            return join ? "加入成功" : "退出成功";
    }
}

nlohmann::json sevenDaysListRow(const TradeRecord& trade, bool join) {
    return {{"indexId", std::to_string(trade.id)},
            {"tradeDate", chinaTimeText(sevenDaysRecordMs(trade), "%Y-%m-%d %H:%M")},
            {"tradeAmount", fenText(trade.amountFen) + "元"},
            {"tradeType", join ? 1 : 2},
            {"tradeTitle", join ? "加入7天计划" : "退出7天计划"},
            {"tradeStatusDescription", sevenDaysStatusText(trade, join)},
            {"tradeRecordId", trade.orderNo},
            {"tradeStatus", static_cast<int>(trade.status)},
            {"pageTitle", join ? "加入详情" : "退出详情"},
            {"dataType", 0}};
}

Reply sevenDaysTradeList(RequestContext& ctx) {
    if (!ctx.ledger || !ctx.userId) return Reply::fail(-1, "请先登录");
    const auto type = ctx.integer("tradeType").value_or(1);
    if (type != 1 && type != 2) return Reply::fail(-1, "参数错误");
    const bool join = type == 1;
    const auto start = ctx.integer("startIndex").value_or(0);
    const std::size_t count = static_cast<std::size_t>(
        std::clamp<std::int64_t>(ctx.integer("count").value_or(20), 1, kRecordsSevenDaysMaxPage));
    nlohmann::json rows = nlohmann::json::array();
    // Newest first: the next page holds the records older than the cursor.
    TradeFilter page;
    page.kinds = {join ? kRecordsSevenDaysJoinKind : kRecordsSevenDaysExitKind};
    if (!join) page.kinds.push_back(kSevenDaysMaturityKind);
    page.beforeId = std::max<std::int64_t>(0, start);
    for (const auto& trade : ctx.ledger->tradePage(*ctx.userId, page, count))
        rows.push_back(sevenDaysListRow(trade, join));
    const std::int64_t holding = ctx.ledger->holdingFen(*ctx.userId, kRecordsSevenDaysProduct);
    return Reply::ok({{"assets", fenText(holding) + "元"},
                      {"canWithdrawTitle", "今日可退出金额(元)"},
                      {"canWithdrawAsset",
                       fenText(sevenDaysExitableFen(*ctx.ledger, *ctx.userId, ctx.nowMs)) + "元"},
                      {"loadAllDataTip", "已显示全部记录"},
                      {"noDataTips", join ? "暂无加入记录" : "暂无退出记录"},
                      {"loadAllDataDescription", "加入7天计划，<b>7天</b>后可随时退出##稳健增值"},
                      {"tradeRecordList", rows}});
}

Reply sevenDaysTradeDetail(RequestContext& ctx) {
    if (!ctx.ledger || !ctx.userId) return Reply::fail(-1, "请先登录");
    const auto id = ctx.text("tradeRecordId").value_or("");
    auto trade = id.empty() ? std::nullopt : ctx.ledger->trade(id);
    // Another user's record reads as unknown: ids are not secrets.
    if (!trade || trade->userId != *ctx.userId ||
        (trade->kind != kRecordsSevenDaysJoinKind && trade->kind != kRecordsSevenDaysExitKind &&
         trade->kind != kSevenDaysMaturityKind))
        return Reply::fail(kRecordsUnknownRecord, "交易记录不存在");
    const bool join = trade->kind == kRecordsSevenDaysJoinKind;
    const std::int64_t at = sevenDaysRecordMs(*trade);
    nlohmann::json lines = nlohmann::json::array();
    lines.push_back({{"title", join ? "加入时间" : "退出时间"},
                     {"content", chinaTimeText(at, "%Y-%m-%d %H:%M")},
                     {"articleType", 0}});
    lines.push_back({{"title", join ? "加入金额" : "退出金额"},
                     {"content", fenText(trade->amountFen) + "元"},
                     {"articleType", 3}});
    nlohmann::json progress = nlohmann::json::object();
    if (join) {
        lines.push_back({{"title", "锁定期"}, {"content", "7天"}, {"articleType", 1}});
        if (auto rate = trade->extra.find("rate"); rate != trade->extra.end() && rate->is_string())
            lines.push_back({{"title", "预期年化收益率"},
                             {"content", rate->get<std::string>() + "%"},
                             {"articleType", 2}});
        const double elapsed = std::clamp(
            double(ctx.nowMs - at) / double(kRecordsSevenDaysLockDays * kDayMs), 0.0, 1.0);
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, "%.4f", elapsed);
        progress = {{"startDateDesc", "加入 " + chinaDate(at)},
                    {"currentDateDesc", "今天 " + chinaDate(ctx.nowMs)},
                    {"endDateDesc", "可退出 " + chinaDate(at + kRecordsSevenDaysLockDays * kDayMs)},
                    {"progress", fraction}};
    } else {
        lines.push_back({{"title", "到账方式"}, {"content", "余额"}, {"articleType", 0}});
        if (trade->kind == kSevenDaysMaturityKind)
            lines.push_back({{"title", "其中收益"},
                             {"content", fenText(trade->extra.value("interestFen", 0LL)) + "元"},
                             {"articleType", 3}});
        if (const auto gold = stateInt(trade->extra, "experienceGoldEarningsFen", 0); gold > 0)
            lines.push_back({{"title", "体验金收益(已转入余额)"},
                             {"content", fenText(gold) + "元"},
                             {"articleType", 3}});
    }
    return Reply::ok({{"joinInAmount", fenText(trade->amountFen) + "元"},
                      {"statusDesc", sevenDaysStatusText(*trade, join)},
                      {"tradeDescArray", lines},
                      {"progressInfo", progress}});
}

bool seedSevenDaysRecords(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    auto it = members.find("sevenDaysRecords");
    if (it == members.end()) return true;
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!it->is_array()) return fail("sevenDaysRecords must be a list");
    if (!ctx.ledger || !ctx.userId) return fail("no user");
    for (const auto& entry : *it) {
        if (!entry.is_object()) return fail("a seven-days record must be an object");
        const int type = entry.value("type", 1);
        if (type != 1 && type != 2) return fail("a seven-days record's type is 1 or 2");
        auto amount = fenFromText(entry.value("amount", std::string()));
        if (!amount || *amount <= 0) return fail("a seven-days record needs a positive amount");
        const std::int64_t daysAgo = std::max(0, entry.value("daysAgo", 0));
        const std::int64_t tradeMs = ctx.nowMs - daysAgo * kDayMs;
        // The entry a real one would be: a join paid from outside (by card), an exit onto the
        // balance, each dated the day it happened (the day's limits and earnings read dates).
        TradeRecord trade;
        trade.userId = *ctx.userId;
        trade.kind = type == 1 ? kRecordsSevenDaysJoinKind : kRecordsSevenDaysExitKind;
        trade.product = kRecordsSevenDaysProduct;
        trade.counterProduct = type == 1 ? "" : kRecordsSevenDaysBalance;
        trade.amountFen = *amount;
        trade.holdingDeltaFen = type == 1 ? *amount : -*amount;
        trade.extra = {{"tradeMs", tradeMs}};
        if (type == 1) trade.extra["rate"] = entry.value("rate", std::string("6.50"));
        std::optional<ServerClock::Scope> dated;
        if (ctx.clock) dated.emplace(*ctx.clock, tradeMs);
        if (ctx.ledger->post(trade) != Ledger::PostResult::Posted)
            return fail("the seven-days record was refused");
    }
    return true;
}

// The scheduler's run of a day: every join whose term has ended (kRecordsSevenDaysPayoutDays
// after the day it was made) and that has not paid out pays its amount and the earnings its
// seven days were sold with onto the balance, oldest first, as one entry. The holding keeps
// the amounts of the joins still running.
void paySevenDaysMaturities(RequestContext& ctx) {
    Ledger& ledger = *ctx.ledger;
    const std::string& userId = *ctx.userId;
    // Made before 00:00 of the day eight days ago: due today or earlier.
    const std::int64_t dueBeforeMs = ctx.nowMs - (kRecordsSevenDaysPayoutDays - 1) * kDayMs;
    TradeFilter joins;
    joins.kinds = {kRecordsSevenDaysJoinKind};
    joins.skipFailed = true;
    std::vector<TradeRecord> due;
    std::int64_t reservedFen = 0;
    for (auto& join : ledger.tradePage(userId, joins, Ledger::kAll)) {
        reservedFen += join.amountFen;
        if (join.status == TradeStatus::Succeeded &&
            chinaDayStartMs(sevenDaysRecordMs(join)) < dueBeforeMs)
            due.push_back(std::move(join));
    }
    if (due.empty()) return;
    std::set<std::string> paid;
    TradeFilter payouts;
    payouts.kinds = {kSevenDaysMaturityKind};
    for (const auto& payout : ledger.tradePage(userId, payouts, Ledger::kAll))
        paid.insert(stateText(payout.extra, "join"));
    for (const auto& join : due)
        if (paid.count(join.orderNo)) reservedFen -= join.amountFen;
    const std::int64_t perMillion = holdingYieldPerMillion(kRecordsSevenDaysProduct).value_or(0);
    for (auto it = due.rbegin(); it != due.rend(); ++it) {
        if (paid.count(it->orderNo)) continue;
        reservedFen -= it->amountFen;
        const std::int64_t interest =
            kRecordsSevenDaysLockDays * dailyEarningFen(it->amountFen, perMillion);
        const std::int64_t held = ledger.holdingFen(userId, kRecordsSevenDaysProduct) - reservedFen;
        const std::int64_t payFen = std::min(it->amountFen + interest, held);
        if (payFen <= 0) continue;
        TradeRecord payout;
        payout.userId = userId;
        payout.kind = kSevenDaysMaturityKind;
        payout.product = kRecordsSevenDaysProduct;
        payout.counterProduct = kRecordsSevenDaysBalance;
        payout.amountFen = payFen;
        payout.holdingDeltaFen = -payFen;
        payout.extra = {{"join", it->orderNo},
                        {"interestFen", std::max<std::int64_t>(0, payFen - it->amountFen)}};
        // An experience-gold coupon's earnings: its trial money at the plan's rate for its
        // days, paid onto the balance with the term's end as an income of the day.
        const std::int64_t gold =
            stateInt(it->extra, "experienceGoldDays", 0) *
            dailyEarningFen(stateInt(it->extra, "experienceGoldFen", 0), perMillion);
        if (gold > 0) payout.extra["experienceGoldEarningsFen"] = gold;
        if (ledger.post(payout) != Ledger::PostResult::Posted || gold <= 0) continue;
        (void)ledger.postEarning(
            {userId, "experienceGold:" + it->orderNo, chinaDate(ctx.nowMs), gold}, "demand");
    }
}

}  // namespace

std::int64_t sevenDaysExitableFen(Ledger& ledger, const std::string& userId, std::int64_t nowMs) {
    // A join inside its seven days holds its amount and what its days have earned so far
    // (from the day after it): those earnings are paid out with it at its end, not money to
    // exit.
    const std::int64_t perMillion = holdingYieldPerMillion(kRecordsSevenDaysProduct).value_or(0);
    std::int64_t locked = 0;
    for (const auto& trade : ledger.trades(userId, {kRecordsSevenDaysJoinKind})) {
        if (trade.status == TradeStatus::Failed) continue;
        const std::int64_t at = sevenDaysRecordMs(trade);
        if (nowMs - at >= kRecordsSevenDaysLockDays * kDayMs) continue;
        const std::int64_t earnedDays =
            std::clamp<std::int64_t>((chinaDayStartMs(nowMs) - chinaDayStartMs(at)) / kDayMs - 1, 0,
                                     kRecordsSevenDaysLockDays);
        locked += trade.amountFen + earnedDays * dailyEarningFen(trade.amountFen, perMillion);
    }
    const std::int64_t holding = ledger.holdingFen(userId, kRecordsSevenDaysProduct);
    return std::max<std::int64_t>(0, holding - locked);
}

void registerSevenDaysRecordRoutes(Router& router) {
    router.add({.path = "v1/plan/sevenDay/trade/list",
                .auth = Auth::Required,
                .handler = sevenDaysTradeList});
    router.add({.path = "v1/plan/sevenDay/trade/detail",
                .auth = Auth::Required,
                .handler = sevenDaysTradeDetail});
    router.addAccountSeeder(seedSevenDaysRecords);
    // After the day's earnings (registered before the routes): a term's last day has earned.
    router.addDueRunner("sevenDaysMaturities", paySevenDaysMaturities);
}

}  // namespace qvserver
