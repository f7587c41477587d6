#pragma once
// One bank as the binding replies deliver it. A plain record; the JSON keys equal the field
// names. A card-prefix lookup also fills tips and bankInfoStatus (1 usable, 2 usable with a
// warning, 3 not usable).

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

struct QVBankInfo {
    std::string bankName;
    std::string bankIconImageUrl;
    std::string bankLimit;                 // long limit text (chooser rows, the form's bank line)
    std::string bankShortLimit;            // short limit text (supported-banks list)
    std::string bankSimpleCode;            // sent with the binding requests
    std::string tips;                      // warning of a card-prefix lookup
    std::int64_t showBankAccountArea = 0;  // 1: the account's province and city are needed
    std::int64_t bankInfoStatus = 0;

    // The record mapped from an object (absent or mistyped keys keep their defaults); a
    // value that is not an object gives an empty record.
    static std::shared_ptr<QVBankInfo> bankInfoWithDictionary(const nlohmann::json& dictionary);
};

using QVBankInfoList = std::vector<std::shared_ptr<QVBankInfo>>;

inline constexpr std::int64_t QVBankInfoStatusUsable = 1;
inline constexpr std::int64_t QVBankInfoStatusWarning = 2;
inline constexpr std::int64_t QVBankInfoStatusBlocked = 3;
