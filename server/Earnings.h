#pragma once
// Daily earnings, written by the scheduler (Scheduler.h) as ledger entries: on the day after
// day D, each product the user holds earns for D once, as one entry of kind
// Ledger::kEarningsKind dated the last millisecond of D, added to that product's holding
// (so it counts in total assets and earns from the next day) and as D's income row (so it
// is yesterday's earnings on D + 1 and part of the total).
//
// What earns on day D (the result pages' "开始计算收益" is the day after the money came):
//  - a holding earns on what it held at 00:00 of D less what left it during D: money that
//    comes in on D earns from D + 1, money that leaves on D earns nothing for D;
//  - an add-rate investment earns from its start date up to the day before its end date the
//    earnings it was sold with (its amount at the base rate plus its added rate), a share a
//    day that adds up to them exactly; on its end date it pays out (AddRateAssetsRoutes.h).
// Rates a year, as the pages sell them (millionths): the current product and the
// seven-days plan 4.2350 %, the salary plan 3.50 %, the add-rate plan 4.20 % plus the
// period's rate. Dream plans carry no rate and earn nothing.
//
// Rounding: a holding's earnings of a day are the exact sum of amount × rate / 365 over what
// earns, rounded down to whole fen once; an add-rate day's, the sum of its investments'
// shares; a seven-days day's, the sum of its terms' own (SevenDaysRecordRoutes.h).

#include <cstdint>
#include <optional>
#include <string>

namespace qvserver {

class Router;

inline constexpr std::int64_t kSalaryPlanYieldPerMillion = 35000;
inline constexpr std::int64_t kAddRateBaseYieldPerMillion = 42000;

// The annual rate of a holding product in millionths; nullopt for one that earns nothing
// (or, as the add-rate plan, earns per investment).
std::optional<std::int64_t> holdingYieldPerMillion(const std::string& product);

// floor(fen × perMillion / (1,000,000 × 365)), in 128 bits so no amount overflows.
std::int64_t dailyEarningFen(std::int64_t fen, std::int64_t perMillion);

// Adds the earnings runner to the router's due work; it runs before the standing orders.
void registerEarnings(Router& router);

}  // namespace qvserver
