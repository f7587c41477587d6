#pragma once
// The earnings list of the new protocol: GET "v1/account/incomes" with "startIndex" and
// "count" in the query, its reply reader and the records it fills. Amounts and dates are
// the server's texts as sent.
//
// The parser is the reused instance of the per-class cache; its info and tips records are
// made once and refilled in place, and clearData (run each time the cache hands it out)
// empties the entry list, so the list holds one reply's entries only. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVHome/Model/QVHomePageRequest.h"
#include "QVHome/Model/QVHomeRecords.h"

inline constexpr const char KQVLoadTotalEarningsPath[] = "v1/account/incomes";

// The head row: the total and the last week's and month's earnings with their captions.
struct QVHomeTotalEarningsInfoItem : QVBaseItem {
    std::string totalEarnings;
    std::string totalEarningDescription;
    std::string nearWeekEarnings;
    std::string nearWeekDescription;
    std::string nearMonthEarnings;
    std::string nearMonthDescription;
};

// What an entry row shows (the list's rows may be other records).
class QVHomeTotalEarningsItemProtocol {
  public:
    virtual ~QVHomeTotalEarningsItemProtocol() = default;
};

// One entry; earningId is the cursor of the page after it.
struct QVHomeTotalEarningsItem : QVBaseItem, QVHomeTotalEarningsItemProtocol {
    std::string earningId;
    std::string earningTitle;
    std::string earningDate;
    // As displayed; may carry "元".
    std::string earningAmount;
};

struct QVHomeTotalEarningsTipsItem : QVBaseItem {
    std::string earningsTips;
};

class QVHomeLoadTotalEarningsRequest : public QVHomePageRequest {
  public:
    using QVHomePageRequest::QVHomePageRequest;
    static std::shared_ptr<QVHomeLoadTotalEarningsRequest> initWithStartIndex(
        std::int64_t startIndex, std::int64_t count);

    std::string requestUrl() const override;
};

class QVHomeLoadTotalEarningsParser : public QVBaseParser {
  public:
    QVHomeLoadTotalEarningsParser();
    static std::shared_ptr<QVHomeLoadTotalEarningsParser> jsonParserWithSelfClass();

    // A value that is not a string (the cursor may also be a number) counts as missing. A
    // reply without an "earningInfo" object leaves the info record as it was: the last
    // known figures stay (hasEarningInfo() says which case it was).
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Empties the entry list.
    void clearData();

    const std::string& loadAllDataTip() const { return loadAllDataTip_; }
    // The last reply carried an "earningInfo" object.
    bool hasEarningInfo() const { return hasEarningInfo_; }
    std::shared_ptr<QVHomeTotalEarningsInfoItem> totalEarningsInfoItem() const {
        return totalEarningsInfoItem_;
    }
    std::shared_ptr<QVHomeTotalEarningsTipsItem> totalEarningsTipsItem() const {
        return totalEarningsTipsItem_;
    }
    const std::vector<std::shared_ptr<QVHomeTotalEarningsItem>>& totalEarningsItemList() const {
        return totalEarningsItemList_;
    }

  private:
    std::string loadAllDataTip_;
    bool hasEarningInfo_ = false;
    std::shared_ptr<QVHomeTotalEarningsInfoItem> totalEarningsInfoItem_;
    std::shared_ptr<QVHomeTotalEarningsTipsItem> totalEarningsTipsItem_;
    std::vector<std::shared_ptr<QVHomeTotalEarningsItem>> totalEarningsItemList_;
};
