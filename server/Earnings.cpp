#include "server/Earnings.h"

#include <stdexcept>

#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Scheduler.h"
#include "server/ServerClock.h"
#include "server/routes/AddRateAssetsRoutes.h"
#include "server/routes/AddRateRoutes.h"
#include "server/routes/HomeRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SalaryPlanRoutes.h"
#include "server/routes/SevenDaysRecordRoutes.h"
#include "server/routes/SevenDaysRoutes.h"

namespace qvserver {
namespace {

using Wide = __int128;
constexpr Wide kYearDenominator = static_cast<Wide>(1000000) * 365;

std::int64_t floorOfYear(Wide numerator) {
    return numerator <= 0 ? 0 : static_cast<std::int64_t>(numerator / kYearDenominator);
}

// What each product held at 00:00 of the day, less what left it during the day: its fen now
// less what moved it since 00:00, so the day costs its own trades, not the whole history.
// Moves between two holdings count on both sides (the balance paying into a plan leaves it).
std::int64_t earningBaseFen(const std::vector<std::pair<std::string, Ledger::HoldingMoves>>& moves,
                            const std::string& product, std::int64_t nowFen) {
    std::int64_t base = nowFen;
    for (const auto& [holding, moved] : moves)
        if (holding == product) base += moved.leftFen - moved.changeFen;
    return base > 0 ? base : 0;
}

// The add-rate investments' earnings of a day ("yyyy-MM-dd"): each one's share of what it was
// sold with, so a term earns exactly what its maturity pays out.
std::int64_t addRateDayFen(Ledger& ledger, const std::string& userId, const std::string& date) {
    TradeFilter filter;
    filter.kinds = {kAddRateTradeKind};
    filter.skipFailed = true;
    // Only investments not ended before the day.
    filter.extraText = {"endDate", date, true};
    std::int64_t sum = 0;
    for (const auto& trade : ledger.tradePage(userId, filter, Ledger::kAll))
        sum += addRateDayInterestFen(trade, date);
    return sum;
}

void accrueDay(RequestContext& ctx) {
    Ledger& ledger = *ctx.ledger;
    const std::string& userId = *ctx.userId;
    // The day that ended at ctx.nowMs; its entries are dated its last millisecond.
    const std::int64_t dayStart = ctx.nowMs - kDayMs;
    const std::string date = chinaDate(dayStart);
    ServerClock::Scope endOfDay(*ctx.clock, ctx.nowMs - 1);
    const auto moves = ledger.holdingMovesSince(userId, dayStart, dayStart + kDayMs);
    // Unreadable: the day stays due rather than earn on a wrong figure.
    if (!moves) throw std::runtime_error("the day's moves cannot be read");
    for (const auto& [product, fen] : ledger.holdings(userId)) {
        const auto rate = holdingYieldPerMillion(product);
        if (!rate) continue;
        // The seven-days plan earns per term, each on its own amount.
        const std::int64_t earned =
            product == kSevenDaysProduct
                ? sevenDaysDayEarningsFen(ledger, userId, dayStart)
                : dailyEarningFen(earningBaseFen(*moves, product, fen), *rate);
        (void)ledger.postEarning({userId, product, date, earned});
    }
    (void)ledger.postEarning(
        {userId, kAddRateTradeKind, date, addRateDayFen(ledger, userId, date)});
}

}  // namespace

std::optional<std::int64_t> holdingYieldPerMillion(const std::string& product) {
    if (product == "demand" || product == kSevenDaysProduct) return kDemandYieldPerMillion;
    if (product == kSalaryPlanProduct) return kSalaryPlanYieldPerMillion;
    return std::nullopt;
}

std::int64_t dailyEarningFen(std::int64_t fen, std::int64_t perMillion) {
    return floorOfYear(static_cast<Wide>(fen) * perMillion);
}

void registerEarnings(Router& router) { router.addDueRunner("earnings", accrueDay); }

}  // namespace qvserver
