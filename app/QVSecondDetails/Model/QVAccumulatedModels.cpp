/*
 * Builds the paged turnover request and turns its reply into a total and a list of records. The
 * parser is reused, so a reply with an object replaces both, while any other reply leaves the
 * earlier values standing.
 */
#include "QVSecondDetails/Model/QVAccumulatedModels.h"

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVSecondDetails/Model/QVSecondDetailsFormat.h"

std::shared_ptr<QVLoadAccumulatedRequest> QVLoadAccumulatedRequest::initWithStartIndex(
    std::int64_t startIndex, int count) {
    auto request = std::make_shared<QVLoadAccumulatedRequest>();
    // A skipped 0 leaves the field at its default, which is 0 as well, so requestParameters still
    // sends it: (-1, 30) goes out as -1 and 30, (0, 0) as two zeros.
    if (startIndex != 0) request->startIndex_ = startIndex;
    if (count != 0) request->count_ = count;
    return request;
}

std::optional<nlohmann::json> QVLoadAccumulatedRequest::requestParameters() const {
    return nlohmann::json{{"startIndex", startIndex_}, {"count", count_}};
}

void QVLoadAccumulatedParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    auto total = data.find("accumulatedTurnOver");
    accumulatedHeaderInfo_->accumulatedTurnOver =
        total == data.end() ? std::nullopt : QVSecondDetailsFormat::moneyOf(&*total);
    // Filled apart and moved in at the end, so a reply without a "listData" array empties the old
    // list.
    std::vector<std::shared_ptr<QVAccumulatedInfo>> list;
    if (auto it = data.find("listData"); it != data.end() && it->is_array()) {
        for (const auto& element : *it) {
            if (!element.is_object()) continue;
            auto record = std::make_shared<QVAccumulatedInfo>();
            if (auto d = element.find("date"); d != element.end())
                record->date = QVSecondDetailsFormat::textOf(&*d);
            if (auto a = element.find("amountDescription"); a != element.end())
                record->amountDescription = QVSecondDetailsFormat::moneyOf(&*a);
            auto id = element.find("id");
            record->indexID =
                QVResponseEnvelope::integerValue(id == element.end() ? nullptr : &*id);
            list.push_back(std::move(record));
        }
    }
    listData_ = std::move(list);
}
