#pragma once
// The record of a successful login as the login replies carry it: the session and, for a
// login a web page asked for, which plan page to open afterwards. For now only the fields
// the session store and the after-login jump read.
//
// A plain value; any thread.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

struct QVLoginInfo {
    std::string userId;
    std::string token;
    std::string phoneNumber;
    std::string headImageUrl;

    // Dream plan: 2 set-up page, 3 plan list; anything else opens nothing.
    std::uint64_t dreamPlanJumpType = 0;
    // Salary plan: 2 set-up page, 5 the existing plan's page.
    std::uint64_t salaryPlanJumpType = 0;
    std::string salaryPlanId;
    std::string salaryPlanDetailId;
    // Rent or mortgage plan: 2 set-up page, 3 plan list.
    std::uint64_t rentOrMortgagePlanJumpType = 0;
    std::string rentOrMortgagePlanId;
    // Credit card: 1 bind page, 2 card list.
    std::uint64_t creditCardJumpType = 0;

    // Fills the fields from the reply's data object by key; anything else gives an empty
    // record.
    static QVLoginInfo modelWithJSON(const nlohmann::json& data);
};
