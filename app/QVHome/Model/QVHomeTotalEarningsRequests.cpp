#include "QVHome/Model/QVHomeTotalEarningsRequests.h"

namespace {

// Only a string counts; a value of another kind is missing.
std::string earningsText(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The entry cursor may come as a string or as a whole number.
std::string earningsCursor(const nlohmann::json& object) {
    auto it = object.find("startIndex");
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    return {};
}

}  // namespace

QVHomeLoadTotalEarningsRequest::QVHomeLoadTotalEarningsRequest(std::int64_t startIndex,
                                                               std::int64_t count)
    : startIndex_(startIndex), count_(count) {}

std::shared_ptr<QVHomeLoadTotalEarningsRequest> QVHomeLoadTotalEarningsRequest::initWithStartIndex(
    std::int64_t startIndex, std::int64_t count) {
    return std::make_shared<QVHomeLoadTotalEarningsRequest>(startIndex, count);
}

std::string QVHomeLoadTotalEarningsRequest::requestUrl() const { return KQVLoadTotalEarningsPath; }

std::optional<nlohmann::json> QVHomeLoadTotalEarningsRequest::requestParameters() const {
    return nlohmann::json{{"startIndex", startIndex_}, {"count", count_}};
}

QVHomeLoadTotalEarningsParser::QVHomeLoadTotalEarningsParser()
    : totalEarningsInfoItem_(std::make_shared<QVHomeTotalEarningsInfoItem>()),
      totalEarningsTipsItem_(std::make_shared<QVHomeTotalEarningsTipsItem>()) {}

std::shared_ptr<QVHomeLoadTotalEarningsParser>
QVHomeLoadTotalEarningsParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVHomeLoadTotalEarningsParser>();
}

void QVHomeLoadTotalEarningsParser::clearData() { totalEarningsItemList_.clear(); }

void QVHomeLoadTotalEarningsParser::parseData(const std::optional<nlohmann::json>& data) {
    const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& reply = data && data->is_object() ? *data : empty;
    loadAllDataTip_ = earningsText(reply, "loadAllDataTip");

    auto info = reply.find("earningInfo");
    hasEarningInfo_ = info != reply.end() && info->is_object();
    if (hasEarningInfo_) {
        auto& head = *totalEarningsInfoItem_;
        head.totalEarnings = earningsText(*info, "totalEarnings");
        head.totalEarningDescription = earningsText(*info, "totalEarningDescription");
        head.nearWeekEarnings = earningsText(*info, "nearWeekEarnings");
        head.nearWeekDescription = earningsText(*info, "nearWeekDescription");
        head.nearMonthEarnings = earningsText(*info, "nearMonthEarnings");
        head.nearMonthDescription = earningsText(*info, "nearMonthDescription");
    }
    totalEarningsTipsItem_->earningsTips = earningsText(reply, "earningsTips");

    totalEarningsItemList_.clear();
    auto list = reply.find("listData");
    if (list == reply.end() || !list->is_array()) return;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        auto entry = std::make_shared<QVHomeTotalEarningsItem>();
        entry->earningId = earningsCursor(element);
        entry->earningTitle = earningsText(element, "earningTitle");
        entry->earningDate = earningsText(element, "earningDate");
        entry->earningAmount = earningsText(element, "earningAmount");
        totalEarningsItemList_.push_back(std::move(entry));
    }
}
