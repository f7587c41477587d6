/*
 * Lists a user's add-rate investments, details one, works out what they earn and pays them out
 * when their term ends. The terms sit in each ledger record's extra data, read through helpers
 * that supply fallbacks. The detail, the payout run and the day shares all take their interest
 * from addRateTermInterestFen, so their figures agree. A payout is a second record that names its
 * investment by order number, which marks it as paid and lets the detail show the amount moved.
 * The payout run must follow the day's earnings, since it pays no more than the plan's holding can
 * cover.
 */
#include "server/routes/AddRateAssetsRoutes.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "server/Ledger.h"
#include "server/Router.h"
#include "server/routes/AddRateRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

// Declared ahead of the unnamed namespace because the detail handler in there calls it, while the
// definition follows further down with external linkage.
std::int64_t addRateExperienceGoldFen(const TradeRecord& trade, std::int64_t basisPoints);

namespace {

constexpr const char kHoldingsAddRateKind[] = "addRate";
constexpr std::size_t kHoldingsAddRateMaxPage = 50;
constexpr long kHoldingsUnknownInvestment = -1;

// Gives "" for a missing key and for values that are neither text nor number, so callers test
// emptiness alone to pick their fallback. Numbers come back as text: 7.5 reads as "7.5".
std::string addRateExtraText(const TradeRecord& trade, const char* key) {
    auto it = trade.extra.find(key);
    if (it == trade.extra.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_number()) return it->dump();
    return {};
}

// Accepts an integer or text that starts with one; a missing key, a fraction, or text that does
// not parse or overflows gives 0, which callers treat as "not set".
std::int64_t addRateExtraInt(const TradeRecord& trade, const char* key) {
    auto it = trade.extra.find(key);
    if (it == trade.extra.end()) return 0;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_string()) {
        try {
            return std::stoll(it->get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

std::string addRateStartDate(const TradeRecord& trade) {
    // A record without a start date counts from the China date on which it was created.
    auto start = addRateExtraText(trade, "startDate");
    return start.empty() ? chinaDate(trade.createdMs) : start;
}

// The day the user bought it (interest starts the next day); a seeded one without it joined
// on its start date.
std::string addRateJoinDate(const TradeRecord& trade) {
    auto join = addRateExtraText(trade, "joinDate");
    return join.empty() ? addRateStartDate(trade) : join;
}

// Running while the end date lies after today; an investment without one is running.
bool addRateIsRunning(const TradeRecord& trade, const std::string& today) {
    // Dates written "yyyy-MM-dd" sort as text in calendar order. An end date equal to today is not
    // after it, so the investment has already matured that day.
    const auto end = addRateExtraText(trade, "endDate");
    return end.empty() || end > today;
}

// The rate text in hundredths of a percent ("7.5" -> 750); nullopt for anything else.
std::optional<std::int64_t> addRateBasisPoints(const std::string& rate) {
    // The money parser fits because a percentage with two decimals scales by 100 just as yuan do
    // to fen.
    auto fen = fenFromText(rate);
    if (!fen || *fen < 0) return std::nullopt;
    return *fen;
}

// The expected interest in fen, rounded down: amount x rate x months / 12.
std::int64_t addRateInterestFen(std::int64_t amountFen, std::int64_t basisPoints,
                                std::int64_t months) {
    if (amountFen <= 0 || basisPoints <= 0 || months <= 0) return 0;
    // The product is widened to 128 bits before multiplying, so large amounts cannot overflow on
    // the way. 1,000,000 fen at 750 for 3 months gives 1,000,000 x 750 x 3 / 120,000 = 18,750 fen.
    return static_cast<std::int64_t>(static_cast<__int128>(amountFen) * basisPoints * months /
                                     (12 * 10000));
}

// The investment's whole rate in hundredths of a percent: the product's yield plus its own.
std::int64_t addRateSoldBasisPoints(const TradeRecord& trade) {
    // A rate that is missing or does not read adds 0, leaving the product's yield alone.
    return addRateBasisPoints(kAddRateBaseYield).value_or(0) +
           addRateBasisPoints(addRateExtraText(trade, "rate")).value_or(0);
}

// The term as day numbers; false when a date does not read or the term has no days.
bool addRateTermDays(const TradeRecord& trade, std::int64_t* start, std::int64_t* end) {
    // The start may already be written when the end fails to read, so callers use the two numbers
    // only after a true result.
    return addRateDayNumber(addRateStartDate(trade), start) &&
           addRateDayNumber(addRateExtraText(trade, "endDate"), end) && *end > *start;
}

// The payout entry of one investment, once it matured.
std::optional<TradeRecord> addRatePayoutOf(Ledger& ledger, const TradeRecord& trade) {
    // Payouts carry the investment's order number in their extra data, so the search goes through
    // the user's payouts that did not fail and compares that field.
    TradeFilter payouts;
    payouts.kinds = {kAddRateMaturityKind};
    payouts.skipFailed = true;
    for (auto& payout : ledger.tradePage(trade.userId, payouts, Ledger::kAll))
        if (addRateExtraText(payout, "investment") == trade.orderNo) return payout;
    return std::nullopt;
}

std::string addRateName(const TradeRecord& trade) {
    const auto months = addRateExtraInt(trade, "periodMonths");
    return months > 0 ? "加息计划" + std::to_string(months) + "个月" : std::string("加息计划");
}

nlohmann::json addRateListRow(const TradeRecord& trade, bool running) {
    // The caller decides the state, so a row always agrees with the tab it is listed under. The
    // record id goes out as "startIndex" and comes back as the cursor of the next page.
    const auto end = addRateExtraText(trade, "endDate");
    return {{"assetsId", trade.orderNo},
            {"assetsDate", running ? "加入日期 " + addRateJoinDate(trade)
                                   : "到期日期 " + (end.empty() ? addRateStartDate(trade) : end)},
            {"assetsMoney", fenText(trade.amountFen) + "元"},
            {"assetsType", running ? "持有中" : "已到期"},
            {"assetsName", addRateName(trade)},
            {"startIndex", std::to_string(trade.id)},
            {"status", running ? 1 : 2}};
}

Reply loadAddRateAssets(RequestContext& ctx) {
    if (!ctx.ledger || !ctx.userId) return Reply::fail(-1, "请先登录");
    // 1 asks for the running investments and 2 for the matured ones; without a value the running
    // ones are listed.
    const auto dataType = ctx.integer("dataType").value_or(1);
    if (dataType != 1 && dataType != 2) return Reply::fail(-1, "参数错误");
    // A count outside the range is pulled to its nearest end rather than refused: 0 becomes 1 and
    // 500 becomes 50.
    std::size_t count = static_cast<std::size_t>(
        std::clamp<std::int64_t>(ctx.integer("count").value_or(20), 1, kHoldingsAddRateMaxPage));
    // The cursor is the last shown record's id; none (or "") starts from the newest.
    std::int64_t cursor = -1;
    if (auto start = ctx.text("startIndex"); start && !start->empty()) {
        try {
            cursor = std::stoll(*start);
        } catch (...) {
            return Reply::fail(-1, "参数错误");
        }
    }
    // The page is picked in the query, tab and cursor included: it costs its own size,
    // however long the history.
    TradeFilter filter;
    filter.kinds = {kHoldingsAddRateKind};
    filter.skipFailed = true;
    // A beforeId of 0 sets no bound, which is how a missing cursor starts from the newest. A
    // cursor of 0 sent by the app would look the same here, hence its own empty answer below.
    filter.beforeId = cursor > 0 ? cursor : 0;
    // The last member picks the side of today: true keeps end dates after it, false those that
    // have come.
    filter.extraText = {"endDate", chinaDate(ctx.nowMs), dataType == 1};
    nlohmann::json rows = nlohmann::json::array();
    if (cursor == 0) return Reply::ok({{"addRateAssetsList", rows}});  // nothing is older
    for (const auto& trade : ctx.ledger->tradePage(*ctx.userId, filter, count))
        rows.push_back(addRateListRow(trade, dataType == 1));
    return Reply::ok({{"addRateAssetsList", rows}});
}

Reply loadAddRateInvestmentDetail(RequestContext& ctx) {
    if (!ctx.ledger || !ctx.userId) return Reply::fail(-1, "请先登录");
    const auto id = ctx.text("addRateId").value_or("");
    // An empty id skips the ledger and ends in the same "unknown investment" reply.
    auto trade = id.empty() ? std::nullopt : ctx.ledger->trade(id);
    // Another user's order reads as unknown: ids are not secrets.
    if (!trade || trade->userId != *ctx.userId || trade->kind != kHoldingsAddRateKind)
        return Reply::fail(kHoldingsUnknownInvestment, "投资记录不存在");
    const std::string today = chinaDate(ctx.nowMs);
    const bool running = addRateIsRunning(*trade, today);
    const auto start = addRateStartDate(*trade);
    auto end = addRateExtraText(*trade, "endDate");
    if (end.empty()) end = start;
    const auto months = addRateExtraInt(*trade, "periodMonths");
    // Sold as the product's yield plus the period's add rate, and earning both.
    const auto rate = addRateExtraText(*trade, "rate");
    // Read as a number only to decide whether the "+" part is shown; the text itself is printed as
    // stored, so "7.5" appears as "+7.5%".
    const auto extra = addRateBasisPoints(rate).value_or(0);
    const auto interest = addRateTermInterestFen(*trade);
    // A matured one shows what its payout moved onto the balance.
    const auto payout = running ? std::nullopt : addRatePayoutOf(*ctx.ledger, *trade);
    // Without a payout record, as on the end date before the run, the figure falls back to the
    // principal plus the calculated interest.
    const std::int64_t maturityFen = payout ? payout->amountFen : trade->amountFen + interest;
    const std::string rateText =
        std::string(kAddRateBaseYield) + "%" + (extra > 0 ? "+" + rate + "%" : std::string());

    nlohmann::json detail = nlohmann::json::array();
    detail.push_back({{"title", "预期年化收益率"}, {"description", rateText}, {"type", 2}});
    detail.push_back(
        {{"title", "加入金额"},
         {"description", fenText(trade->amountFen) + "元"},
         // Only trial money that earned into the term is told: a coupon of nothing pays nothing.
         {"tip", addRateExperienceGoldFen(*trade, addRateSoldBasisPoints(*trade)) > 0
                     ? "含体验金收益"
                     : ""},
         {"type", 3}});
    detail.push_back(
        {{"title", "持有期限"}, {"description", std::to_string(months) + "个月"}, {"type", 1}});
    // A running investment shows what it is expected to earn, a matured one the whole sum with its
    // principal.
    if (running) {
        detail.push_back({{"title", "预期收益"},
                          {"description", fenText(interest) + "元"},
                          {"type", 3},
                          {"tip", ""}});
    } else {
        detail.push_back(
            {{"title", "到期金额"},
             {"description", fenText(maturityFen) + "元"},
             {"type", 4},
             {"serviceAmountTip", {"到期本金和收益将自动转入余额。", "转出不收取服务费。"}}});
    }
    // A card id of 0 means the purchase was paid from the balance.
    detail.push_back({{"title", "支付方式"},
                      {"description", trade->cardId != 0 ? "银行卡" : "余额"},
                      {"type", 5},
                      {"bankIconUrl", ""}});

    return Reply::ok({{"amount", fenText(trade->amountFen) + "元"},
                      {"description", running ? "持有中" : "已到期"},
                      {"addRateStatus", running ? 1 : 2},
                      {"investProtocolUrl", ctx.origin + "/addrate/protocol.html"},
                      {"isShowInvest", 1},
                      {"detail", detail},
                      {"progressInfo",
                       {{"currentDate", "今天 " + today},
                        {"startDate", start},
                        {"endDate", end},
                        {"progress", addRateTermProgress(start, end, today)}}}});
}

bool seedAddRateInvestments(RequestContext& ctx, const nlohmann::json& members,
                            std::string* error) {
    // An account that does not list any add-rate investments is valid and stays as it is.
    auto it = members.find("addRateInvestments");
    if (it == members.end()) return true;
    // Callers may pass a null error pointer when they need only the result.
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!it->is_array()) return fail("addRateInvestments must be a list");
    if (!ctx.ledger || !ctx.userId) return fail("no user");
    // Entries are checked and posted one at a time, so those ahead of a refused entry are already
    // in the ledger when it stops.
    for (const auto& entry : *it) {
        if (!entry.is_object()) return fail("an add-rate investment must be an object");
        auto amount = fenFromText(entry.value("amount", std::string()));
        if (!amount || *amount <= 0) return fail("an add-rate investment needs a positive amount");
        TradeRecord trade;
        trade.userId = *ctx.userId;
        trade.kind = kHoldingsAddRateKind;
        trade.product = kAddRateProduct;
        trade.amountFen = *amount;
        // The plan's holding grows by the principal, which the maturity run later draws on.
        trade.holdingDeltaFen = *amount;
        // An empty joinDate makes the row show the start date, and an empty endDate makes
        // addRateIsRunning count the investment as running.
        trade.extra = {{"periodId", entry.value("periodId", std::string("P3"))},
                       {"periodMonths", entry.value("periodMonths", 3)},
                       {"rate", entry.value("rate", std::string("7.5"))},
                       {"joinDate", entry.value("joinDate", std::string())},
                       {"startDate", entry.value("startDate", chinaDate(ctx.nowMs))},
                       {"endDate", entry.value("endDate", std::string())},
                       {"couponId", entry.value("couponId", std::string())}};
        if (ctx.ledger->post(trade) != Ledger::PostResult::Posted)
            return fail("the add-rate investment was refused");
    }
    return true;
}

// The scheduler's run of a day: every investment whose end date has come and that has not
// paid out yet pays its principal and its sold earnings onto the balance, oldest first. The
// holding keeps the principal of the investments still running; what an odd seeded state
// lacks is never taken from them.
void payAddRateMaturities(RequestContext& ctx) {
    // Both pointers are used unchecked, so this must run with a ledger and a user in the context.
    Ledger& ledger = *ctx.ledger;
    const std::string& userId = *ctx.userId;
    TradeFilter due;
    due.kinds = {kHoldingsAddRateKind};
    due.skipFailed = true;
    due.extraText = {"endDate", chinaDate(ctx.nowMs), false};
    auto matured = ledger.tradePage(userId, due, Ledger::kAll);
    if (matured.empty()) return;
    // Orders already named by a payout are collected first, so a repeated run does not pay them
    // again.
    std::set<std::string> paid;
    TradeFilter payouts;
    payouts.kinds = {kAddRateMaturityKind};
    for (const auto& payout : ledger.tradePage(userId, payouts, Ledger::kAll))
        paid.insert(addRateExtraText(payout, "investment"));
    // The copy keeps the kind and today's date and flips only the side, giving the principal of
    // the investments still running.
    TradeFilter running = due;
    running.extraText.after = true;
    std::int64_t reservedFen = ledger.totals(userId, running).amountFen;
    std::vector<const TradeRecord*> unpaid;
    // The page comes newest first, so walking it backwards pays the oldest first. The pointers
    // stay valid because the list is not changed afterwards.
    for (auto it = matured.rbegin(); it != matured.rend(); ++it) {
        if (paid.count(it->orderNo)) continue;
        unpaid.push_back(&*it);
        reservedFen += it->amountFen;
    }
    for (const TradeRecord* investment : unpaid) {
        // The investment's own principal leaves the reserve, so "held" is what remains after
        // everyone else's. With 50,000 running, 30,000 and 20,000 due and a holding of 100,200,
        // the reserve drops from 100,000 to 70,000 and the first may draw up to 30,200.
        reservedFen -= investment->amountFen;
        const std::int64_t held = ledger.holdingFen(userId, kAddRateProduct) - reservedFen;
        const std::int64_t payFen =
            std::min(investment->amountFen + addRateTermInterestFen(*investment), held);
        // With nothing left to draw, no payout is recorded, so the investment stays unpaid and a
        // later run considers it again.
        if (payFen <= 0) continue;
        TradeRecord payout;
        payout.userId = userId;
        payout.kind = kAddRateMaturityKind;
        // One record describes both sides of the move: the balance gains the amount and the
        // counter product names the plan it comes from.
        payout.product = "demand";
        payout.counterProduct = kAddRateProduct;
        payout.amountFen = payFen;
        payout.holdingDeltaFen = payFen;
        // The split follows what was really paid, principal first: 30,200 on a principal of 30,000
        // gives 30,000 and 200, while 29,000 gives 29,000 and 0.
        payout.extra = {{"investment", investment->orderNo},
                        {"periodMonths", addRateExtraInt(*investment, "periodMonths")},
                        {"principalFen", std::min(investment->amountFen, payFen)},
                        {"interestFen", std::max<std::int64_t>(0, payFen - investment->amountFen)}};
        (void)ledger.post(payout);
    }
}

}  // namespace

// The trial money's earnings: its amount at the investment's sold rate for its days.
std::int64_t addRateExperienceGoldFen(const TradeRecord& trade, std::int64_t basisPoints) {
    const std::int64_t gold = addRateExtraInt(trade, "experienceGoldFen");
    const std::int64_t days = addRateExtraInt(trade, "experienceGoldDays");
    if (gold <= 0 || days <= 0 || basisPoints <= 0) return 0;
    // Counts a year as 365 days and rounds down: 1,000,000 fen at 1,000 for 7 days gives 1,917
    // fen.
    return static_cast<std::int64_t>(static_cast<__int128>(gold) * basisPoints * days /
                                     (10000 * 365));
}

std::int64_t addRateTermInterestFen(const TradeRecord& trade) {
    const std::int64_t basisPoints = addRateSoldBasisPoints(trade);
    // Trial money is rounded down on its own and added afterwards, so it counts even when the
    // principal's interest comes to 0.
    const std::int64_t gold = addRateExperienceGoldFen(trade, basisPoints);
    const auto months = addRateExtraInt(trade, "periodMonths");
    // A stored number of months takes precedence over the dates, so terms of equal months earn the
    // same whatever their length in days.
    if (months > 0) return addRateInterestFen(trade.amountFen, basisPoints, months) + gold;
    std::int64_t start = 0, end = 0;
    if (trade.amountFen <= 0 || basisPoints <= 0 || !addRateTermDays(trade, &start, &end))
        return gold;
    // Without months the actual days count: 1,000,000 fen at 750 for 90 days gives 18,493 fen,
    // against 18,750 for 3 months.
    return static_cast<std::int64_t>(static_cast<__int128>(trade.amountFen) * basisPoints *
                                     (end - start) / (10000 * 365)) +
           gold;
}

std::int64_t addRateDayInterestFen(const TradeRecord& trade, const std::string& date) {
    std::int64_t start = 0, end = 0, day = 0;
    // The start date earns and the end date does not, so a term has exactly end - start earning
    // days.
    if (!addRateTermDays(trade, &start, &end) || !addRateDayNumber(date, &day) || day < start ||
        day >= end)
        return 0;
    // Each day takes its share of the rounded whole, so the shares add up to it.
    const __int128 total = addRateTermInterestFen(trade);
    const std::int64_t days = end - start, k = day - start + 1;
    // Subtracting the rounded running totals spreads the remainder: a total of 100 over 3 days
    // gives 33, 33 and 34. Rounding each day separately would lose 1.
    return static_cast<std::int64_t>(total * k / days - total * (k - 1) / days);
}

bool addRateDayNumber(const std::string& date, std::int64_t* days) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The extra %c catches characters left over after the day: "2024-1-011" has ten characters but
    // yields four fields and is refused. A failed read leaves the output untouched.
    if (date.size() != 10 || std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    // Days from the civil date (proleptic Gregorian).
    y -= m <= 2;
    // January and February were moved to the year before, so a leap day falls at the end of its
    // year. Eras are blocks of 400 years; the -399 makes the division round down for negative
    // years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Counts days from 1 March, starting at 0: 1 April gives (153 x 1 + 2) / 5 = 31.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // Adds a leap day every fourth year except each hundredth within the era. The final offset
    // makes 1970-01-01 day 0.
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    *days = era * 146097 + doe - 719468;
    return true;
}

double addRateTermProgress(const std::string& startDate, const std::string& endDate,
                           const std::string& today) {
    std::int64_t start = 0, end = 0, now = 0;
    // A date that does not read shows no progress instead of failing the whole reply.
    if (!addRateDayNumber(startDate, &start) || !addRateDayNumber(endDate, &end) ||
        !addRateDayNumber(today, &now))
        return 0;
    // Must come before the division, as a term of no days would divide by zero; it counts as
    // complete.
    if (end <= start) return 1;
    // Day 3 of a 10-day term gives 0.3; days before the start or after the end stay at 0 and 1.
    return std::clamp(double(now - start) / double(end - start), 0.0, 1.0);
}

void registerAddRateAssetsRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "v3/loadAddRateAssets",
                .auth = Auth::Required,
                .connectionType = 169,
                .handler = loadAddRateAssets});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "v4/loadAddRateInvestmentDetail",
                .auth = Auth::Required,
                .connectionType = 170,
                .handler = loadAddRateInvestmentDetail});
    router.addContent("/addrate/protocol.html",
                      {"text/html; charset=utf-8",
                       "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>投资协议</title>"
                       "</head><body><h1>加息计划投资协议</h1><p>本协议由出借人与平台共同签署。"
                       "</p></body></html>"});
    // Seeded investments become ordinary ledger records, so the list, the detail and the payout
    // run treat them like purchases.
    router.addAccountSeeder(seedAddRateInvestments);
    // After the day's earnings (registered before the routes), so a term's last day has
    // earned when it pays out.
    router.addDueRunner("addRateMaturities", payAddRateMaturities);
}

}  // namespace qvserver
