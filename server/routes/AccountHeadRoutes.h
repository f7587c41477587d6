#pragma once
// The user's head image: "uploadHeadImageByStream" keeps each upload (the last one per user
// is the user's picture) and the server hands it back at "/account/head/<random key>.jpg",
// to its owner's session only, which the account reply names as "headImageUrl".

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "server/Router.h"

namespace qvserver {

class Store;

inline constexpr std::string_view kAccountHeadImagePrefix = "/account/head/";

// The address of the user's uploaded picture, or the one the user state names ("" for none).
std::string accountHeadImageUrl(const RequestContext& ctx, const nlohmann::json& userState);

// The picture at a path below kAccountHeadImagePrefix (its random key), for its owner's
// Authorization header only; none for another path, key or caller.
std::optional<Content> accountHeadImageContent(Store& store, std::string_view path,
                                               const std::string& authorization);

}  // namespace qvserver
