/*
 * Maps the image key in the user state to an address on this server, and resolves such an address
 * back to the stored upload through ownUploadContent.
 */
#include "server/routes/AccountHeadRoutes.h"

#include <nlohmann/json.hpp>

#include "server/Store.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

std::string accountHeadImageUrl(const RequestContext& ctx, const nlohmann::json& userState) {
    const std::string key = stateText(userState, "headImageKey");
    // A stored key wins over a stored address: key "ab" gives origin + "/account/head/ab.jpg".
    if (!key.empty()) return ctx.origin + std::string(kAccountHeadImagePrefix) + key + ".jpg";
    return stateText(userState, "headImageUrl");
}

std::optional<Content> accountHeadImageContent(Store& store, std::string_view path,
                                               const std::string& authorization) {
    return ownUploadContent(store, path, kAccountHeadImagePrefix, "uploadHeadImageByStream",
                            authorization);
}

}  // namespace qvserver
