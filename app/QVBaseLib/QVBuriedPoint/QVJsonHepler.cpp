/*
 * Turns JSON values into text and back for the batches. Both writers go through
 * getJsonDataWithObject() and both readers through getObjectWithJsonData(), so the checks and the
 * logging sit in those two.
 */
#include "QVBaseLib/QVBuriedPoint/QVJsonHepler.h"

#include <cstdio>

#include "platform/foundation/Json.h"

namespace {
void logError(const char* description) { std::fprintf(stderr, "%s\n", description); }
}  // namespace

std::optional<std::string> QVJsonHepler::getJsonDataWithObject(const nlohmann::json& object) {
    if (!object.is_object() && !object.is_array()) {
        logError("QVJsonHepler: not a valid JSON object");
        return std::nullopt;
    }
    try {
        // Indents by two spaces and leaves non-ASCII characters unescaped. The replace handler
        // keeps a bad byte sequence from throwing.
        return object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& e) {
        logError(e.what());
        return std::nullopt;
    }
}

std::optional<std::string> QVJsonHepler::getJsonStringWithObject(const nlohmann::json& object) {
    return getJsonDataWithObject(object);
}

std::optional<nlohmann::json> QVJsonHepler::getObjectWithJsonData(
    const std::optional<std::string>& data) {
    // Absent or empty input is an ordinary case and is not logged, unlike text that fails to
    // parse.
    if (!data || data->empty()) return std::nullopt;
    auto value = platform::Json::parse(*data);
    if (!value) logError("QVJsonHepler: the data is not JSON");
    return value;
}

std::optional<nlohmann::json> QVJsonHepler::getObjectWithJsonString(std::string_view text) {
    return getObjectWithJsonData(std::string(text));
}
