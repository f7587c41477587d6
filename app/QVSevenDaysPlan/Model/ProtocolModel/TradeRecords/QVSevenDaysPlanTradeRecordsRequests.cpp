/*
 * Turns the replies of the holdings' list and detail requests into the records, totals and texts
 * the getters hand out, and builds both requests' parameters. The list parser empties all it holds
 * before it looks at the reply, then reads the totals, the records and the no-data texts. Those
 * texts live in one shared item that is refilled in place, so a pointer taken earlier shows the
 * newest reading.
 */
#include "QVSevenDaysPlan/Model/ProtocolModel/TradeRecords/QVSevenDaysPlanTradeRecordsRequests.h"

#include <string_view>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {

// "a##b##c" -> {"a", "b"}; the whole text when there is no "##".
std::pair<std::string, std::string> sevenDaysSplitNoDataDescription(const std::string& text) {
    constexpr std::string_view kSeparator = "##";
    const auto first = text.find(kSeparator);
    if (first == std::string::npos) return {text, ""};
    const auto rest = first + kSeparator.size();
    // For "a##b##c" first is 1, rest is 3 and second is 4, so the parts are substr(0, 1) and
    // substr(3, 1). With one separator, as in "a##b", second is npos and the whole remainder is
    // taken.
    const auto second = text.find(kSeparator, rest);
    return {text.substr(0, first),
            text.substr(rest, second == std::string::npos ? std::string::npos : second - rest)};
}

}  // namespace

std::optional<nlohmann::json> QVSevenDaysPlanTradeListRequest::requestParameters() const {
    return nlohmann::json{
        {"tradeType", tradeType_}, {"startIndex", startIndex_}, {"count", count_}};
}

void QVSevenDaysPlanTradeRecordsParser::parseData(const std::optional<nlohmann::json>& data) {
    // Clearing stands before the guard so that a reply without an object leaves empty records, not
    // those of the previous page.
    itemList_.clear();
    noDataItem_->resetNoDataItem();
    assets_.clear();
    loadAllDataTip_.clear();
    canWithdrawTitle_.clear();
    canWithdrawAsset_.clear();
    if (!data || !data->is_object()) return;
    assets_ = stringValueForKey(*data, "assets");
    canWithdrawTitle_ = stringValueForKey(*data, "canWithdrawTitle");
    canWithdrawAsset_ = stringValueForKey(*data, "canWithdrawAsset");
    loadAllDataTip_ = stringValueForKey(*data, "loadAllDataTip");
    if (auto list = arrayValueForKey(*data, "tradeRecordList")) {
        // An entry for which fromJSON gives no item is skipped, so itemList_ holds no null
        // pointers and can be shorter than the reply's array.
        for (const auto& entry : *list)
            if (auto item = QVSevenDaysPlanTradeInfoItem::fromJSON(entry))
                itemList_.push_back(std::move(item));
    }
    noDataItem_->noDataTips = stringValueForKey(*data, "noDataTips");
    auto [subTitle, description] =
        sevenDaysSplitNoDataDescription(stringValueForKey(*data, "loadAllDataDescription"));
    noDataItem_->noDataSubTitle = std::move(subTitle);
    noDataItem_->noDataDescription = std::move(description);
    noDataItem_->loadAllDataTip = loadAllDataTip_;
}

std::optional<nlohmann::json> QVSevenDaysPlanTradeListDetailRequest::requestParameters() const {
    return nlohmann::json{{"tradeRecordId", tradeRecordId_}, {"tradeType", tradeType_}};
}

void QVAddSevenDaysPlanDetailParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    // The amount item is overwritten in place, not replaced, so whoever already holds it sees the
    // new texts.
    amountItem_->joinInAmount = stringValueForKey(*data, "joinInAmount");
    amountItem_->statusDesc = stringValueForKey(*data, "statusDesc");
    itemList_.clear();
    if (auto list = arrayValueForKey(*data, "tradeDescArray")) {
        for (const auto& entry : *list)
            if (auto item = QVAddSevenDaysPlanTradeDescItem::fromJSON(entry))
                itemList_.push_back(std::move(item));
    }
    // Only this reply's progress counts: an empty or missing object means no progress row.
    progressInfoItem_ = nullptr;
    if (auto progress = dictionaryValueForKey(*data, "progressInfo");
        progress && !progress->empty())
        progressInfoItem_ = QVAddSevenDaysPlanProgressInfoItem::fromJSON(*progress);
}
