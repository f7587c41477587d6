/*
 * Reads an income reply into header texts, the two extreme rates, a list of days and the largest
 * day figure. The list and that figure start afresh with each parse, whereas the texts change only
 * when their key is present.
 */
#include "QVSecondDetails/Model/QVMillionIncomeModels.h"

#include "QVSecondDetails/Model/QVSecondDetailsFormat.h"

// Leaves the header and the extreme rates as they were.
void QVMillionIncomeParser::clearData() {
    listData_.clear();
    maxMillionIncome_ = 0;
}

void QVMillionIncomeParser::parseData(const std::optional<nlohmann::json>& data) {
    // Each reply brings its own list.
    listData_.clear();
    // Reset ahead of the early returns, so a reply without an object or without a list ends with
    // no days and a scale of 0.
    maxMillionIncome_ = 0;
    if (!data || !data->is_object()) return;
    const auto take = [&data](const char* key, std::string& field) {
        if (auto it = data->find(key); it != data->end())
            field = QVSecondDetailsFormat::textOf(&*it);
    };
    take("extremeIncomeTitle", millionIncomeHeaderInfo_->millionIncomeTitle);
    take("extremeIncomeValue", millionIncomeHeaderInfo_->millionIncome);
    take("maxExtremeIncomeRate", millionIncomeMaxAndMinInfo_->maxExtremeIncomeRate);
    take("minExtremeIncomeRate", millionIncomeMaxAndMinInfo_->minExtremeIncomeRate);
    auto list = data->find("listData");
    if (list == data->end() || !list->is_array()) return;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        auto day = std::make_shared<QVMillionIncomeInfo>();
        if (auto it = element.find("date"); it != element.end())
            day->time = QVSecondDetailsFormat::textOf(&*it);
        if (auto it = element.find("extremeIncome"); it != element.end())
            day->millionIncome = QVSecondDetailsFormat::textOf(&*it);
        // Day figures of 0.81, 1.12 and 0.97 leave 1.12 here.
        maxMillionIncome_ = std::max(maxMillionIncome_,
                                     QVSecondDetailsFormat::doubleValueOfText(day->millionIncome));
        listData_.push_back(std::move(day));
    }
}
