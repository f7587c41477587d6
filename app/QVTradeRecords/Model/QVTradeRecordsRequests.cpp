/*
 * Builds the query parameters of the requests and reads the replies into the parsers' records.
 * Each parse first drops what the previous reply left, then takes the known keys through the safe
 * getters and skips elements that are not objects. A missing or non-object reply therefore ends in
 * empty results rather than in stale ones.
 */
#include "QVTradeRecords/Model/QVTradeRecordsRequests.h"

#include <string_view>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {

// "a##b##c" -> {"a", "b"}; the whole text without "##"; further pieces are dropped.
std::pair<std::string, std::string> splitNoDataDescription(const std::string& text) {
    constexpr std::string_view kSeparator = "##";
    const auto first = text.find(kSeparator);
    if (first == std::string::npos) return {text, ""};
    const auto rest = first + kSeparator.size();
    // For "a##b##c" first is 1, rest is 3 and second is 4, so one character, "b", is taken. For
    // "a##" rest equals the length, which substr accepts and answers with an empty text.
    const auto second = text.find(kSeparator, rest);
    return {text.substr(0, first),
            text.substr(rest, second == std::string::npos ? std::string::npos : second - rest)};
}

}  // namespace

std::optional<nlohmann::json> QVTradeRecordRequest::requestParameters() const {
    // A braced list of pairs that each begin with a text becomes a JSON object, not an array.
    return nlohmann::json{{"startIndex", startIndex_}, {"count", count_}, {"dataType", dataType_}};
}

void QVTradeRecordParser::parseData(const std::optional<nlohmann::json>& data) {
    // Cleared ahead of the check below, so a reply without data cannot leave the previous page's
    // records behind.
    itemList_.clear();
    noDataItem_->resetNoDataItem();
    loadAllDataTip_.reset();
    if (!data || !data->is_object()) return;
    if (auto list = arrayValueForKey(*data, "recordList")) {
        for (const auto& element : *list) {
            if (auto item = QVTradeRecordItem::fromJSON(element)) itemList_.push_back(item);
        }
    }
    noDataItem_->noDataTips = stringValueForKey(*data, "noDataTips", "");
    // Kept as sent: a missing tip is none, so the footer keeps its previous title.
    if (auto tip = stringValueForKey(*data, "loadAllDataTip", std::nullopt)) {
        // Stored twice: the optional tells a missing tip from an empty one, while the text in
        // noDataItem_ is empty in both cases.
        loadAllDataTip_ = *tip;
        noDataItem_->loadAllDataTip = *tip;
    }
    auto [subTitle, description] =
        splitNoDataDescription(stringValueForKey(*data, "loadAllDataDescription", ""));
    noDataItem_->noDataSubTitle = std::move(subTitle);
    noDataItem_->noDataDescription = std::move(description);
}

// Flattens the groups: group A with two categories and group B with one give three entries named
// A, A, B. A group without a "categoryList" array adds nothing.
void QVTradeRecordGetTagCategoryParser::parseData(const std::optional<nlohmann::json>& data) {
    itemList_.clear();
    if (!data || !data->is_object()) return;
    auto groups = arrayValueForKey(*data, "categoryGroupList");
    if (!groups) return;
    for (const auto& group : *groups) {
        if (!group.is_object()) continue;
        auto categories = arrayValueForKey(group, "categoryList");
        if (!categories) continue;
        const std::string groupName = stringValueForKey(group, "categoryGroupName", "");
        for (const auto& element : *categories) {
            if (auto category = QVTradeRecordTagCategoryItem::fromJSON(element))
                itemList_.push_back({groupName, category});
        }
    }
}

std::optional<nlohmann::json> QVTradeRecordDetailRequest::requestParameters() const {
    return nlohmann::json{{"tradeType", tradeType_},
                          {"tradeRecordId", tradeRecordId_},
                          {"planRecordId", planRecordId_}};
}

void QVTradeRecordDetailParser::parseData(const std::optional<nlohmann::json>& data) {
    // Stands in for a missing reply so that the reads below all take their defaults and the
    // progress item is still reset. It is static because dict only refers to it.
    static const nlohmann::json kEmpty = nlohmann::json::object();
    const nlohmann::json& dict = data && data->is_object() ? *data : kEmpty;
    itemList_.clear();
    tradeTips_ = stringValueForKey(dict, "tradeTips", "");
    tradeStatus_ = unsignedIntegerValueForKey(dict, "tradeStatus", 0);
    if (auto lines = arrayValueForKey(dict, "tradeDetailList")) {
        for (const auto& element : *lines) {
            if (auto line = QVTradeRecordDetailListItem::fromJSON(element))
                itemList_.push_back(line);
        }
    }
    // Must come before the steps are filled: with two steps in the reply, the finished step keeps
    // empty texts and status 2.
    progressItem_->resetProgressItem();
    if (auto steps = arrayValueForKey(dict, "tradeProgressList")) {
        auto& p = *progressItem_;
        struct Step {
            std::string* title;
            std::string* date;
            std::uint64_t* status;
        };
        // The order matters: the reply's steps are matched by position, as accepted, handled and
        // finished.
        const Step slots[] = {{&p.acceptedTitle, &p.acceptedDate, &p.acceptedProgressStatus},
                              {&p.handleTitle, &p.handleDate, &p.handleProgressStatus},
                              {&p.finishedTitle, &p.finishedDate, &p.finishedProgressStatus}};
        // Steps beyond the third are ignored. A step that is present but has no "isHighLight" gets
        // 0, unlike an absent one, which keeps 2.
        for (std::size_t i = 0; i < 3 && i < steps->size(); ++i) {
            // A step that is not an object reads as empty texts with status 0.
            const nlohmann::json& step = (*steps)[i];
            *slots[i].title = stringValueForKey(step, "progressTitle", "");
            *slots[i].date = stringValueForKey(step, "progressDate", "");
            *slots[i].status = unsignedIntegerValueForKey(step, "isHighLight", 0);
        }
    }
    // Done after the reset, which zeroes it; the progress cell reads this copy to choose between
    // the failed and the check icon.
    progressItem_->tradeStatus = tradeStatus_;
}
