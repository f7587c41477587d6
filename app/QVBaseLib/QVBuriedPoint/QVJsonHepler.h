#pragma once
// The JSON writer and reader of the collector batches: pretty-printed UTF-8 JSON bytes.
// Invalid UTF-8 inside strings is written as U+FFFD rather than failing the batch.
//
// Pure class operations; any thread. A failure is logged with its description (never the
// data) and answered with nothing.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class QVJsonHepler {
  public:
    // The value's pretty-printed JSON bytes; nothing for a value that is not an object or
    // an array (the writer's top-level rule) or when writing fails.
    static std::optional<std::string> getJsonDataWithObject(const nlohmann::json& object);
    // The same bytes read as UTF-8 text.
    static std::optional<std::string> getJsonStringWithObject(const nlohmann::json& object);
    // The value read from JSON bytes; nothing when no bytes are given or reading fails.
    static std::optional<nlohmann::json> getObjectWithJsonData(
        const std::optional<std::string>& data);
    static std::optional<nlohmann::json> getObjectWithJsonString(std::string_view text);
};
