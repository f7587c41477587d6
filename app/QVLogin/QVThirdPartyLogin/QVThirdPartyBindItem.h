#pragma once
// The WeChat account a WeChat login could not log in because no user has it yet: the
// server's token for this authorization (sent back with the binding) and the profile the
// bind screens show. A plain value; any thread.

#include <nlohmann/json.hpp>
#include <string>

struct QVThirdPartyBindItem {
    std::string bindToken;
    std::string bindTitle;
    std::string bindDescription;
    std::string bindHeadImageUrl;

    // Fills every field from the reply's data object; a missing or unusable value gives
    // the empty string.
    void setData(const nlohmann::json& data);
};
