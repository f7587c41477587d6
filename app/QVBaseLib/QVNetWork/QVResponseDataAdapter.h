#pragma once
// The older protocol's step from reply bytes to the reply dictionary: gzip bytes are
// inflated first, then read as JSON. Pure: any thread.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"

inline constexpr const char KQVResponseDataAdapterErrorDomain[] = "QVResponseDataAdapter";
inline constexpr const char KQVJSONReaderErrorDomain[] = "NSCocoaErrorDomain";
inline constexpr long KQVJSONReaderErrorCode = 3840;

class QVResponseDataAdapter {
  public:
    // The reply object, or none. The out-error (when given) is set to:
    //  - domain "QVResponseDataAdapter", code -1, message " responseData is null" for empty
    //    bytes;
    //  - the JSON reader's error for bytes that are not JSON (or gzip that does not inflate);
    //  - nothing for valid JSON that is not an object.
    static std::optional<nlohmann::json> jsonDictionaryWithData(
        std::string_view data, std::optional<platform::Error>* error = nullptr);

    // The JSON reader's error, as both protocols report it for unreadable bytes.
    static platform::Error jsonReaderError(std::string_view data);
};
