/*
 * Names the address of the earnings page request and reads its reply into a head record, a tips
 * record and a list of entries. The two records are made in the constructor and refilled in place,
 * while the entries are replaced on every parse. The head is rewritten only when the reply brings
 * one, so later pages can leave it out without losing the figures.
 */
#include "QVHome/Model/QVHomeTotalEarningsRequests.h"

std::shared_ptr<QVHomeLoadTotalEarningsRequest> QVHomeLoadTotalEarningsRequest::initWithStartIndex(
    std::int64_t startIndex, std::int64_t count) {
    return std::make_shared<QVHomeLoadTotalEarningsRequest>(startIndex, count);
}

std::string QVHomeLoadTotalEarningsRequest::requestUrl() const { return KQVLoadTotalEarningsPath; }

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
    loadAllDataTip_ = QVHomeReplyText(reply, "loadAllDataTip");

    auto info = reply.find("earningInfo");
    // Set on every reply, so the flag describes the latest one even while the head record still
    // holds older figures. If page one has the object and page two lacks it, the flag turns false
    // and the totals of page one remain.
    hasEarningInfo_ = info != reply.end() && info->is_object();
    if (hasEarningInfo_) {
        auto& head = *totalEarningsInfoItem_;
        head.totalEarnings = QVHomeReplyText(*info, "totalEarnings");
        head.totalEarningDescription = QVHomeReplyText(*info, "totalEarningDescription");
        head.nearWeekEarnings = QVHomeReplyText(*info, "nearWeekEarnings");
        head.nearWeekDescription = QVHomeReplyText(*info, "nearWeekDescription");
        head.nearMonthEarnings = QVHomeReplyText(*info, "nearMonthEarnings");
        head.nearMonthDescription = QVHomeReplyText(*info, "nearMonthDescription");
    }
    // Outside the condition above, so the tips follow each reply and are not carried over like the
    // head.
    totalEarningsTipsItem_->earningsTips = QVHomeReplyText(reply, "earningsTips");

    totalEarningsItemList_.clear();
    auto list = reply.find("listData");
    // The list is already empty here, so a missing or malformed "listData" yields no entries.
    if (list == reply.end() || !list->is_array()) return;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        auto entry = std::make_shared<QVHomeTotalEarningsItem>();
        entry->earningId = QVHomeReplyCursor(element);
        entry->earningTitle = QVHomeReplyText(element, "earningTitle");
        entry->earningDate = QVHomeReplyText(element, "earningDate");
        entry->earningAmount = QVHomeReplyText(element, "earningAmount");
        totalEarningsItemList_.push_back(std::move(entry));
    }
}
