#pragma once
// The rows of the pay-way sheet (QVAddRateTurnInWayViewController): the head row and one
// record per pay way. Filled by the add-rate pay-way reader (fromeStyle 1) or by the
// seven-days plan's own reader (fromeStyle 2).
//
// Plain records; main thread.

#include <cstdint>
#include <string>

// paymentStyle: the pay way the sheet reports (0 when closed).
inline constexpr std::uint64_t KQVTurnInWayClosed = 0;
inline constexpr std::uint64_t KQVTurnInWayBalance = 1;
inline constexpr std::uint64_t KQVTurnInWayBankCard = 2;

// fromeStyle: where a row comes from.
inline constexpr std::uint64_t KQVTurnInWayFromAddRate = 1;
inline constexpr std::uint64_t KQVTurnInWayFromSevenDays = 2;

// The head row's announcement that marks a seven-days sheet.
inline constexpr const char KQVTurnInWaySevenDaysAnnouncement[] = "7天计划";

struct QVAddRateTurnInWayItem {
    std::string paymentTitle;  // "title##subtitle"
    std::string paymentIconImageUrl;
    std::string paymentDescription;  // warning under the title; empty for none
    std::uint64_t bankInfoStatus = 0;
    std::uint64_t paymentStyle = 0;   // 1 balance, 2 bank-card quick pay
    std::uint64_t paymentStatus = 0;  // 1 available; else greyed and not selectable
    std::int64_t lineShowType = 0;    // add-rate rows: 1 shows the separator line
    std::int64_t showNewIcon = 0;     // 1 shows the "new" badge
    std::uint64_t fromeStyle = 0;     // 1 add-rate, 2 seven-days
};

struct QVAddRateTurnInWayTopItem {
    std::string cellTitle;
    std::string announcement;
    std::string selectedMoneyString;
};
