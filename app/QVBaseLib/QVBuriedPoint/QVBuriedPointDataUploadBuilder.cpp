/*
 * Turns up to three JSON batches into one form body and hands it to the base builder. The raw
 * entry point encodes each batch and passes the results to the second one, which only joins text;
 * callers that encoded earlier enter there directly.
 */
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointDataUploadBuilder.h"

#include <cstdio>

#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/URL.h"

void QVBuriedPointDataUploadBuilder::buildPostData(
    const std::string& rootUrl, std::int64_t rid, double version, const std::string& ticket,
    const std::optional<std::string>& buriedPointData,
    const std::optional<std::string>& withPublicData,
    const std::optional<std::string>& withViewData) {
    auto field = [](const std::optional<std::string>& bytes) {
        // An absent batch skips gzip, because compressing empty input would still give a non-empty
        // gzip stream.
        return bytes ? handleGZipJsonDataStringEvent(*bytes) : std::string();
    };
    buildPostDataWithEncodedFields(rootUrl, rid, version, ticket, field(buriedPointData),
                                   field(withPublicData), field(withViewData));
}

void QVBuriedPointDataUploadBuilder::buildPostDataWithEncodedFields(
    const std::string& rootUrl, std::int64_t rid, double version, const std::string& ticket,
    const std::string& dataField, const std::string& publicField, const std::string& viewField) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "rid=%lld&version=%f", static_cast<long long>(rid),
                  version);
    std::string body = numbers;
    // The four field names add 28 characters, within the 32 allowed; a ticket that grows when
    // escaped just makes the string reallocate.
    body.reserve(body.size() + ticket.size() + dataField.size() + publicField.size() +
                 viewField.size() + 32);
    body += "&ticket=" + formValue(ticket);
    // Already escaped, so formValue is not applied: a second pass would turn "%2B" into "%252B".
    body += "&data=" + dataField;
    body += "&public=" + publicField;
    body += "&view=" + viewField;
    setRequestURL(rootUrl + KQVBuriedPointUploadPath);
    setPostData(std::move(body));
}

std::string QVBuriedPointDataUploadBuilder::handleGZipJsonDataStringEvent(std::string_view data) {
    auto compressed = QVGzipCompress(data);
    if (!compressed) return {};
    // Escaping comes last because Base64 output can hold "+", "=" and line breaks, which have
    // meanings of their own in a form body.
    return handleEncodeToPercentEscapeStringEvent(platform::base64Encode(*compressed, 64, "\r\n"));
}

std::string QVBuriedPointDataUploadBuilder::handleEncodeToPercentEscapeStringEvent(
    std::string_view text) {
    return platform::percentEncode(text);
}
