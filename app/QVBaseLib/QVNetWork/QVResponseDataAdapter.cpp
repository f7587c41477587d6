/*
 * Turns reply bytes into a JSON object: empty input is refused, gzip is inflated, then the text is
 * parsed and its type checked. The out-error is cleared first, so no result together with no error
 * means valid JSON of another type.
 */
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"

#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "platform/foundation/Json.h"

platform::Error QVResponseDataAdapter::jsonReaderError(std::string_view data) {
    return platform::Error{KQVJSONReaderErrorDomain, KQVJSONReaderErrorCode,
                           data.empty() ? "Unable to convert data to string: no data."
                                        : "The data couldn't be read because it isn't in the "
                                          "correct format."};
}

std::optional<nlohmann::json> QVResponseDataAdapter::jsonDictionaryWithData(
    std::string_view data, std::optional<platform::Error>* error) {
    if (error) error->reset();
    if (data.empty()) {
        if (error) {
            *error =
                platform::Error{KQVResponseDataAdapterErrorDomain, -1, " responseData is null"};
        }
        return std::nullopt;
    }
    std::optional<std::string> inflated;
    if (QVIsGzipCompress(data)) {
        inflated = QVGzipUncompress(data);
        if (!inflated) {
            // The empty argument selects the "no data" text, as a failed inflate leaves nothing to
            // read.
            if (error) *error = jsonReaderError({});
            return std::nullopt;
        }
        // The view now points into inflated, which is declared outside this block so that its
        // bytes live until the parse.
        data = *inflated;
    }
    auto json = platform::Json::parse(data);
    if (!json) {
        if (error) *error = jsonReaderError(data);
        return std::nullopt;
    }
    if (!json->is_object()) return std::nullopt;  // valid JSON, not an object: no error
    return json;
}
