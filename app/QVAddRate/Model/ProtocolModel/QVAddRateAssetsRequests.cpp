/*
 * Builds the request bodies for the holdings list and the investment detail, and turns their
 * replies into records. Each builder fixes its path at construction and rewrites the whole body on
 * every buildPostData call, so a reused builder carries nothing over. The two parsers differ in
 * what survives a reply: the list parser starts over each time, while the detail parser writes
 * into records it keeps, so pointers handed out earlier show the newest values.
 */
#include "QVAddRate/Model/ProtocolModel/QVAddRateAssetsRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

using namespace QVSafety;

QVAddRateAssetsBuilder::QVAddRateAssetsBuilder() { setRequestPath(KQVLoadAddRateAssetsPath); }

void QVAddRateAssetsBuilder::buildPostData(const std::string& startIndex, long count,
                                           long dataType) {
    // The cursor goes through formPair because it is outside text; the two numbers are digits
    // after to_string and need no escaping. With dataType 2 and count 20 the body holds
    // "&dataType=2&" and "&count=20" around the cursor.
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() +
                "&dataType=" + std::to_string(dataType) + "&" + formPair("startIndex", startIndex) +
                "&count=" + std::to_string(count) + "&packageName=" + QVAppInfo::packageName() +
                "&" + QVBaseLibCommon::statistics());
}

void QVAddRateAssetsParser::parseData(const nlohmann::json& data) {
    // Each reply stands alone: never the rows of an earlier one.
    itemList_.clear();
    auto list = arrayValueForKey(data, "addRateAssetsList");
    // A reply without the array leaves the list empty, just as an empty page does, so the caller
    // can't tell the two apart from itemList().
    if (!list) return;
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        auto item = std::make_shared<QVAddRateAssetsItem>();
        item->assetsId = stringValueForKey(entry, "assetsId");
        item->assetsDate = stringValueForKey(entry, "assetsDate");
        item->assetsMoney = stringValueForKey(entry, "assetsMoney");
        item->assetsType = stringValueForKey(entry, "assetsType");
        item->assetsName = stringValueForKey(entry, "assetsName");
        item->startIndex = stringValueForKey(entry, "startIndex");
        item->addRateStatus = integerValueForKey(entry, "status", 0);
        itemList_.push_back(std::move(item));
    }
}

QVAddRateDetailBuilder::QVAddRateDetailBuilder() { setRequestPath(KQVLoadAddRateDetailPath); }

void QVAddRateDetailBuilder::buildPostData(const std::string& addRateId) {
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&&" +
                formPair("addRateId", addRateId) + "&packageName=" + QVAppInfo::packageName() +
                "&" + QVBaseLibCommon::statistics());
}

// Both records exist from construction on, so parseData and the getters' callers need no null
// check before the first reply.
QVAddRateDetailParser::QVAddRateDetailParser()
    : headerItem_(std::make_shared<QVAddRateDetailHeaderItem>()),
      progressItem_(std::make_shared<QVAddRateDetailProgressItem>()) {}

void QVAddRateDetailParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    headerItem_->amount = stringValueForKey(data, "amount");
    headerItem_->descriptions = stringValueForKey(data, "description");
    headerItem_->addRateStatus = integerValueForKey(data, "addRateStatus", 0);
    investProtocolUrl_ = stringValueForKey(data, "investProtocolUrl");
    isShowInvest_ = integerValueForKey(data, "isShowInvest", 0);

    // Cleared outside the check for "detail", so a reply without that array shows no rows rather
    // than the previous investment's.
    infoItemList_.clear();
    if (auto detail = arrayValueForKey(data, "detail")) {
        for (const auto& entry : *detail) {
            if (!entry.is_object()) continue;
            auto item = std::make_shared<QVAddRateDetailInfoItem>();
            item->title = stringValueForKey(entry, "title");
            item->bankIconUrl = stringValueForKey(entry, "bankIconUrl");
            item->descriptions = stringValueForKey(entry, "description");
            if (auto tips = arrayValueForKey(entry, "serviceAmountTip")) {
                std::string joined;
                // The separator is added only once some text is there, so a skipped entry leaves
                // no gap: "A", 5, "B" becomes "A", a blank line, then "B".
                for (const auto& tip : *tips) {
                    if (!tip.is_string()) continue;
                    if (!joined.empty()) joined += "\n\n";
                    joined += tip.get<std::string>();
                }
                item->serviceAmoutTip = std::move(joined);
            }
            item->tip = stringValueForKey(entry, "tip");
            item->itemType = unsignedIntegerValueForKey(entry, "type", 0);
            infoItemList_.push_back(std::move(item));
        }
    }

    // Reset first so that the flag speaks for this reply alone. progressItem_ may still hold an
    // older investment's dates, so check hasProgressInfo() before showing them.
    hasProgressInfo_ = false;
    if (auto progress = dictionaryValueForKey(data, "progressInfo")) {
        hasProgressInfo_ = true;
        progressItem_->currentDate = stringValueForKey(*progress, "currentDate");
        progressItem_->startDate = stringValueForKey(*progress, "startDate");
        progressItem_->endDate = stringValueForKey(*progress, "endDate");
        progressItem_->progress = floatValueForKey(*progress, "progress", 0);
    }
}
