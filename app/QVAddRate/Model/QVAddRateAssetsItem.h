#pragma once
// The records of the add-rate holdings lists and of one investment's detail. Every text is
// the server's as sent (amounts stay texts: nothing here turns them into numbers).
// Plain values; any thread.

#include <cstdint>
#include <string>

// Investments asked for per page of a holdings list.
inline constexpr long KQVFixedAssetsCount = 20;

// One investment of a holdings list.
struct QVAddRateAssetsItem {
    std::string assetsId;  // handed to the detail page as its addRateId
    std::string assetsDate;
    std::string assetsMoney;  // normally ends in "元"
    std::string assetsType;   // status words
    std::string assetsName;
    std::string startIndex;          // the server's paging cursor at this record
    std::int64_t addRateStatus = 0;  // "status"; 4 greys the row
};

// The detail's header: amount, status words and the state that picks picture and title.
struct QVAddRateDetailHeaderItem {
    std::string amount;
    std::string descriptions;
    std::int64_t addRateStatus = 0;
};

// One information row: itemType 2 a rate, 3 an amount, 4 an amount with a fee tip, 5 a
// bank card, anything else plain text.
struct QVAddRateDetailInfoItem {
    std::uint64_t itemType = 0;
    std::string title;
    std::string descriptions;
    std::string bankIconUrl;
    std::string serviceAmoutTip;  // the fee texts joined with "\n\n"
    std::string tip;
};

// The term's progress: the dates as sent and the elapsed fraction.
struct QVAddRateDetailProgressItem {
    std::string currentDate;
    std::string startDate;
    std::string endDate;
    float progress = 0;
};
