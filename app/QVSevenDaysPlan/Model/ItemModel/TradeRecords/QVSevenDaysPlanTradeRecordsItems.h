#pragma once
// The records of the seven-days holdings page and of one join or exit record's detail.
// Every text is the server's as sent (amounts stay texts). Plain values; any thread.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Records asked for per page of a seven-days record list.
inline constexpr int KQVSevenDaysPlanTradeCount = 20;
// The seven-days trade types: the holdings page's two lists and the record detail.
inline constexpr std::int64_t KQVSevenDaysTradeTypeJoin = 1;
inline constexpr std::int64_t KQVSevenDaysTradeTypeExit = 2;

// One join or exit record of a list.
struct QVSevenDaysPlanTradeInfoItem {
    std::string indexId;  // the paging cursor: the next page starts after it
    std::string tradeDate;
    std::string tradeAmount;
    std::int64_t tradeType = 0;
    std::string tradeTitle;
    std::string tradeStatusDescription;
    std::string tradeRecordId;
    std::uint64_t tradeStatus = 0;
    std::string pageTitle;  // the record detail's bar title
    std::int64_t dataType = 0;

    // nullptr when the value is not an object.
    static std::shared_ptr<QVSevenDaysPlanTradeInfoItem> fromJSON(const nlohmann::json& data);
};

// The texts of an empty list.
struct QVSevenDaysPlanNoDataItem {
    std::string loadAllDataTip;     // third line (HTML)
    std::string noDataTips;         // first line; "暂无记录" when empty
    std::string noDataSubTitle;     // second line (HTML)
    std::string noDataDescription;  // kept, not shown here

    void resetNoDataItem() { *this = QVSevenDaysPlanNoDataItem{}; }
};

// The detail's top row: the amount and its status words.
struct QVAddSevenDaysPlanAmountItem {
    std::string joinInAmount;
    std::string statusDesc;
};

// One description line: articleType 1 days, 2 a percentage, 3 an amount, else plain.
struct QVAddSevenDaysPlanTradeDescItem {
    std::string title;
    std::string content;
    std::uint64_t articleType = 0;

    static std::shared_ptr<QVAddSevenDaysPlanTradeDescItem> fromJSON(const nlohmann::json& data);
};

// The progress row: dates as sent and the elapsed fraction as text ("0.5").
struct QVAddSevenDaysPlanProgressInfoItem {
    std::string startDateDesc;
    std::string currentDateDesc;
    std::string endDateDesc;
    std::string progress;

    static std::shared_ptr<QVAddSevenDaysPlanProgressInfoItem> fromJSON(const nlohmann::json& data);
};
