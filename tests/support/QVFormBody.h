#pragma once
// An older-protocol form body with its RSA fields (fresh output on every build) replaced by
// "<sign>" (the verification sign) or "<rsa>" (the other fields named), so a test can compare
// the rest of the body exactly. An RSA value must be Base64 text as it is (line breaks
// allowed), never escaped; one that is not stays in the body and the comparison fails.

#include <initializer_list>
#include <string>

inline std::string qvFormBodyFieldMasked(const std::string& body, const std::string& name,
                                         const std::string& mask) {
    const std::string field = name + "=";
    std::size_t at = body.rfind(field, 0) == 0 ? 0 : body.find("&" + field);
    if (at == std::string::npos) return body;
    if (at != 0) ++at;
    const auto start = at + field.size();
    const auto end = body.find('&', start);
    const std::string value = body.substr(start, end == std::string::npos ? end : end - start);
    if (value.empty() ||
        value.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\r\n") !=
            std::string::npos)
        return body;
    return body.substr(0, start) + mask +
           (end == std::string::npos ? std::string() : body.substr(end));
}

inline std::string qvFormBodySignMasked(const std::string& body) {
    return qvFormBodyFieldMasked(body, "verificationSign", "<sign>");
}

// The verification sign and every named RSA field masked.
inline std::string qvFormBodyMasked(const std::string& body,
                                    std::initializer_list<const char*> rsaFields) {
    std::string masked = qvFormBodySignMasked(body);
    for (const char* name : rsaFields) masked = qvFormBodyFieldMasked(masked, name, "<rsa>");
    return masked;
}
