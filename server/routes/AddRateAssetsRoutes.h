#pragma once
// The add-rate holdings and each investment's detail (older protocol):
//  - "v3/loadAddRateAssets" (type 169): one page of the user's investments, "dataType" 1
//    those still running (end date after today), 2 the matured ones; "startIndex" is the
//    last shown record's cursor ("" for the first page), "count" the page size;
//  - "v4/loadAddRateInvestmentDetail" (type 170): one investment of the user's, by
//    "addRateId".
// An investment is a ledger trade of kind "addRate" whose extra holds periodId,
// periodMonths, rate (percent text), startDate, endDate ("yyyy-MM-dd") and couponId. The
// admin account call seeds them from the member "addRateInvestments": a list of
// {"amount": "1000.00", "periodMonths": 3, "rate": "7.5", "startDate", "endDate"}.
//
// Maturity: on its end date (the scheduler's run of that day, after the day before has
// earned) an investment pays its principal and the earnings it was sold with back onto the
// balance, as one entry of kind kAddRateMaturityKind moving them from "addRate" to "demand"
// (extra: "investment" the order number, "principalFen", "interestFen"). The sold earnings
// (addRateTermInterestFen) accrue day by day over the term (addRateDayInterestFen), so the
// holding holds exactly what the payout takes out. The matured tab and the detail's "到期金额"
// read that entry.

#include <cstdint>
#include <string>

namespace qvserver {

class Router;
struct TradeRecord;

inline constexpr char kAddRateMaturityKind[] = "addRateMaturity";

// The earnings an investment was sold with over its whole term, rounded down to the fen:
// its amount at the product's yield plus its add rate, for its months (amount x rate x
// months / 12), or, for one without months, for the days from its start to its end date;
// with an experience-gold coupon, also the trial money's earnings at the same rate for the
// coupon's days (extra "experienceGoldFen", "experienceGoldDays"), so the term pays them as
// its detail promises ("含体验金收益").
std::int64_t addRateTermInterestFen(const TradeRecord& trade);
// The part of them earned on date ("yyyy-MM-dd"): 0 outside start <= date < end; the days'
// parts add up to the term's earnings exactly.
std::int64_t addRateDayInterestFen(const TradeRecord& trade, const std::string& date);

void registerAddRateAssetsRoutes(Router& router);

// The elapsed share of the term from start to end on the day today (all "yyyy-MM-dd"),
// from 0 to 1; 1 for a term of no days, 0 for dates that do not read.
double addRateTermProgress(const std::string& startDate, const std::string& endDate,
                           const std::string& today);
// The days from 1970-01-01 of a "yyyy-MM-dd" text; false when it does not read.
bool addRateDayNumber(const std::string& date, std::int64_t* days);

}  // namespace qvserver
