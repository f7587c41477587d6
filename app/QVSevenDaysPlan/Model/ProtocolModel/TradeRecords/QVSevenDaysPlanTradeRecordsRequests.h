/*
 * Pairs each request with the parser that reads its reply: a request carries values set once in
 * its constructor, and a parser turns the reply's "data" into members that stay readable through
 * getters. A caller builds a request, sends it, passes the reply to the parser and then reads the
 * getters. Since the parser instance is reused, what the getters return belongs to the latest
 * reading, and a caller that needs it longer has to copy it.
 */
#pragma once
// The new-protocol requests of the seven-days holdings:
//  - GET "v1/plan/sevenDay/trade/list" ("tradeType", "startIndex", "count"): one page of
//    join (1) or exit (2) records, with the plan's totals;
//  - GET "v1/plan/sevenDay/trade/detail" ("tradeRecordId", "tradeType"): one record.
// Parsers are one reused instance per class; each reading starts from empty records, so a
// reading reflects one reply alone. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVSevenDaysPlan/Model/ItemModel/TradeRecords/QVSevenDaysPlanTradeRecordsItems.h"

inline constexpr const char KQVSevenDaysTradeListPath[] = "v1/plan/sevenDay/trade/list";
inline constexpr const char KQVSevenDaysTradeDetailPath[] = "v1/plan/sevenDay/trade/detail";

// The three values cannot change after construction, so the getters still tell which page was
// asked for when the answer arrives. requestMethod is not overridden, so the base class's choice
// applies.
class QVSevenDaysPlanTradeListRequest : public QVBaseRequest {
  public:
    QVSevenDaysPlanTradeListRequest(std::int64_t tradeType, std::int32_t startIndex,
                                    std::int64_t count)
        : tradeType_(tradeType), startIndex_(startIndex), count_(count) {}
    static std::shared_ptr<QVSevenDaysPlanTradeListRequest> initWithProjectForTradeList(
        std::int64_t tradeType, std::int32_t startIndex, std::int64_t count) {
        return std::make_shared<QVSevenDaysPlanTradeListRequest>(tradeType, startIndex, count);
    }
    std::string requestUrl() const override { return KQVSevenDaysTradeListPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    std::int64_t tradeType() const { return tradeType_; }
    std::int32_t startIndex() const { return startIndex_; }
    std::int64_t count() const { return count_; }

  private:
    std::int64_t tradeType_;
    std::int32_t startIndex_;
    std::int64_t count_;
};

class QVSevenDaysPlanTradeRecordsParser : public QVBaseParser {
  public:
    // The no-data item is created once here and never replaced, which lets parseData reset and
    // fill it without a null check.
    QVSevenDaysPlanTradeRecordsParser()
        : noDataItem_(std::make_shared<QVSevenDaysPlanNoDataItem>()) {}
    static std::shared_ptr<QVSevenDaysPlanTradeRecordsParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSevenDaysPlanTradeRecordsParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Empties the records alone; the totals and the no-data texts stay until the next parseData,
    // which clears them itself.
    void clearData() { itemList_.clear(); }

    const std::string& assets() const { return assets_; }
    const std::string& loadAllDataTip() const { return loadAllDataTip_; }
    const std::string& canWithdrawTitle() const { return canWithdrawTitle_; }
    const std::string& canWithdrawAsset() const { return canWithdrawAsset_; }
    // A reference into the parser: the next parseData or clearData empties this list, so copy it
    // before joining one page to another. The copy shares the items, which the parser does not
    // alter once they are in the list.
    const std::vector<std::shared_ptr<QVSevenDaysPlanTradeInfoItem>>& itemList() const {
        return itemList_;
    }
    std::shared_ptr<QVSevenDaysPlanNoDataItem> noDataItem() const { return noDataItem_; }

  private:
    std::string assets_;
    // parseData also copies this text into noDataItem_, so both hold the same value after a
    // reading.
    std::string loadAllDataTip_;
    std::string canWithdrawTitle_;
    std::string canWithdrawAsset_;
    std::vector<std::shared_ptr<QVSevenDaysPlanTradeInfoItem>> itemList_;
    std::shared_ptr<QVSevenDaysPlanNoDataItem> noDataItem_;
};

class QVSevenDaysPlanTradeListDetailRequest : public QVBaseRequest {
  public:
    // A missing id becomes "" and is still sent as "tradeRecordId"; the key is not left out.
    QVSevenDaysPlanTradeListDetailRequest(std::optional<std::string> tradeRecordId,
                                          std::int32_t tradeType)
        : tradeRecordId_(tradeRecordId.value_or("")), tradeType_(tradeType) {}
    static std::shared_ptr<QVSevenDaysPlanTradeListDetailRequest>
    initWithProjectForTradeListDetailData(std::optional<std::string> tradeRecordId,
                                          std::int32_t tradeType) {
        return std::make_shared<QVSevenDaysPlanTradeListDetailRequest>(std::move(tradeRecordId),
                                                                       tradeType);
    }
    std::string requestUrl() const override { return KQVSevenDaysTradeDetailPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& tradeRecordId() const { return tradeRecordId_; }
    std::int32_t tradeType() const { return tradeType_; }

  private:
    std::string tradeRecordId_;
    // 32 bits wide, while the list request keeps its tradeType in 64, so a value taken from there
    // is narrowed here.
    std::int32_t tradeType_;
};

class QVAddSevenDaysPlanDetailParser : public QVBaseParser {
  public:
    // amountItem_ exists from construction on, so amountItem() is not null even before the first
    // reply.
    QVAddSevenDaysPlanDetailParser()
        : amountItem_(std::make_shared<QVAddSevenDaysPlanAmountItem>()) {}
    static std::shared_ptr<QVAddSevenDaysPlanDetailParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAddSevenDaysPlanDetailParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    std::shared_ptr<QVAddSevenDaysPlanAmountItem> amountItem() const { return amountItem_; }
    const std::vector<std::shared_ptr<QVAddSevenDaysPlanTradeDescItem>>& itemList() const {
        return itemList_;
    }
    // The last reply's progress, or none when it had no non-empty "progressInfo" object.
    std::shared_ptr<QVAddSevenDaysPlanProgressInfoItem> progressInfoItem() const {
        return progressInfoItem_;
    }

  private:
    std::shared_ptr<QVAddSevenDaysPlanAmountItem> amountItem_;
    std::vector<std::shared_ptr<QVAddSevenDaysPlanTradeDescItem>> itemList_;
    // Null before the first reply with a non-empty progress object, and null again after a reply
    // object without one, so test it before use.
    std::shared_ptr<QVAddSevenDaysPlanProgressInfoItem> progressInfoItem_;
};
