#pragma once
// The home tab's endpoints, figured from the user's ledger so a purchase or withdrawal shows
// on the next visit:
// - "v3/home/info" (older protocol, type 113): the logged-in shape for a signed-in user (notice,
//   activity button, operation row, earnings, the current product, plan layer, restricted
//   purchase, new-user guide) and the visitor shape otherwise (banners, security entries,
//   award pictures);
// - "profile/v4/loadTotalAssetsDetail" (161): the total-assets breakdown; besides the
//   current-product, add-rate and dream rows, "otherAssetsList" has a row ("title",
//   "assets", "pageName" of the holdings page, or "") for every other position held, so the
//   rows sum to "totalAssets";
// - "profile/v2/loadWaitMatchAssets" (181): money bought in the last day, waiting to be
//   matched, paged by transaction id;
// - "v1/account/incomes" (new protocol, GET): the earnings head and daily entries, paged.
// The pictures the replies name are served by the server itself under "/home/img/".
//
// Yesterday's income of the current product is accrued at the first home request of a day
// (the holding at the product's yield, rounded down to the fen).
//
// setHomeOverrides merges members into every reply of a shape (tests and the simulator use
// it to offer a restricted-purchase bar, a plan layer or a new-user guide); thread-safe.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace qvserver {

class Router;
class Ledger;

// The current product's yield: 4.235 % a year, as numerator / denominator.
inline constexpr std::int64_t kDemandYieldPerMillion = 42350;
inline constexpr const char* kDemandSevenDayYield = "4.2350";
// The same yield as the home feed's rows draw it: two decimals and the per-cent sign.
inline constexpr const char* kHomeSevenDayYieldText = "4.24%";

// Members merged into "data" of the logged-in / visitor home reply (null removes one).
void setHomeOverrides(const nlohmann::json& loggedIn, const nlohmann::json& visitor);

void registerHomeRoutes(Router& router);

}  // namespace qvserver
