#include "server/routes/SevenDaysRecordRoutes.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "server/Earnings.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/ServerClock.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SevenDaysRoutes.h"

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
    // The figure the exit page offers today.
    const std::int64_t exitable = sevenDaysTodayMaxExitFen(*ctx.ledger, *ctx.userId, ctx.nowMs);
    return Reply::ok({{"assets", fenText(holding) + "元"},
                      {"canWithdrawTitle", "今日可退出金额(元)"},
                      {"canWithdrawAsset", fenText(exitable) + "元"},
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
        // A seeded join earns for no day that ended before it came onto the books.
        trade.extra = {{"tradeMs", tradeMs}, {"booksMs", ctx.nowMs}};
        if (type == 1) trade.extra["rate"] = entry.value("rate", std::string("6.50"));
        std::optional<ServerClock::Scope> dated;
        if (ctx.clock) dated.emplace(*ctx.clock, tradeMs);
        if (ctx.ledger->post(trade) != Ledger::PostResult::Posted)
            return fail("the seven-days record was refused");
    }
    return true;
}

// One join as a term of its own: it earns on its own amount (less what was exited from it)
// for the seven days after the day it was made, and pays what it holds at its end.
struct SevenDaysTerm {
    TradeRecord join;
    std::int64_t madeMs = 0;   // when it was made (a seeded one's date)
    std::int64_t booksMs = 0;  // when it came onto the books: no earlier day earned for it
    std::int64_t paidMs = -1;  // when it paid out; -1 while it runs
    std::vector<std::pair<std::int64_t, std::int64_t>> exits;  // (when, fen) taken out of it

    std::int64_t exitedFen(std::int64_t beforeMs = std::numeric_limits<std::int64_t>::max()) const {
        std::int64_t fen = 0;
        for (const auto& [at, amount] : exits)
            if (at < beforeMs) fen += amount;
        return fen;
    }
};

// The term's earnings of its earning day `day` (1 to 7 after the day it was made): nothing
// for a day that had not ended by atMs or ended before the term came onto the books.
std::int64_t sevenDaysTermDayFen(const SevenDaysTerm& term, std::int64_t day, std::int64_t atMs) {
    const std::int64_t dayEnd = chinaDayStartMs(term.madeMs) + (day + 1) * kDayMs;
    if (day < 1 || day > kRecordsSevenDaysLockDays || dayEnd > atMs || dayEnd <= term.booksMs)
        return 0;
    const std::int64_t base = term.join.amountFen - term.exitedFen(dayEnd);
    return base > 0
               ? dailyEarningFen(base, holdingYieldPerMillion(kRecordsSevenDaysProduct).value_or(0))
               : 0;
}

// What the term holds at atMs: its amount and the days it has earned, less its exits.
std::int64_t sevenDaysTermValueFen(const SevenDaysTerm& term, std::int64_t atMs) {
    std::int64_t fen = term.join.amountFen - term.exitedFen(atMs);
    for (std::int64_t day = 1; day <= kRecordsSevenDaysLockDays; ++day)
        fen += sevenDaysTermDayFen(term, day, atMs);
    return std::max<std::int64_t>(0, fen);
}

// The user's joins as terms, oldest first, with their payouts and the exits taken out of
// each: an exit comes out of the terms past their lock and not paid out, oldest first.
std::vector<SevenDaysTerm> sevenDaysTerms(Ledger& ledger, const std::string& userId) {
    std::vector<SevenDaysTerm> terms;
    for (auto& join : ledger.trades(userId, {kRecordsSevenDaysJoinKind})) {
        if (join.status == TradeStatus::Failed) continue;
        SevenDaysTerm term;
        term.madeMs = sevenDaysRecordMs(join);
        term.booksMs = stateInt(join.extra, "booksMs", join.createdMs);
        term.join = std::move(join);
        terms.push_back(std::move(term));
    }
    std::sort(terms.begin(), terms.end(), [](const SevenDaysTerm& a, const SevenDaysTerm& b) {
        return a.madeMs != b.madeMs ? a.madeMs < b.madeMs : a.join.id < b.join.id;
    });
    for (const auto& payout : ledger.trades(userId, {kSevenDaysMaturityKind})) {
        const std::string join = stateText(payout.extra, "join");
        for (auto& term : terms)
            if (!join.empty() && term.join.orderNo == join) term.paidMs = payout.createdMs;
    }
    auto exits = ledger.trades(userId, {kRecordsSevenDaysExitKind});
    std::sort(exits.begin(), exits.end(), [](const TradeRecord& a, const TradeRecord& b) {
        const std::int64_t am = sevenDaysRecordMs(a), bm = sevenDaysRecordMs(b);
        return am != bm ? am < bm : a.id < b.id;
    });
    for (const auto& exit : exits) {
        if (exit.status == TradeStatus::Failed) continue;
        const std::int64_t at = sevenDaysRecordMs(exit);
        std::int64_t left = exit.amountFen;
        for (auto& term : terms) {
            if (left <= 0) break;
            if ((term.paidMs >= 0 && term.paidMs <= at) || term.booksMs > at ||
                at - term.madeMs < kRecordsSevenDaysLockDays * kDayMs)
                continue;
            const std::int64_t take = std::min(left, sevenDaysTermValueFen(term, at));
            if (take <= 0) continue;
            term.exits.emplace_back(at, take);
            left -= take;
        }
    }
    return terms;
}

