/*
 * Builds the paging query and reads single values out of reply entries, giving an empty string for
 * a value that is missing or of the wrong kind.
 */
#include "QVHome/Model/QVHomePageRequest.h"

QVHomePageRequest::QVHomePageRequest(std::int64_t startIndex, std::int64_t count)
    : startIndex_(startIndex), count_(count) {}

std::optional<nlohmann::json> QVHomePageRequest::requestParameters() const {
    return nlohmann::json{{"startIndex", startIndex_}, {"count", count_}};
}

std::string QVHomeReplyText(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string QVHomeReplyCursor(const nlohmann::json& object) {
    // No is_object() check is needed here: find() on a value that is not an object returns end().
    auto it = object.find("startIndex");
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    return {};
}
