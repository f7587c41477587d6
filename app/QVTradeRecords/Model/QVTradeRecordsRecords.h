#pragma once
// The plain records of the trade records list, its type filter and the record detail page.
// The amount of a record is the server's exact text ("+100.00", "100.00元"), shown as it
// came; nothing here turns it into a number.
//
// Each fromJSON reads with the safe getters and answers nullptr when the value is not an
// object. Plain values; any thread.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Records asked for per page; a page of exactly this many means more may follow.
inline constexpr int KQVTradeRecordCount = 20;
// The list's bar title, also the title that stands for all categories.
inline constexpr const char KQVTradeRecords[] = "交易记录";
// The detail page's title when its opener gives none.
inline constexpr const char KQVTradeRecordDetailTitle[] = "交易详情";
// The key of the detail page's marker rows: 1 the tip row, 2 the operation row.
inline constexpr const char KQVTradeTecordDetailUIType[] = "KQVTradeTecordDetailUIType";

// Marks the records a trade-record row shows.
class QVTradeRecordItemProtocol {
  public:
    virtual ~QVTradeRecordItemProtocol() = default;
};

// One row of the list.
struct QVTradeRecordItem : QVTradeRecordItemProtocol {
    std::string tradeRecordId;
    std::string tradeAmount;  // shown unchanged
    std::uint64_t tradeType = 0;
    std::string tradeTitle;
    std::string tradeDate;
    std::string tradeBankIconImageUrl;
    std::string tradeBankBriefInfo;
    std::string arrivalDate;
    std::uint64_t tradeStatus = 0;  // 3 draws the status text in gold
    std::string tradeStatusDescription;
    std::int64_t startIndex = 0;  // the record's own paging cursor
    std::string tradeStatusTitle;
    std::string tradeStatusTitleColor;
    // The detail page's title: unset when the record has no "pageTitle" key at all;
    // "交易详情" for null.
    std::optional<std::string> pageTitle;

    static std::shared_ptr<QVTradeRecordItem> fromJSON(const nlohmann::json& data);
};
using QVTradeRecordItemList = std::vector<std::shared_ptr<QVTradeRecordItem>>;

// The texts around an empty or finished list.
struct QVTradeRecordNoDataItem {
    std::string loadAllDataTip;     // the load-more footer's no-more-data title
    std::string noDataTips;         // plain text
    std::string noDataSubTitle;     // HTML
    std::string noDataDescription;  // HTML

    void resetNoDataItem();
};

// One category of the type filter.
struct QVTradeRecordTagCategoryItem {
    std::string categoryId;  // sent as the list's "dataType"
    std::string categoryDesc;

    static std::shared_ptr<QVTradeRecordTagCategoryItem> fromJSON(const nlohmann::json& data);
};
// One category with the name of its group, in the reply's order.
struct QVTradeRecordTagCategoryEntry {
    std::string groupName;
    std::shared_ptr<QVTradeRecordTagCategoryItem> category;
};
using QVTradeRecordTagCategoryList = std::vector<QVTradeRecordTagCategoryEntry>;

// The three-step progress of a trade.
struct QVTradeRecordDetailProgressItem {
    std::string acceptedTitle;
    std::string acceptedDate;
    std::uint64_t acceptedProgressStatus = 2;
    std::string handleTitle;
    std::string handleDate;
    std::uint64_t handleProgressStatus = 2;
    std::string finishedTitle;
    std::string finishedDate;
    std::uint64_t finishedProgressStatus = 2;
    std::uint64_t tradeStatus = 0;
    std::int64_t sevenDaysPlanTradeStatus = 0;
    std::int64_t tradeRecordDetailUIType = 0;  // 1 seven-days plan records

    // Texts empty, step statuses 2, the rest 0.
    void resetProgressItem();
};

// One detail line.
struct QVTradeRecordDetailListItem {
    std::string title;  // HTML
    std::string iconImageUrl;
    std::optional<std::string> tradeDescription;  // HTML; none when the key is missing
    std::string viewDetailLinkUrl;
    std::uint64_t jumpType = 0;     // 1 a look-at-details button
    std::int64_t lineShowType = 1;  // 1 draws the separator

    static std::shared_ptr<QVTradeRecordDetailListItem> fromJSON(const nlohmann::json& data);
};
using QVTradeRecordDetailList = std::vector<std::shared_ptr<QVTradeRecordDetailListItem>>;

// A marker row of the detail page (the tip or the operation banner).
struct QVTradeRecordDetailMarker {
    std::uint64_t uiType = 0;  // under KQVTradeTecordDetailUIType
};
