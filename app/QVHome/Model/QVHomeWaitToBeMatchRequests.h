#pragma once
// The wait-to-be-matched list of the older protocol: the request
// "profile/v2/loadWaitMatchAssets" (connection type 181, paged by the last transaction id),
// its reply reader and the records it fills (the builder and the head record live with the
// home requests and records). Every figure is the server's text as sent.
//
// The parser is the reused instance of the per-class cache. The parser makes its
// status record (with its allowance record) and its notice record once and refills them
// on every reply; a reply without an "activityInfo" object leaves the allowance record as
// it was. The transaction list holds the last reply's transactions only. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/Model/QVHomeRequests.h"

// The allowance campaign on waiting money ("activityInfo"); allowanceStatus 1 shows the badge.
class QVHomeWaitToBeMatchAllowanceItem {
  public:
    std::string activityTitle;
    std::string activityDescription;
    std::string netAssetValueText;
    std::string netAssetValueYieldRate;
    std::string platformSubsidyText;
    std::string platformSubsidyYieldRate;
    std::string attention;
    std::int64_t allowanceStatus = 0;
};

// The notice line; showTipsStatus 1 shows it.
struct QVHomeWaitToBeMatchTipsItem {
    std::int64_t showTipsStatus = 0;
    std::string tipsContent;
};

// One waiting transaction; transactionId is the cursor of the page after it.
struct QVHomeWaitToBeMatchCalculateStateListItem {
    std::string toBeMatch;
    std::string stateDescription;
    std::string transactionAmount;
    std::string transactionId;
    std::string transactionTime;
};

// A title row of the record family; the page does not list it.
struct QVHomeWaitToBeMatchTitleItem : QVBaseItem {
    std::string amountTitle;
};

class QVLoadToBeMatchAssetsParser : public QVJsonParser {
  public:
    QVLoadToBeMatchAssetsParser();
    static std::shared_ptr<QVLoadToBeMatchAssetsParser> jsonParserWithSelfClass();

    // Elements of "toBeMatchDetailStatus" that are not objects are skipped.
    void parseData(const nlohmann::json& data) override;

    std::shared_ptr<QVHomeWaitToBeMatchEarningStatusItem> homeWaitToBeMatchEarningStatusItem()
        const {
        return homeWaitToBeMatchEarningStatusItem_;
    }
    std::shared_ptr<QVHomeWaitToBeMatchTipsItem> homeWaitToBeMatchTipsItem() const {
        return homeWaitToBeMatchTipsItem_;
    }
    const std::vector<std::shared_ptr<QVHomeWaitToBeMatchCalculateStateListItem>>&
    calculateRateList() const {
        return calculateRateList_;
    }

  private:
    std::shared_ptr<QVHomeWaitToBeMatchEarningStatusItem> homeWaitToBeMatchEarningStatusItem_;
    std::shared_ptr<QVHomeWaitToBeMatchTipsItem> homeWaitToBeMatchTipsItem_;
    std::vector<std::shared_ptr<QVHomeWaitToBeMatchCalculateStateListItem>> calculateRateList_;
};
