#pragma once
// The wire forms of the two protocols, server side: body cipher, reply encoding by Accept,
// the Authorization and verification-sign texts, query strings and form bodies. Pure
// functions (any thread); keys come from the build settings.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvserver {

// A new-protocol body: Base64 of AES-128-CBC (body key and IV) of a JSON object. nullopt
// when any layer fails or the JSON is not an object.
std::optional<nlohmann::json> decryptRequestBody(std::string_view body);
// The same form made from a JSON object (tests and tools play the client with it).
std::string encryptRequestBody(const nlohmann::json& object);

// The body cipher alone, on bytes.
std::optional<std::string> bodyEncrypt(std::string_view plain);
std::optional<std::string> bodyDecrypt(std::string_view cipher);

// How a new-protocol reply is encoded: the content type and its "+" tokens.
struct ReplyForm {
    std::string contentType = "application/json";
    bool gzip = false;
    bool encrypt = false;
};
// The first of the Accept header's types that the app accepts as a reply form
// ("application/json", "application/gzip+json", "application/encrypt+json",
// "application/gzip+encrypt+json"); plain JSON when none is named.
ReplyForm replyFormForAccept(std::string_view accept);
// Applies the form: the client undoes the tokens left to right (gzip, then encrypt), so
// the server encrypts (then Base64) first and gzips last.
std::optional<std::string> encodeReply(std::string_view json, const ReplyForm& form);
// The reverse, as the client does it (tests).
std::optional<std::string> decodeReply(std::string_view bytes, std::string_view contentType);

// "basic " + Base64("userId:token") → (userId, token). nullopt when the header is not of
// that form or either part is empty.
std::optional<std::pair<std::string, std::string>> parseAuthorization(std::string_view header);

// The verification sign's plain text "<device sign>|<milliseconds>".
struct VerificationSign {
    std::string deviceSign;
    std::int64_t timeMs = 0;
};
std::optional<VerificationSign> parseVerificationSign(std::string_view plain);

// A query string as a JSON object of string values; "a[]" gathers an array and "a[k]" an
// object, as the client writes them.
nlohmann::json queryToParams(std::string_view query);
// A form body as a JSON object of strings: values percent-escaped or inserted as they are
// (Base64 with "+" and line breaks); "+" stays "+".
nlohmann::json formToParams(std::string_view body);

// {"control": {"version", "type", "error", "message", "serverTime"}, "data": {...}}
nlohmann::json makeEnvelope(long type, long error, const std::string& message,
                            std::int64_t serverTimeMs, const nlohmann::json& data);

}  // namespace qvserver
