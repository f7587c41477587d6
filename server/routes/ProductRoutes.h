#pragma once
// The current product's endpoints:
// - "project/v5/loadDemandDetail" (older protocol, type 101): the product page, with its
//   sale status on the server clock (1 on sale, 2 not open yet, 3 not open and reserved by
//   this user), the rate chart's last 7 days, the figures and information entries;
// - "v1/project/reserve": a signed-in user reserves the coming sale;
// - "v1/project/leaderboard" (two lists, dataType 1 and 2), "v1/project/investmentList"
//   (today's investors), "v1/project/extremeIncomes", "v1/project/returnRates",
//   "v1/project/turnover": the statistics pages, from generated history deep enough for
//   several pages. Phone numbers are always masked.
//
// setProductSaleStartMs moves the sale's start (server time; 0 or a past time = on sale) so
// tests and the simulator can watch a sale open; thread-safe.

#include <cstdint>
#include <string>

namespace qvserver {

class Router;

// The yearly rate the balance earns as the pages sell it ("4.2350", per cent): the yield
// the ledger pays the current product, so every page that names the balance's rate agrees.
std::string demandYieldText();

void setProductSaleStartMs(std::int64_t startMs);
std::int64_t productSaleStartMs();

void registerProductRoutes(Router& router);

}  // namespace qvserver
