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

#include <cstdint>
#include <string>

namespace qvserver {

class Router;

void registerAddRateAssetsRoutes(Router& router);

// The elapsed share of the term from start to end on the day today (all "yyyy-MM-dd"),
// from 0 to 1; 1 for a term of no days, 0 for dates that do not read.
double addRateTermProgress(const std::string& startDate, const std::string& endDate,
                           const std::string& today);
// The days from 1970-01-01 of a "yyyy-MM-dd" text; false when it does not read.
bool addRateDayNumber(const std::string& date, std::int64_t* days);

}  // namespace qvserver
