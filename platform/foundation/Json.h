#pragma once
// Small helpers over nlohmann::json that never throw.
//
// Guarantees: parse() accepts exactly one JSON text (surrounding white space allowed)
// and returns std::nullopt on anything else; dump() writes compact JSON, replacing
// invalid UTF-8 in strings with U+FFFD instead of failing. Both are thread-safe.
//
// parse() is the one way outside text (replies, requests, stored files) becomes a value,
// so it bounds what that value may cost: a text longer than kMaxBytes, nesting deeper
// than kMaxDepth or holding more than about kMaxValues values is refused before anything
// is built. Copying, comparing and writing a value recurse once per level; the depth
// bound keeps every such walk far from the end of any thread's stack, and the size
// bounds keep one hostile text from taking hundreds of megabytes.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class JsonParseError {
    Malformed,  // not one JSON text
    TooLarge,   // more bytes or values than a value may hold
    TooDeep,    // arrays and objects nested deeper than kMaxDepth
};

class Json {
  public:
    static constexpr std::size_t kMaxBytes = 16u * 1024u * 1024u;
    static constexpr std::size_t kMaxDepth = 128;
    static constexpr std::size_t kMaxValues = 500'000;

    // The value, or nullopt with the reason in *error (when given).
    static std::optional<nlohmann::json> parse(std::string_view text,
                                               JsonParseError* error = nullptr);
    static std::string dump(const nlohmann::json& value);
};

}  // namespace platform
