/*
 * Pairs each request with the parser that reads its reply. A request takes its parameters at
 * construction and hands them out with its path through the overridden getters; a parser fills its
 * members in parseData and exposes them read-only. Because a parser is reused, its results hold
 * only until the next parseData, so a caller copies what it wants to keep before another reply is
 * parsed.
 */
#pragma once
// The requests of the trade records:
//  - "v1/account/tradeRecords" (GET, "startIndex", "count", "dataType"): one page;
//  - "v1/account/tradeTags" (GET): the category groups of the type filter;
//  - "v1/account/trade/recordDetail" (GET, "tradeType", "tradeRecordId", "planRecordId"):
//    one record's progress, tip and lines.
// A missing text parameter is sent as an empty text.
//
// Parsers are one reused instance per class; each parse starts from empty records, so a
// reply never shows what an earlier one said. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVTradeRecords/Model/QVTradeRecordsRecords.h"

// A relative path without a host, returned unchanged by requestUrl.
inline constexpr const char KQVTradeRecordsPath[] = "v1/account/tradeRecords";
inline constexpr const char KQVTradeTagsPath[] = "v1/account/tradeTags";
inline constexpr const char KQVTradeRecordDetailPath[] = "v1/account/trade/recordDetail";

// Asks for one page. The cursor, page size and category have no setters, so a request that was
// already sent cannot change when the user picks another filter; a new page needs a new request.
class QVTradeRecordRequest : public QVBaseRequest {
  public:
    QVTradeRecordRequest(int startIndex, int count, std::optional<std::string> dataType)
        : startIndex_(startIndex), count_(count), dataType_(dataType.value_or("")) {}
    // Builds the request in a shared pointer; an absent category may be passed as nullopt.
    static std::shared_ptr<QVTradeRecordRequest> initWithStartIndex(
        int startIndex, int count, std::optional<std::string> dataType) {
        return std::make_shared<QVTradeRecordRequest>(startIndex, count, std::move(dataType));
    }
    std::string requestUrl() const override { return KQVTradeRecordsPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    int startIndex() const { return startIndex_; }
    int count() const { return count_; }
    const std::string& dataType() const { return dataType_; }

  private:
    int startIndex_;
    int count_;
    std::string dataType_;
};

// Holds one page only: parseData replaces the list, so joining pages is up to the caller.
class QVTradeRecordParser : public QVBaseParser {
  public:
    // The item is created here and never replaced, which lets parseData use it without a null
    // check.
    QVTradeRecordParser() : noDataItem_(std::make_shared<QVTradeRecordNoDataItem>()) {}
    static std::shared_ptr<QVTradeRecordParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVTradeRecordParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    // Refers to the parser's own list, which the next parse clears; copying it keeps the records
    // alive, since the elements are shared pointers.
    const QVTradeRecordItemList& itemList() const { return itemList_; }
    // The same object on every call, refilled in place by each parse, so a kept pointer shows the
    // latest reply's texts.
    std::shared_ptr<QVTradeRecordNoDataItem> noDataItem() const { return noDataItem_; }
    // The footer's no-more-data title; none when the reply had no "loadAllDataTip".
    const std::optional<std::string>& loadAllDataTip() const { return loadAllDataTip_; }

  private:
    QVTradeRecordItemList itemList_;
    std::shared_ptr<QVTradeRecordNoDataItem> noDataItem_;
    std::optional<std::string> loadAllDataTip_;
};

// Carries no state and adds no parameters of its own, so one reply covers all the groups.
class QVTradeRecordGetTagCategoryRequest : public QVBaseRequest {
  public:
    static std::shared_ptr<QVTradeRecordGetTagCategoryRequest> init() {
        return std::make_shared<QVTradeRecordGetTagCategoryRequest>();
    }
    std::string requestUrl() const override { return KQVTradeTagsPath; }
};

// Gives the filter a flat list in which every entry repeats its group's name, so a group's start
// shows as a change of name.
class QVTradeRecordGetTagCategoryParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVTradeRecordGetTagCategoryParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVTradeRecordGetTagCategoryParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // One entry per category, groups flattened in the reply's order.
    const QVTradeRecordTagCategoryList& itemList() const { return itemList_; }

  private:
    QVTradeRecordTagCategoryList itemList_;
};

// Names one record by its type and two identifiers. Both identifiers are always sent, so a caller
// that has just one passes nullopt for the other.
class QVTradeRecordDetailRequest : public QVBaseRequest {
  public:
    QVTradeRecordDetailRequest(std::uint64_t tradeType, std::optional<std::string> tradeRecordId,
                               std::optional<std::string> planRecordId)
        : tradeType_(tradeType),
          tradeRecordId_(tradeRecordId.value_or("")),
          planRecordId_(planRecordId.value_or("")) {}
    // The texts are taken by value and moved on to the constructor.
    static std::shared_ptr<QVTradeRecordDetailRequest> initWithTradeType(
        std::uint64_t tradeType, std::optional<std::string> tradeRecordId,
        std::optional<std::string> planRecordId) {
        return std::make_shared<QVTradeRecordDetailRequest>(tradeType, std::move(tradeRecordId),
                                                            std::move(planRecordId));
    }
    std::string requestUrl() const override { return KQVTradeRecordDetailPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    std::uint64_t tradeType() const { return tradeType_; }
    const std::string& tradeRecordId() const { return tradeRecordId_; }
    const std::string& planRecordId() const { return planRecordId_; }

  private:
    std::uint64_t tradeType_;
    std::string tradeRecordId_;
    std::string planRecordId_;
};

// Reads one record's detail into three parts: the lines, the progress steps and the tip. The
// status is kept both here and in the progress item, and both copies agree after each parse.
class QVTradeRecordDetailParser : public QVBaseParser {
  public:
    // Created once, so parseData can dereference it unchecked and the pointer given out stays the
    // same.
    QVTradeRecordDetailParser()
        : progressItem_(std::make_shared<QVTradeRecordDetailProgressItem>()) {}
    static std::shared_ptr<QVTradeRecordDetailParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVTradeRecordDetailParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    const QVTradeRecordDetailList& itemList() const { return itemList_; }
    // Kept for the parser's life and reset at each parse.
    std::shared_ptr<QVTradeRecordDetailProgressItem> progressItem() const { return progressItem_; }
    // Empty when the reply has no tip.
    const std::string& tradeTips() const { return tradeTips_; }
    // 0 before the first parse and also when the reply has no "tradeStatus".
    std::uint64_t tradeStatus() const { return tradeStatus_; }

  private:
    QVTradeRecordDetailList itemList_;
    std::shared_ptr<QVTradeRecordDetailProgressItem> progressItem_;
    std::string tradeTips_;
    // Starts at 0, the same value a parse without the key gives.
    std::uint64_t tradeStatus_ = 0;
};
