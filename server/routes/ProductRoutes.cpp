/*
 * Answers the product page, its statistics pages and the reservation call, computing most figures
 * from fixed formulas instead of stored data. Handlers read the shared sale start, which the
 * setter can change while requests run, and take the user, clock and query values from the request
 * context. The list handlers page through numbered rows by way of cursorOf and countOf, and the
 * same number yields the same row figures each time, so pages fit together between requests. A
 * reservation is written to the user's stored state and read back by the product page, which
 * compares it with the sale start in force.
 */
#include "server/routes/ProductRoutes.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/HomeRoutes.h"
#include "server/routes/PurchaseRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

// Handlers load this once and work from that copy, so the sale status and the start time in one
// reply agree even if the setter runs in between. The initial 0 means on sale.
std::atomic<std::int64_t> gSaleStartMs{0};

constexpr int kHistoryDays = 60;
// At the default 20 rows a page, 65 rows make three full pages and a last one of 5.
constexpr int kLeaderboardRows = 65;
constexpr int kInvestorRows = 55;
// Both the number of records listed and the range turnoverTotalFen sums, so the total and the list
// cannot drift apart.
constexpr int kTurnoverRows = 45;
constexpr std::int64_t kMaxCount = 100;

// A day's annualised rate in 1/10000 of a percent (42350 = 4.2350 %), daysBack days ago:
// the yield the ledger paid that day, which is the one current yield every day, so the
// rate and income the page sells are what a holding earns.
std::int64_t rateE4(int daysBack) {
    (void)daysBack;
    // One part in a million is 1/10000 of a percent, so the ledger's unit is already the one
    // wanted and needs no conversion.
    return kDemandYieldPerMillion;
}

// "4.2350" from 42350.
std::string e4Text(std::int64_t e4) {
    char buffer[32];
    // The %04lld keeps leading zeros of the fraction: 42005 must print as "4.2005", and 50 as
    // "0.0050". Both parts assume a value that is not negative.
    std::snprintf(buffer, sizeof buffer, "%lld.%04lld", static_cast<long long>(e4 / 10000),
                  static_cast<long long>(e4 % 10000));
    return buffer;
}

// Income per ten thousand yuan of a day, in 1/10000 yuan.
std::int64_t incomePerTenThousandE4(int daysBack) { return rateE4(daysBack) * 100 / 365; }

// The turnover of a day, in fen, by the record's id (1 the oldest of kTurnoverRows days).
std::int64_t turnoverDayFen(int id) { return (id * 7349) % 900000000 + 100000000; }

// The accumulated turnover: the sum of the records the turnover page lists.
std::int64_t turnoverTotalFen() {
    std::int64_t total = 0;
    // With 45 records this gives 45 * 100000000 + 7349 * 1035 = 4507606215 fen, as the ids 1 to 45
    // add up to 1035.
    for (int id = 1; id <= kTurnoverRows; ++id) total += turnoverDayFen(id);
    return total;
}

// The product page's figure of it, in hundred-millions of yuan with two decimals cut, not
// rounded ("18.62亿元"): the page styles the "亿" and the "元".
std::string turnoverYiText(std::int64_t fen) {
    // A hundred million yuan is 10^10 fen, so a hundredth of it is 10^8. The sum 4507606215 fen
    // divides to 45 hundredths and prints as "0.45亿元".
    constexpr std::int64_t kHundredthOfYiFen = 1000000LL * 100;
    const std::int64_t hundredths = fen / kHundredthOfYiFen;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld.%02lld亿元",
                  static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return buffer;
}

// Builds an 11-digit number from n, so a row keeps its phone on every request, and returns it
// masked. For n = 1 the digits are 136 and 00009153. Expects n not to be negative.
std::string fakePhone(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "13%d%08d", 5 + n % 5, (n * 7919 + 1234) % 100000000);
    return maskPhone(buffer);
}

// Page size from the request, held between 1 and kMaxCount: a count of 0 becomes 1 and 500 becomes
// 100. At least 1 means a page moves forward whenever rows remain.
std::int64_t countOf(const RequestContext& ctx, std::int64_t fallback) {
    return std::clamp<std::int64_t>(ctx.integer("count").value_or(fallback), 1, kMaxCount);
}

