/*
 * Reads the reply about assets waiting to be matched into a status record, a notice record and a
 * list of transactions. The status record owns the allowance campaign, and both are created in the
 * constructor so that holders see later replies through the same pointers. Parsing treats the
 * parts differently: status and notice are rewritten each time, the campaign only when sent, and
 * the transactions are replaced as a whole. The last transaction's id serves as startIndex for the
 * builder's next page.
 */
#include "QVHome/Model/QVHomeWaitToBeMatchRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

QVLoadToBeMatchAssetsParser::QVLoadToBeMatchAssetsParser()
    : homeWaitToBeMatchEarningStatusItem_(std::make_shared<QVHomeWaitToBeMatchEarningStatusItem>()),
      homeWaitToBeMatchTipsItem_(std::make_shared<QVHomeWaitToBeMatchTipsItem>()) {
    homeWaitToBeMatchEarningStatusItem_->allowanceItem =
        std::make_shared<QVHomeWaitToBeMatchAllowanceItem>();
}

std::shared_ptr<QVLoadToBeMatchAssetsParser>
QVLoadToBeMatchAssetsParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVLoadToBeMatchAssetsParser>();
}

void QVLoadToBeMatchAssetsParser::parseData(const nlohmann::json& data) {
    auto& status = *homeWaitToBeMatchEarningStatusItem_;
    status.waitMatchAssetsAmounts = stringValueForKey(data, "waitMatchAssetsAmounts");
    status.yesterdayEarnings = stringValueForKey(data, "yesterdayEarnings");
    status.sevenDayYield = stringValueForKey(data, "sevenDayYield");

    auto& tips = *homeWaitToBeMatchTipsItem_;
    // A missing status falls back to 0, which keeps the notice hidden, as only 1 shows it.
    tips.showTipsStatus = integerValueForKey(data, "showTipsStatus", 0);
    tips.tipsContent = stringValueForKey(data, "tipsContent");

    // Without an "activityInfo" object the campaign of the last reply stays as it was.
    if (auto activity = dictionaryValueForKey(data, "activityInfo")) {
        // The status record is handed out as a shared, writable object, so a holder could have
        // reset its allowance; it is made again here before being dereferenced.
        if (!status.allowanceItem)
            status.allowanceItem = std::make_shared<QVHomeWaitToBeMatchAllowanceItem>();
        auto& allowance = *status.allowanceItem;
        allowance.activityTitle = stringValueForKey(*activity, "activityTitle");
        allowance.activityDescription = stringValueForKey(*activity, "activityDescription");
        allowance.netAssetValueText = stringValueForKey(*activity, "netAssetValueText");
        allowance.netAssetValueYieldRate = stringValueForKey(*activity, "netAssetValueYieldRate");
        allowance.platformSubsidyText = stringValueForKey(*activity, "platformSubsidyText");
        allowance.platformSubsidyYieldRate =
            stringValueForKey(*activity, "platformSubsidyYieldRate");
        allowance.attention = stringValueForKey(*activity, "attention");
        // An activity without "activityShowFlag" gets 0, so the badge goes away even if the reply
        // before had shown it.
        allowance.allowanceStatus = integerValueForKey(*activity, "activityShowFlag", 0);
    }

    calculateRateList_.clear();
    // The empty array as fallback lets the loop run zero times when the key is missing, leaving
    // the cleared list empty.
    const auto list = arrayValueForKey(data, "toBeMatchDetailStatus", nlohmann::json::array());
    for (const auto& element : list) {
        if (!element.is_object()) continue;
        auto item = std::make_shared<QVHomeWaitToBeMatchCalculateStateListItem>();
        item->toBeMatch = stringValueForKey(element, "toBeMatch");
        item->stateDescription = stringValueForKey(element, "stateDescription");
        item->transactionId = stringValueForKey(element, "transactionId");
        item->transactionTime = stringValueForKey(element, "transactionTime");
        item->transactionAmount = stringValueForKey(element, "transactionAmount");
        calculateRateList_.push_back(std::move(item));
    }
}