// One payout onto the balance: a term's (join its order number) or the plan's remainder.
bool postSevenDaysPayout(RequestContext& ctx, const std::string& join, std::int64_t fen,
                         std::int64_t interestFen, std::int64_t goldFen = 0) {
    TradeRecord payout;
    payout.userId = *ctx.userId;
    payout.kind = kSevenDaysMaturityKind;
    payout.product = kRecordsSevenDaysProduct;
    payout.counterProduct = kRecordsSevenDaysBalance;
    payout.amountFen = fen;
    payout.holdingDeltaFen = -fen;
    payout.extra = {{"join", join}, {"interestFen", interestFen}};
    if (goldFen > 0) payout.extra["experienceGoldEarningsFen"] = goldFen;
    return ctx.ledger->post(payout) == Ledger::PostResult::Posted;
}

// The scheduler's run of a day: every join whose term has ended (kRecordsSevenDaysPayoutDays
// after the day it was made) and that has not paid out pays what it holds, its amount and
// its own earnings, onto the balance, oldest first, as one entry. Once no term runs, what is
// left in the plan (an older server's pooled earnings) goes onto the balance as well.
void paySevenDaysMaturities(RequestContext& ctx) {
    Ledger& ledger = *ctx.ledger;
    const std::string& userId = *ctx.userId;
    // Made before 00:00 of the day eight days ago: due today or earlier.
    const std::int64_t dueBeforeMs = ctx.nowMs - (kRecordsSevenDaysPayoutDays - 1) * kDayMs;
    auto terms = sevenDaysTerms(ledger, userId);
    std::int64_t runningFen = 0;
    for (const auto& term : terms)
        if (term.paidMs < 0) runningFen += sevenDaysTermValueFen(term, ctx.nowMs);
    const std::int64_t perMillion = holdingYieldPerMillion(kRecordsSevenDaysProduct).value_or(0);
    std::size_t stillRunning = 0;
    for (const auto& term : terms) {
        if (term.paidMs >= 0) continue;
        const std::int64_t value = sevenDaysTermValueFen(term, ctx.nowMs);
        if (term.join.status != TradeStatus::Succeeded ||
            chinaDayStartMs(term.madeMs) >= dueBeforeMs) {
            ++stillRunning;
            continue;
        }
        runningFen -= value;
        // What the other terms hold stays in the plan, whatever else took from it.
        const std::int64_t held = ledger.holdingFen(userId, kRecordsSevenDaysProduct) - runningFen;
        const std::int64_t payFen = std::min(value, held);
        if (payFen <= 0) {
            ++stillRunning;
            continue;
        }
        // An experience-gold coupon's earnings: its trial money at the plan's rate for its
        // days, paid onto the balance with the term's end as an income of the day.
        const std::int64_t gold =
            stateInt(term.join.extra, "experienceGoldDays", 0) *
            dailyEarningFen(stateInt(term.join.extra, "experienceGoldFen", 0), perMillion);
        const std::int64_t interest =
            std::max<std::int64_t>(0, payFen - (term.join.amountFen - term.exitedFen()));
        if (!postSevenDaysPayout(ctx, term.join.orderNo, payFen, interest, gold) || gold <= 0)
            continue;
        (void)ledger.postEarning(
            {userId, "experienceGold:" + term.join.orderNo, chinaDate(ctx.nowMs), gold}, "demand");
    }
    if (stillRunning > 0) return;
    if (const std::int64_t left = ledger.holdingFen(userId, kRecordsSevenDaysProduct); left > 0)
        (void)postSevenDaysPayout(ctx, "", left, 0);
}

}  // namespace

std::int64_t sevenDaysExitableFen(Ledger& ledger, const std::string& userId, std::int64_t nowMs) {
    // A join inside its seven days holds its amount and what its days have earned so far:
    // those are paid out with it at its end, not money to exit.
    std::int64_t locked = 0;
    for (const auto& term : sevenDaysTerms(ledger, userId)) {
        if (term.paidMs >= 0 || nowMs - term.madeMs >= kRecordsSevenDaysLockDays * kDayMs) continue;
        locked += sevenDaysTermValueFen(term, nowMs);
    }
    const std::int64_t holding = ledger.holdingFen(userId, kRecordsSevenDaysProduct);
    return std::max<std::int64_t>(0, holding - locked);
}

std::int64_t sevenDaysTodayMaxExitFen(Ledger& ledger, const std::string& userId,
                                      std::int64_t nowMs) {
    TradeFilter today;
    today.kinds = {kRecordsSevenDaysExitKind};
    today.fromMs = chinaDayStartMs(nowMs);
    today.skipFailed = true;
    const std::int64_t left =
        kSevenDaysDailyExitLimitYuan * 100 - ledger.totals(userId, today).amountFen;
    const std::int64_t most = std::min(sevenDaysExitableFen(ledger, userId, nowMs), left);
    return std::max<std::int64_t>(0, most) / 100 * 100;
}

std::int64_t sevenDaysDayEarningsFen(Ledger& ledger, const std::string& userId,
                                     std::int64_t dayStartMs) {
    const std::int64_t dayEnd = dayStartMs + kDayMs;
    std::int64_t fen = 0;
    for (const auto& term : sevenDaysTerms(ledger, userId)) {
        if (term.paidMs >= 0 && term.paidMs < dayEnd) continue;
        const std::int64_t day = (dayStartMs - chinaDayStartMs(term.madeMs)) / kDayMs;
        fen += sevenDaysTermDayFen(term, day, dayEnd);
    }
    return fen;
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
