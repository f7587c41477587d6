/*
 * Reads a rate history reply into header texts, a list of days and the largest day rate, which
 * serves as the bar scale. The list and the scale are replaced together at the end; a reply that
 * is not an object changes nothing.
 */
#include "QVSecondDetails/Model/QVHistoryAnnualizedRateModels.h"

#include "QVSecondDetails/Model/QVSecondDetailsFormat.h"

void QVLoadHistoryAnnualizedRateParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    // Writes only the keys that are present; a missing one keeps the text of the previous reply.
    const auto take = [&data](const char* key, std::string& field) {
        if (auto it = data->find(key); it != data->end())
            field = QVSecondDetailsFormat::textOf(&*it);
    };
    take("hisAnnualizedRateTitle", headerInfo_->hisAnnualizedRateTitle);
    take("hisAnnualizedRate", headerInfo_->hisAnnualizedRate);
    take("maxHisAnnualizedRate", headerInfo_->maxHisAnnualizedRate);
    take("minHisAnnualizedRate", headerInfo_->minHisAnnualizedRate);
    std::vector<std::shared_ptr<QVLoadHistoryAnnualizedRateInfo>> list;
    double maxRate = 0;
    if (auto it = data->find("listData"); it != data->end() && it->is_array()) {
        for (const auto& element : *it) {
            if (!element.is_object()) continue;
            auto day = std::make_shared<QVLoadHistoryAnnualizedRateInfo>();
            if (auto d = element.find("date"); d != element.end())
                day->date = QVSecondDetailsFormat::textOf(&*d);
            if (auto r = element.find("hisAnnualizedRate"); r != element.end())
                day->hisAnnualizedRate = QVSecondDetailsFormat::textOf(&*r);
            // Starts from 0, so negative rates never set the scale: 3.2, 4.1 and -0.5 give 4.1,
            // and -0.5 alone gives 0.
            maxRate =
                std::max(maxRate, QVSecondDetailsFormat::doubleValueOfText(day->hisAnnualizedRate));
            list.push_back(std::move(day));
        }
    }
    listData_ = std::move(list);
    maxLoadHistoryAnnualizedRate_ = maxRate;
}
