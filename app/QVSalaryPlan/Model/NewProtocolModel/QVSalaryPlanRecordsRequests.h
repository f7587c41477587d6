/*
 * Pairs the request for one page of records with the parser that holds the page once it has
 * arrived. The request is fixed when it is built, so each further page needs a new one, started
 * from the last record already parsed. The parser keeps one page at a time, and gathering several
 * pages is left to its caller.
 */
#pragma once
// The salary plan's records, "v1/plan/salaryPlan/records" (GET: dataType 0 all, 1 successful,
// 2 failed; startIndex, empty for the first page, else the last record's indexId; count 20).
// A page of exactly KQVTradeRecordCount records means more may follow. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVTradeRecords/Model/QVTradeRecordsRecords.h"

inline constexpr const char KQVSalaryPlanRecordsPath[] = "v1/plan/salaryPlan/records";
inline constexpr const char KQVSalaryPlanTradeRecord[] = "工资计划记录";

// One row of the list. Amount and date stay as the text the server sent, and the two numeric codes
// are 0 when the row has none.
struct QVSalaryPlanRecordListItem {
    std::string indexId;
    std::string recordId;
    std::string planRecordId;
    std::string title;
    std::string date;
    std::string amount;
    std::string statusDescription;
    std::string pageTitle = "交易详情";
    std::uint64_t tradeStatus = 0;
    std::uint64_t tradeType = 0;
};

class QVLoadSalaryPlanRecordsRequest : public QVBaseRequest {
  public:
    QVLoadSalaryPlanRecordsRequest(std::uint64_t dataType, std::string startIndex, long count)
        : dataType_(dataType), startIndex_(std::move(startIndex)), count_(count) {}
    static std::shared_ptr<QVLoadSalaryPlanRecordsRequest> initWithDataType(std::uint64_t dataType,
                                                                            std::string startIndex,
                                                                            long count) {
        return std::make_shared<QVLoadSalaryPlanRecordsRequest>(dataType, std::move(startIndex),
                                                                count);
    }
    std::string requestUrl() const override { return KQVSalaryPlanRecordsPath; }
    std::optional<nlohmann::json> requestParameters() const override {
        // All three keys are sent on every call: dataType 1 with a count of 20 and no start gives
        // count 20, dataType 1 and startIndex "", so the first page sends an empty text, not a
        // missing key.
        return nlohmann::json{
            {"count", count_}, {"dataType", dataType_}, {"startIndex", startIndex_}};
    }

  private:
    std::uint64_t dataType_;
    std::string startIndex_;
    long count_;
};

class QVSalaryPlanTradeRecordParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVSalaryPlanTradeRecordParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSalaryPlanTradeRecordParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Refers to the parser's own list, which the next parseData empties. A page that collects
    // several replies must copy the pointers first; the records then live on through those copies.
    const std::vector<std::shared_ptr<QVSalaryPlanRecordListItem>>& itemList() const {
        return itemList_;
    }

  private:
    std::vector<std::shared_ptr<QVSalaryPlanRecordListItem>> itemList_;
};
