#pragma once
// Records of the seven-days exit page's information reply: all three read the same "data"
// object. Amounts are whole yuan.
//
// Main thread only.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

// What the amount ruler is set up from.
struct QVWithdrawItem {
    std::string sliderTitle;
    std::int64_t maxAssets = 0;   // the most the user may exit today
    std::int64_t baseAmount = 0;  // an exit is a whole multiple of it

    static QVWithdrawItem fromJSON(const nlohmann::json& data);
};

// Today's maximum, shown in its own row.
struct QVWithdrawAmountItem {
    std::int64_t maxAssets = 0;
    std::string maxAssetsTitle;

    static QVWithdrawAmountItem fromJSON(const nlohmann::json& data);
};

struct QVWithdrawTipsItem {
    std::string tips;

    static QVWithdrawTipsItem fromJSON(const nlohmann::json& data);
};
