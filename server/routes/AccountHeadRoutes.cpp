#include "server/routes/AccountHeadRoutes.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "server/Store.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

std::string accountHeadImageUrl(const RequestContext& ctx, const nlohmann::json& userState) {
    const std::int64_t upload = stateInt(userState, "headImageUploadId", 0);
    if (upload > 0)
        return ctx.origin + std::string(kAccountHeadImagePrefix) + std::to_string(upload) + ".jpg";
    return stateText(userState, "headImageUrl");
}

std::optional<Content> accountHeadImageContent(Store& store, std::string_view path) {
    if (!path.starts_with(kAccountHeadImagePrefix) || !path.ends_with(".jpg")) return std::nullopt;
    std::string_view digits = path.substr(kAccountHeadImagePrefix.size());
    digits.remove_suffix(4);
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error != std::errc() || end != digits.data() + digits.size() || id <= 0)
        return std::nullopt;
    auto upload = store.uploadById(id);
    // Only pictures sent as head images are handed back.
    if (!upload || upload->path != "uploadHeadImageByStream") return std::nullopt;
    return Content{upload->fileContentType.empty() ? "image/jpeg" : upload->fileContentType,
                   upload->fileBytes};
}

}  // namespace qvserver