// A cursor that names the last row shown; nullopt starts from the first row ("", "-1").
std::optional<std::int64_t> cursorOf(const RequestContext& ctx) {
    auto text = ctx.text("startIndex");
    if (!text || text->empty()) return std::nullopt;
    try {
        // stoll throws on text that does not start with a number and on values out of range. Both
        // end in the catch below and give the first page instead of an error.
        std::int64_t value = std::stoll(*text);
        if (value < 0) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

// Compares the start time saved by reserve() with the current one, so moving the sale drops
// earlier reservations. The fallback 0 would match a start of 0, but demandDetail asks only while
// the start lies in the future.
bool reservedByUser(RequestContext& ctx, std::int64_t startMs) {
    if (!ctx.userId || !ctx.store) return false;
    auto user = ctx.store->userById(*ctx.userId);
    return user && stateInt(user->state, "reservedSaleStartMs", 0) == startMs;
}

// Works with or without a signed-in user: without one, the holding counts as none and the minimum
// investment is the default.
Reply demandDetail(RequestContext& ctx) {
    std::int64_t startMs = gSaleStartMs.load();
    bool open = startMs <= ctx.nowMs;
    long demandStatus = open ? 1 : (reservedByUser(ctx, startMs) ? 3 : 2);
    bool holds = ctx.userId && ctx.ledger && ctx.ledger->holdingFen(*ctx.userId, "demand") > 0;

    nlohmann::json chart = nlohmann::json::array();
    // Oldest day first, ending with yesterday, so the chart reads left to right. substr(5) cuts
    // the year and its dash from a yyyy-MM-dd date.
    for (int day = 7; day >= 1; --day)
        chart.push_back(
            {{"date", chinaDate(ctx.nowMs, day).substr(5)}, {"rate", e4Text(rateE4(day))}});
    std::string page = ctx.origin + "/home/page/";
    nlohmann::json infos = nlohmann::json::array();
    const auto user = ctx.userId && ctx.store ? ctx.store->userById(*ctx.userId) : std::nullopt;
    // Kept in a named string because titles stores its c_str() pointer, which has to stay valid
    // until the loop below has copied the text. An empty state gives the default minimum, 10000
    // fen, shown as "100元起投".
    const std::string minText =
        demandMinInvestText(demandMinInvestFen(user ? user->state : nlohmann::json::object())) +
        " 随存随取";
    const char* titles[][3] = {{"产品介绍", minText.c_str(), "product"},
                               {"安全保障", "银行存管 资金安全", "security1"},
                               {"常见问题", "买入、赎回与收益", "faq"},
                               {"服务协议", "产品服务协议", "agreement"}};
    for (const auto& t : titles) {
        infos.push_back({{"informationImageIconUrl", ctx.origin + "/home/img/security1.png"},
                         {"informationTitle", t[0]},
                         {"informationDescription", t[1]},
                         {"informationLinkUrl", page + t[2] + ".html"}});
    }
    return Reply::ok(
        {{"hisAnnualizedRateRate", e4Text(rateE4(1))},
         {"hisAnnualizedRateTitle", "历史年化收益率(%)"},
         {"extremeIncome", e4Text(incomePerTenThousandE4(1))},
         {"extremeIncomeTitle", "万份收益(元)"},
         {"accumulatedTurnover", turnoverYiText(turnoverTotalFen())},
         {"registNumber", "326.5万人"},
         {"complianceStatus", 0},
         {"productAverAmount", "12.86万元"},
         {"productAverAmountDescription", "今日成交额"},
         {"productAverOwner", "5832人"},
         {"productAverOwnerDescription", "今日投资人数"},
         {"productAverAmountJumpType", 1},
         {"productAverOwnerJumpType", 1},
         {"productAverAmountJumpUrl", ""},
         {"productAverOwnerJumpUrl", ""},
         {"demandTopTips", holds ? "" : "新用户首次买入享专属收益"},
         {"userType", holds ? 2 : 1},
         {"iosScale", 1.0},
         {"demandStatus", demandStatus},
         {"startTime", startMs / 1000},
         {"whyChooseMeLinkUrl", page + "security1.html"},
         {"overallGuaranteeUrl", page + "security2.html"},
         {"whyChooseMeDescription", "为什么选择橙木舟"},
         {"openNewInterestType", 0},
         {"extremePolylineTitle", "七日年化收益率(%)"},
         {"showAddRate", 0},
         {"addRateIntroduceUrl", page + "addrate.html"},
         {"extremePolylineData", chart},
         {"displayInformations", infos},
         {"demandDetailImageUrlList", {ctx.origin + "/home/img/banner1.png"}},
         {"operations", {{"showStatus", 0}, {"jumpType", 3}, {"imageUrl", ""}, {"linkUrl", ""}}}});
}

// Order matters here: a sale that has started refuses the reservation before the user or the
// project id is looked at.
Reply reserve(RequestContext& ctx) {
    std::int64_t startMs = gSaleStartMs.load();
    if (startMs <= ctx.nowMs) return Reply::fail(-1, "产品已开售，请直接购买");
    if (!ctx.store || !ctx.userId) return Reply::fail(-1, "请先登录");
    auto project = ctx.text("projectId").value_or("");
    // The id is tested for form alone: exactly 32 digits from 0-9 and A-F, so lower-case letters
    // are refused.
    bool hex = project.size() == 32 && std::all_of(project.begin(), project.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
               });
    if (!hex) return Reply::fail(-1, "产品不存在");
    // Saves the start time itself, not a flag, which is what ties the reservation to this one sale
    // date.
    ctx.store->updateUserState(*ctx.userId, {{"reservedSaleStartMs", startMs}});
    return Reply::ok({{"appointmentTips", "预约成功，开售前我们将短信提醒您"}});
}

// Rows are positions counted from 0 and the cursor is the last position shown, so cursor 19
// continues at 20. A cursor of 64 leaves no rows and gives an empty list.
Reply leaderboard(RequestContext& ctx) {
    long type = static_cast<long>(ctx.integer("dataType").value_or(1));
    auto cursor = cursorOf(ctx);
    std::int64_t count = countOf(ctx, 20);
    nlohmann::json rows = nlohmann::json::array();
    for (int p = cursor ? static_cast<int>(*cursor) + 1 : 0;
         p < kLeaderboardRows && static_cast<std::int64_t>(rows.size()) < count; ++p) {
        // Amounts fall with the position; the second list ranks smaller sums.
        std::int64_t fen = (type == 2 ? 20000000 : 500000000) / (p + 1) + 12345;
        rows.push_back({{"leaderboardId", std::to_string(p)},
                        {"userMobile", fakePhone(p + 100 * static_cast<int>(type))},
                        {"leaderboardAmount", fenText(fen)}});
    }
    nlohmann::json data = {{"listData", rows}};
    if (ctx.userId) {
        data["headImageUrl"] = ctx.origin + "/home/img/award.png";
        // Two plain strings in braces become a JSON array of two lines.
        data["leaderboardDescription"] = {type == 2 ? "本周排名：未上榜" : "今日排名：未上榜",
                                          "买入活期产品即可参与排名"};
    }
    return Reply::ok(std::move(data));
}

// Lists invented investors by falling id. With 20 a page the ids run 55 to 36, then 35 to 16, then
// 15 to 1; cursor 36 skips to 35, and cursor 1 gives an empty list.
Reply investmentList(RequestContext& ctx) {
    auto cursor = cursorOf(ctx);
    std::int64_t count = countOf(ctx, 20);
    nlohmann::json rows = nlohmann::json::array();
    // Ids fall from the newest; a cursor is the last id shown.
    for (int id = kInvestorRows; id >= 1 && static_cast<std::int64_t>(rows.size()) < count; --id) {
        if (cursor && id >= *cursor) continue;
        // Times fall together with the ids, so the list looks newest first: id 55 gives 715
        // minutes, "11:55", and id 1 gives "00:13".
        int minutes = id * 13 % (24 * 60);
        char time[8];
        std::snprintf(time, sizeof time, "%02d:%02d", minutes / 60, minutes % 60);
        rows.push_back({{"id", id},
                        {"userMobile", fakePhone(id)},
                        {"investTime", time},
                        {"amountDescription", static_cast<double>((id * 3791) % 50000 + 100)}});
    }
    return Reply::ok({{"listData", rows}});
}

// Covers the 30 days before today, newest first. A rate of 42350 gives 42350 * 100 / 365 = 11602,
// printed "1.1602". As rateE4 ignores the day, the highest and lowest come out equal.
Reply extremeIncomes(RequestContext& ctx) {
    nlohmann::json rows = nlohmann::json::array();
    std::int64_t maxE4 = 0;
    std::int64_t minE4 = INT64_MAX;
    for (int day = 1; day <= 30; ++day) {
        std::int64_t e4 = incomePerTenThousandE4(day);
        maxE4 = std::max(maxE4, e4);
        minE4 = std::min(minE4, e4);
        rows.push_back({{"date", chinaDate(ctx.nowMs, day)}, {"extremeIncome", e4Text(e4)}});
    }
    return Reply::ok({{"extremeIncomeTitle", "最新万份收益(元)"},
                      {"extremeIncomeValue", e4Text(incomePerTenThousandE4(1))},
                      {"maxExtremeIncomeRate", e4Text(maxE4)},
                      {"minExtremeIncomeRate", e4Text(minE4)},
                      {"listData", rows}});
}

Reply returnRates(RequestContext& ctx) {
    nlohmann::json rows = nlohmann::json::array();
    std::int64_t maxE4 = 0;
    // Starts at the largest value so that the first day's rate replaces it.
    std::int64_t minE4 = INT64_MAX;
    for (int day = 1; day <= 30; ++day) {
        std::int64_t e4 = rateE4(day);
        maxE4 = std::max(maxE4, e4);
        minE4 = std::min(minE4, e4);
        rows.push_back({{"date", chinaDate(ctx.nowMs, day)}, {"hisAnnualizedRate", e4Text(e4)}});
    }
    return Reply::ok({{"hisAnnualizedRateTitle", "近一月平均年化收益率(%)"},
                      {"hisAnnualizedRate", e4Text(rateE4(1))},
                      {"maxHisAnnualizedRate", e4Text(maxE4)},
                      {"minHisAnnualizedRate", e4Text(minE4)},
                      {"listData", rows}});
}

Reply turnover(RequestContext& ctx) {
    auto cursor = cursorOf(ctx);
    std::int64_t count = countOf(ctx, 30);
    nlohmann::json rows = nlohmann::json::array();
    // Id 45 is yesterday and id 1 is 45 days back, by kTurnoverRows - id + 1. The default page of
    // 30 ends at id 16, which is the cursor for the rest.
    for (int id = kTurnoverRows; id >= 1 && static_cast<std::int64_t>(rows.size()) < count; --id) {
        if (cursor && id >= *cursor) continue;
        rows.push_back({{"id", id},
                        {"date", chinaDate(ctx.nowMs, kTurnoverRows - id + 1)},
                        {"amountDescription", fenText(turnoverDayFen(id))}});
    }
    // The total covers all records, whatever page was asked for, so it stays the same while the
    // user scrolls.
    return Reply::ok({{"accumulatedTurnOver", fenText(turnoverTotalFen())}, {"listData", rows}});
}

}  // namespace

