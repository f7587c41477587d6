/*
 * Translates between what travels over HTTP and the JSON the server works with. Requests come in
 * as encrypted bodies, query strings or forms and leave as JSON objects; replies are wrapped by
 * makeEnvelope, and encodeReply packs them in the form that replyFormForAccept picked. The content
 * type drives the packing: its "+" tokens name the layers from the outside in, so encodeReply
 * applies them from last to first and decodeReply removes them from first to last. Input that
 * cannot be decoded gives nullopt. The functions keep no state between calls.
 */
#include "server/Protocol.h"

#include <QVBuildSettings.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"

namespace qvserver {
namespace {

// 16 bytes is the key length of AES-128. Encryption and decryption share this key and IV, so a
// change must reach both ends together.
std::string bodyKey() { return platform::fitToLength(KQVBodyAESKey, 16); }
// CBC takes an IV of one block, 16 bytes.
std::string bodyIV() { return platform::fitToLength(KQVBodyAESIV, 16); }

// isspace also covers CR and LF, so a line end around a Base64 body or a header is dropped.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Tokens of "application/gzip+encrypt+json; charset=x": after the first "/", before ";".
std::vector<std::string> typeTokens(std::string_view contentType) {
    // The example gives "gzip", "encrypt" and "json". Case is kept, so decodeReply does not
    // recognise "GZIP" as a layer.
    std::size_t slash = contentType.find('/');
    std::string_view rest =
        slash == std::string_view::npos ? contentType : contentType.substr(slash + 1);
    rest = rest.substr(0, rest.find(';'));
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (true) {
        std::size_t plus = rest.find('+', start);
        // When no "+" is left, plus is npos and serves as the count, which takes the rest. An
        // empty type gives one empty token.
        tokens.emplace_back(
            trim(rest.substr(start, plus == std::string_view::npos ? plus : plus - start)));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    return tokens;
}

// Reads bracketed names: "ids[]=1&ids[]=2" becomes the array ids with "1" and "2", and
// "card[no]=5" becomes the object card with no set to "5". Values stay strings. params must
// already be an object.
void addParam(nlohmann::json& params, const std::string& name, const std::string& value) {
    std::size_t open = name.find('[');
    // With open > 0 a name such as "[x]", which has no base, is kept whole as a plain name.
    if (open != std::string::npos && open > 0 && name.back() == ']') {
        std::string base = name.substr(0, open);
        // The 2 stands for the two brackets: "card[no]" has 8 characters and open is 4, so 2 are
        // left for the key.
        std::string key = name.substr(open + 1, name.size() - open - 2);
        nlohmann::json& slot = params[base];
        if (key.empty()) {
            // A value of another kind under the same name is replaced: "a=1&a[]=2" leaves only the
            // array with "2".
            if (!slot.is_array()) slot = nlohmann::json::array();
            slot.push_back(value);
        } else {
            if (!slot.is_object()) slot = nlohmann::json::object();
            slot[key] = value;
        }
        return;
    }
    params[name] = value;
}

}  // namespace

// The result is raw cipher bytes; callers add the Base64 themselves.
std::optional<std::string> bodyEncrypt(std::string_view plain) {
    auto result = platform::aesCbcEncrypt(plain, bodyKey(), bodyIV());
    if (!result.ok()) return std::nullopt;
    return std::move(result.bytes);
}

std::optional<std::string> bodyDecrypt(std::string_view cipher) {
    auto result = platform::aesCbcDecrypt(cipher, bodyKey(), bodyIV());
    if (!result.ok()) return std::nullopt;
    return std::move(result.bytes);
}

// Undoes encryptRequestBody step by step: Base64, then AES, then JSON. A failure at any step gives
// nullopt.
std::optional<nlohmann::json> decryptRequestBody(std::string_view body) {
    auto cipher = platform::base64Decode(trim(body));
    if (!cipher) return std::nullopt;
    auto plain = bodyDecrypt(*cipher);
    if (!plain) return std::nullopt;
    auto json = platform::Json::parse(*plain);
    // A bare array, number or string is valid JSON but is refused, because a request body is a set
    // of named parameters.
    if (!json || !json->is_object()) return std::nullopt;
    return json;
}

std::string encryptRequestBody(const nlohmann::json& object) {
    auto cipher = bodyEncrypt(platform::Json::dump(object));
    // An empty string means that encryption failed; real output is not empty, since even {}
    // encrypts to a full block.
    return cipher ? platform::base64Encode(*cipher) : std::string();
}

// Takes the first listed type that the server knows. Quality values are cut off and do not count,
// so "text/html, application/gzip+json;q=0.5" gives gzip+json. Wildcards match none of the forms
// and end in the default ReplyForm.
ReplyForm replyFormForAccept(std::string_view accept) {
    static const char* const kForms[] = {"application/json", "application/gzip+json",
                                         "application/encrypt+json",
                                         "application/gzip+encrypt+json"};
    std::size_t start = 0;
    // start may equal the size after a trailing comma; substr allows that and gives an empty item,
    // which matches nothing.
    while (start <= accept.size()) {
        std::size_t comma = accept.find(',', start);
        std::string_view item =
            accept.substr(start, comma == std::string_view::npos ? comma : comma - start);
        std::string type = lower(trim(item.substr(0, item.find(';'))));
        for (const char* form : kForms) {
            if (type == form) {
                ReplyForm result;
                result.contentType = form;
                // The flags are derived from the type's own tokens, so a form added to kForms
                // needs no second list.
                for (const auto& token : typeTokens(form)) {
                    if (token == "gzip") result.gzip = true;
                    if (token == "encrypt") result.encrypt = true;
                }
                return result;
            }
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return ReplyForm{};
}

std::optional<std::string> encodeReply(std::string_view json, const ReplyForm& form) {
    std::string bytes(json);
    auto tokens = typeTokens(form.contentType);
    // For "gzip+encrypt+json" the text is encrypted first and the result compressed, so a reader
    // has to unzip before decrypting. Only contentType is consulted here, not the gzip and encrypt
    // flags.
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        if (*it == "encrypt") {
            auto cipher = bodyEncrypt(bytes);
            if (!cipher) return std::nullopt;
            // The encrypted layer travels as Base64 text, which is what decodeReply expects under
            // "encrypt".
            bytes = platform::base64Encode(*cipher);
        } else if (*it == "gzip") {
            auto packed = platform::gzipCompress(bytes);
            if (!packed) return std::nullopt;
            bytes = std::move(*packed);
        }
    }
    return bytes;
}

std::optional<std::string> decodeReply(std::string_view bytes, std::string_view contentType) {
    std::string out(bytes);
    // Tokens other than the two layers, such as "json", change nothing, so a plain type returns
    // the bytes as they came.
    for (const auto& token : typeTokens(contentType)) {
        if (token == "gzip") {
            auto inflated = platform::gzipUncompress(out);
            if (!inflated) return std::nullopt;
            out = std::move(*inflated);
        } else if (token == "encrypt") {
            auto cipher = platform::base64Decode(out);
            if (!cipher) return std::nullopt;
            auto plain = bodyDecrypt(*cipher);
            if (!plain) return std::nullopt;
            out = std::move(*plain);
        }
    }
    return out;
}

std::optional<std::pair<std::string, std::string>> parseAuthorization(std::string_view header) {
    header = trim(header);
    // The 6 characters are "basic" and its space. The length is tested after trimming, so a header
    // with the scheme alone fails here.
    if (header.size() < 6 || lower(header.substr(0, 6)) != "basic ") return std::nullopt;
    auto decoded = platform::base64Decode(trim(header.substr(6)));
    if (!decoded) return std::nullopt;
    // The split is at the first colon, so a token may contain colons and a user id may not:
    // "42:a:b" gives "42" and "a:b".
    std::size_t colon = decoded->find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string userId = decoded->substr(0, colon);
    std::string token = decoded->substr(colon + 1);
    if (userId.empty() || token.empty()) return std::nullopt;
    return std::make_pair(std::move(userId), std::move(token));
}

// Expects hex digits, a bar and a whole number, as in "a1|500". Only the form is checked; whether
// the time is recent is left to the caller.
std::optional<VerificationSign> parseVerificationSign(std::string_view plain) {
    std::size_t bar = plain.find('|');
    if (bar == std::string_view::npos || bar == 0) return std::nullopt;
    std::string_view sign = plain.substr(0, bar);
    std::string_view time = plain.substr(bar + 1);
    // bar == 0 was refused above because all_of accepts an empty range.
    if (!std::all_of(sign.begin(), sign.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    VerificationSign result;
    auto [end, ec] = std::from_chars(time.data(), time.data() + time.size(), result.timeMs);
    // from_chars stops at the first character that does not fit, so end must reach the end of the
    // text: "500x" and "500|1" are refused. A number too large for timeMs is reported through ec.
    if (time.empty() || ec != std::errc() || end != time.data() + time.size()) return std::nullopt;
    result.deviceSign = std::string(sign);
    return result;
}

// Bracketed names are built into arrays and objects by addParam, unlike in formToParams.
nlohmann::json queryToParams(std::string_view query) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [name, value] : platform::parseQuery(query)) addParam(params, name, value);
    return params;
}

// Names are taken literally, so "ids[]" stays a key of that spelling, and a repeated name keeps
// its last value.
nlohmann::json formToParams(std::string_view body) {
    nlohmann::json params = nlohmann::json::object();
    // "+" is kept: older clients insert Base64 values unescaped, and this app escapes a
    // space as "%20", so reading "+" as a space would only break RSA fields.
    for (const auto& [name, value] : platform::parseQuery(body)) params[name] = value;
    return params;
}

nlohmann::json makeEnvelope(long type, long error, const std::string& message,
                            std::int64_t serverTimeMs, const nlohmann::json& data) {
    // nlohmann reads a braced list as an object only if each element is a pair that begins with a
    // string; any other element would turn it into an array. Data that is not an object, null
    // included, goes out as {}, so clients can rely on finding an object there.
    return {{"control",
             {{"version", "1.0"},
              {"type", type},
              {"error", error},
              {"message", message},
              {"serverTime", serverTimeMs}}},
            {"data", data.is_object() ? data : nlohmann::json::object()}};
}

}  // namespace qvserver
