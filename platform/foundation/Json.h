#pragma once
// Small helpers over nlohmann::json that never throw.
//
// Guarantees: parse() accepts exactly one JSON text (surrounding white space allowed)
// and returns std::nullopt on anything else; dump() writes compact JSON, replacing
// invalid UTF-8 in strings with U+FFFD instead of failing. Both are thread-safe.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Json {
  public:
    static std::optional<nlohmann::json> parse(std::string_view text);
    static std::string dump(const nlohmann::json& value);
};

}  // namespace platform