std::string demandYieldText() { return e4Text(rateE4(1)); }

// Takes effect from the next load. Reservations saved for a different start stop counting, and
// count again if that start is restored.
void setProductSaleStartMs(std::int64_t startMs) { gSaleStartMs.store(startMs); }
std::int64_t productSaleStartMs() { return gSaleStartMs.load(); }

// The statistics routes and the product page use optional sign-in, so their handlers must cope
// with an empty ctx.userId. Fields left out of an initializer keep the route's defaults, and those
// given must follow the order in which the struct declares them.
void registerProductRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "project/v5/loadDemandDetail",
                .auth = Auth::Optional,
                .connectionType = 101,
                .handler = demandDetail});
    // The one route here that requires sign-in, since it writes to the user's state.
    router.add({.method = "POST",
                .path = "v1/project/reserve",
                .auth = Auth::Required,
                .handler = reserve});
    router.add({.method = "GET",
                .path = "v1/project/leaderboard",
                .auth = Auth::Optional,
                .handler = leaderboard});
    router.add({.method = "GET",
                .path = "v1/project/investmentList",
                .auth = Auth::Optional,
                .handler = investmentList});
    router.add({.method = "GET",
                .path = "v1/project/extremeIncomes",
                .auth = Auth::Optional,
                .handler = extremeIncomes});
    router.add({.method = "GET",
                .path = "v1/project/returnRates",
                .auth = Auth::Optional,
                .handler = returnRates});
    router.add({.method = "GET",
                .path = "v1/project/turnover",
                .auth = Auth::Optional,
                .handler = turnover});
}

}  // namespace qvserver
