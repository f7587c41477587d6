#include "QVHome/Model/QVHomeWaitToBeMatchRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

using namespace QVSafety;

QVLoadToBeMatchAssetsBuilder::QVLoadToBeMatchAssetsBuilder() {
    setRequestPath(KQVLoadWaitMatchAssetsPath);
}

std::shared_ptr<QVLoadToBeMatchAssetsBuilder>
QVLoadToBeMatchAssetsBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVLoadToBeMatchAssetsBuilder>();
}

void QVLoadToBeMatchAssetsBuilder::buildPostData(const std::string& startIndex, long andCount) {
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&packageName=" +
                formValue(QVAppInfo::packageName()) + "&" + QVBaseLibCommon::statistics() +
                "&startIndex=" + formValue(startIndex) + "&count=" + std::to_string(andCount));
}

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
    tips.showTipsStatus = integerValueForKey(data, "showTipsStatus", 0);
    tips.tipsContent = stringValueForKey(data, "tipsContent");

    // Without an "activityInfo" object the campaign of the last reply stays as it was.
    if (auto activity = dictionaryValueForKey(data, "activityInfo")) {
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
        allowance.allowanceStatus = integerValueForKey(*activity, "activityShowFlag", 0);
    }

    calculateRateList_.clear();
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
