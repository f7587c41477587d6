/*
 * Builds the leaderboard request and reads its reply into the current tab's header record and one
 * list of rows. The header is picked by isLeft, so setIsLeft has to be called before the parse;
 * the rows are shared by both tabs and each reply with an object replaces them.
 */
#include "QVSecondDetails/Model/QVRankingListModels.h"

#include "QVSecondDetails/Model/QVSecondDetailsFormat.h"

std::shared_ptr<QVLoadRankingListRequest> QVLoadRankingListRequest::initWithStartIndex(
    std::optional<std::string> startIndex, int count, QVRankingListType dataType) {
    auto request = std::make_shared<QVLoadRankingListRequest>();
    // An absent cursor stays out of the parameters, while an empty string counts as given and is
    // sent.
    if (startIndex) request->startIndex_ = std::move(startIndex);
    if (count != 0) request->count_ = count;
    if (dataType != 0) request->dataType_ = dataType;
    return request;
}

std::optional<nlohmann::json> QVLoadRankingListRequest::requestParameters() const {
    // A parameter without a value is not sent.
    nlohmann::json params = nlohmann::json::object();
    if (startIndex_) params["startIndex"] = *startIndex_;
    params["count"] = count_;
    params["dataType"] = dataType_;
    return params;
}

void QVLoadRankingListParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    auto header = headerInfo();
    if (auto it = data->find("headImageUrl"); it != data->end())
        header->headImageUrl = QVSecondDetailsFormat::textOf(&*it);
    if (auto it = data->find("leaderboardDescription"); it != data->end() && it->is_array()) {
        // The record is reused, so without this the lines of successive replies would pile up.
        header->leaderboardDescription.clear();
        for (const auto& line : *it)
            header->leaderboardDescription.push_back(QVSecondDetailsFormat::textOf(&line));
        if (!header->leaderboardDescription.empty()) {
            // First and last line: with three lines the middle one is found only in
            // leaderboardDescription, and with a single line both texts are the same.
            header->rankingDescription = header->leaderboardDescription.front();
            header->rankingSubDescription = header->leaderboardDescription.back();
        }
    }
    listData_.clear();
    auto list = data->find("listData");
    if (list == data->end() || !list->is_array()) return;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        auto row = std::make_shared<QVLoadRankingListInfo>();
        // On a const JSON object operator[] must not be used with a missing key, hence the
        // contains test before each lookup.
        row->leaderboardId = QVSecondDetailsFormat::textOf(
            element.contains("leaderboardId") ? &element["leaderboardId"] : nullptr);
        // Masked before it is stored, so the row never holds the number as sent.
        row->userMobile = QVSecondDetailsFormat::maskedMobile(QVSecondDetailsFormat::textOf(
            element.contains("userMobile") ? &element["userMobile"] : nullptr));
        row->leaderboardAmount = QVSecondDetailsFormat::textOf(
            element.contains("leaderboardAmount") ? &element["leaderboardAmount"] : nullptr);
        listData_.push_back(std::move(row));
    }
}
