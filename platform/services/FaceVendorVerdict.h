#pragma once
// The face vendor's verdict on one order, as the vendor's own back end reports it to the
// merchant's server (qv-server), apart from the phone: the phone only learns that the
// check ended, and what it says about the outcome counts for nothing.
//
// The report is a JSON object {"orderNo", "userId", "passed", "sign"}, POSTed to
// kFaceVendorVerdictPath of the merchant's server. "sign" is the HMAC-SHA256 (hex) of
// "orderNo\nuserId\npass" (or "fail") under the key the vendor and the merchant share, so
// no one without the key (the phone included) can make up or alter a verdict.
//
// Header-only, on the foundation's crypto: the stand-in kit signs with it and qv-server
// checks with it.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/foundation/Crypto.h"

namespace platform::services {

inline constexpr const char kFaceVendorVerdictPath[] = "/_vendor/face/verdict";

struct FaceVendorVerdict {
    std::string orderNo;
    std::string userId;
    bool passed = false;

    static std::string signOf(const std::string& key, const std::string& orderNo,
                              const std::string& userId, bool passed) {
        return platform::hmacSha256Hex(key,
                                       orderNo + "\n" + userId + "\n" + (passed ? "pass" : "fail"));
    }

    nlohmann::json signedJson(const std::string& key) const {
        return {{"orderNo", orderNo},
                {"userId", userId},
                {"passed", passed},
                {"sign", signOf(key, orderNo, userId, passed)}};
    }

    // The verdict of a report whose sign holds under the key; nullopt for anything else.
    static std::optional<FaceVendorVerdict> fromSignedJson(const nlohmann::json& report,
                                                           const std::string& key) {
        if (key.empty() || !report.is_object()) return std::nullopt;
        auto text = [&](const char* name) -> const std::string* {
            auto it = report.find(name);
            return it != report.end() && it->is_string() ? it->get_ptr<const std::string*>()
                                                         : nullptr;
        };
        const auto* orderNo = text("orderNo");
        const auto* userId = text("userId");
        const auto* sign = text("sign");
        auto passed = report.find("passed");
        if (!orderNo || !userId || !sign || orderNo->empty() || userId->empty() ||
            passed == report.end() || !passed->is_boolean())
            return std::nullopt;
        FaceVendorVerdict verdict{*orderNo, *userId, passed->get<bool>()};
        if (!platform::constantTimeEquals(*sign, signOf(key, *orderNo, *userId, verdict.passed)))
            return std::nullopt;
        return verdict;
    }
};

}  // namespace platform::services
