#pragma once
// An older-protocol form body with its verification sign (fresh RSA output on every build)
// replaced by "<sign>", so a test can compare the rest of the body exactly. The sign itself
// must be Base64 text as it is (line breaks allowed), never escaped.

#include <string>

inline std::string qvFormBodySignMasked(const std::string& body) {
    const std::string field = "verificationSign=";
    const auto at = body.find(field);
    if (at == std::string::npos) return body;
    const auto start = at + field.size();
    const auto end = body.find('&', start);
    const std::string sign = body.substr(start, end == std::string::npos ? end : end - start);
    if (sign.empty() ||
        sign.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\r\n") !=
            std::string::npos)
        return body;
    return body.substr(0, start) + "<sign>" +
           (end == std::string::npos ? std::string() : body.substr(end));
}
