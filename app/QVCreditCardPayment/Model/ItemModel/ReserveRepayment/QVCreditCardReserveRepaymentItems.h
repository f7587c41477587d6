#pragma once
// The records of booked repayments: the per-card automatic-reservation state (shown by the
// reservation and card-management pages) and the period of days the date picker refuses.
//
// fromJSON answers nullptr when the value is not an object; missing keys leave 0 or "".
// Plain values; any thread.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

// "autoReserveInfo" of the reservation and the management replies.
struct QVCreditCardReserveRepaymentAutoReserveInfoItem {
    std::int64_t showSwitchStatus = 0;   // 1: the switch row is shown
    std::int64_t autoReserveStatus = 0;  // 1: on; the switch request sends 1 on, 2 off
    std::string autoReserveTips;
    std::string autoSwitchMsg;  // "##" stands for a line break

    // autoSwitchMsg with every "##" as "\n".
    std::string displaySwitchMessage() const;
    static std::shared_ptr<QVCreditCardReserveRepaymentAutoReserveInfoItem> fromJSON(
        const nlohmann::json& data);
};

// "restrictInfo" of the reservation reply: days that cannot be booked, as month-day texts
// ("06-10"); the period may cross the year's end ("12-25" to "01-05").
struct QVCreditCardReserveRepaymentRestrictInfoItem {
    std::string restrictText;
    std::string startDate;
    std::string endDate;

    static std::shared_ptr<QVCreditCardReserveRepaymentRestrictInfoItem> fromJSON(
        const nlohmann::json& data);
};
