/*
 * Builds the parameters for one page of investments and turns the response's list into rows ready
 * for display, with phones masked and amounts parsed.
 */
#include "QVSecondDetails/Model/QVTodayInvestmentModels.h"

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVSecondDetails/Model/QVSecondDetailsFormat.h"

// A count of 0 leaves the default, which is also 0 and is still sent.
std::shared_ptr<QVLoadTodayInvestmentRequest> QVLoadTodayInvestmentRequest::initWithStartIndex(
    std::optional<std::string> startIndex, int count) {
    auto request = std::make_shared<QVLoadTodayInvestmentRequest>();
    if (startIndex) request->startIndex_ = std::move(startIndex);
    if (count != 0) request->count_ = count;
    return request;
}

std::optional<nlohmann::json> QVLoadTodayInvestmentRequest::requestParameters() const {
    nlohmann::json params = nlohmann::json::object();
    // Without a cursor the key is left out altogether.
    if (startIndex_) params["startIndex"] = *startIndex_;
    params["count"] = count_;
    return params;
}

void QVLoadTodayInvestmentParser::parseData(const nlohmann::json& data) {
    // Cleared before any check, so a malformed response leaves an empty list instead of the
    // previous rows.
    listData_.clear();
    if (!data.is_object()) return;
    auto list = data.find("listData");
    if (list == data.end() || !list->is_array()) return;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        // Gives null for a missing key; the pointer refers into `data` and must not outlive this
        // call.
        const auto field = [&element](const char* key) -> const nlohmann::json* {
            auto it = element.find(key);
            return it == element.end() ? nullptr : &*it;
        };
        auto row = std::make_shared<QVTodayInvestmentInfo>();
        row->indexID = QVResponseEnvelope::integerValue(field("id"));
        row->userMobile =
            QVSecondDetailsFormat::maskedMobile(QVSecondDetailsFormat::textOf(field("userMobile")));
        row->investTime = QVSecondDetailsFormat::textOf(field("investTime"));
        // An unreadable amount becomes a default QVMoney and the row is kept.
        row->amountDescription =
            QVSecondDetailsFormat::moneyOf(field("amountDescription")).value_or(QVMoney());
        listData_.push_back(std::move(row));
    }
}
