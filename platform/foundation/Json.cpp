#include "platform/foundation/Json.h"

namespace platform {

namespace {

// Measures nesting and counts values (each array or object, and each comma outside a
// string) in one pass without building anything. Malformed text may pass; the parser
// then refuses it.
std::optional<JsonParseError> exceedsLimits(std::string_view text) {
    if (text.size() > Json::kMaxBytes) return JsonParseError::TooLarge;
    std::size_t depth = 0;
    std::size_t values = 1;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > Json::kMaxDepth) return JsonParseError::TooDeep;
                [[fallthrough]];
            case ',':
                if (++values > Json::kMaxValues) return JsonParseError::TooLarge;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<nlohmann::json> Json::parse(std::string_view text, JsonParseError* error) {
    if (auto exceeded = exceedsLimits(text)) {
        if (error) *error = *exceeded;
        return std::nullopt;
    }
    try {
        auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!value.is_discarded()) return value;
    } catch (const std::exception&) {  // out of memory; never a parse error
    }
    if (error) *error = JsonParseError::Malformed;
    return std::nullopt;
}

std::string Json::dump(const nlohmann::json& value) {
    try {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace platform
