/*
 * Builds the parameters of the filtered-records request and turns the two replies of the
 * current-assets filter into models. Each parser accepts only a "data" object, fills a new model
 * through lenient text and number readers and stores it at the end, so holders of the earlier
 * model keep theirs unchanged. Absent or oddly typed fields become empty text or 0 instead of
 * failing the reply. The date helpers go through a day text, which drops the time of day.
 */
#include "QVHome/Model/QVCurrentDayAssetsChooseRequests.h"

#include <cstdlib>

namespace {

// A string as it comes; a number as its decimal text; anything else is missing.
std::string chooseText(const nlohmann::json& object, const char* key) {
    // A present null, boolean, object or array falls to the last return, so callers see it as
    // absent. So does a number with a fraction: 40 gives "40", while 12.5 gives an empty text.
    auto it = object.find(key);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    return {};
}

// A whole number, or the number a text starts with; 0 otherwise.
std::int64_t chooseCursor(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_unsigned()) return static_cast<std::int64_t>(it->get<std::uint64_t>());
    // strtoll stops at the first character that is no digit: "40" and "40x" give 40, "x" gives 0.
    // A value beyond 64 bits ends at the type's limit instead of wrapping.
    if (it->is_string())
        return std::strtoll(it->get_ref<const std::string&>().c_str(), nullptr, 10);
    return 0;
}

// Midnight of the day `months` calendar months away.
QVDateValue chooseMidnightMonthsAway(QVDateValue today, long months) {
    // The day text carries no time, so reading it back yields the start of that day. With -3,
    // 2024/05/31 14:30 becomes "2024/02/29" and then its midnight.
    const std::string day = QVDate::date_byAddingMonths_formatter(today, months, "yyyy/MM/dd");
    // If the text cannot be read back, today is returned unchanged, time of day included.
    return QVDate::dateWithString(day, QVDateFormatterTypeSlashDate).value_or(today);
}

}  // namespace

QVDateValue QVCurrentDayAssetsChooseModel::minimumDateForToday(QVDateValue todayDate) {
    return chooseMidnightMonthsAway(todayDate, -3);
}

QVDateValue QVCurrentDayAssetsChooseModel::defaultStartDateForToday(QVDateValue todayDate) {
    return chooseMidnightMonthsAway(todayDate, -1);
}

std::string QVAssetsCategoryTagsRequest::requestUrl() const { return KQVAssetsCategoryTagsPath; }

std::shared_ptr<QVCurrentDayAssetsChooseParser>
QVCurrentDayAssetsChooseParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVCurrentDayAssetsChooseParser>();
}

void QVCurrentDayAssetsChooseParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    // The new model starts with no chosen range or tag and with todayDate at 0; parsing fills in
    // only the category list.
    auto model = std::make_shared<QVCurrentDayAssetsChooseModel>();
    auto list = data->find("categoryList");
    // A missing or non-array list still leads to a new model, just without tags; the previous list
    // is not carried over.
    if (list != data->end() && list->is_array()) {
        for (const auto& element : *list) {
            if (!element.is_object()) continue;
            auto tag = std::make_shared<QVCurrentDayAssetsChooseTagItem>();
            tag->categoryId = chooseText(element, "categoryId");
            tag->setCategoryDesc(chooseText(element, "categoryDesc"));
            model->categoryList.push_back(std::move(tag));
        }
    }
    currentDayAssetsChooseModel_ = std::move(model);
}

QVAssetsRecordsRequest::QVAssetsRecordsRequest(std::optional<std::string> categoryId,
                                               std::optional<std::string> startDate,
                                               std::optional<std::string> endDate,
                                               std::int64_t startIndex, std::int64_t count)
    : categoryId_(std::move(categoryId)),
      startDate_(std::move(startDate)),
      endDate_(std::move(endDate)),
      startIndex_(startIndex),
      count_(count) {}

std::shared_ptr<QVAssetsRecordsRequest> QVAssetsRecordsRequest::initWithCategoryId(
    std::optional<std::string> categoryId, std::optional<std::string> startDate,
    std::optional<std::string> endDate, std::int64_t startIndex, std::int64_t count) {
    return std::make_shared<QVAssetsRecordsRequest>(std::move(categoryId), std::move(startDate),
                                                    std::move(endDate), startIndex, count);
}

std::string QVAssetsRecordsRequest::requestUrl() const { return KQVAssetsRecordsPath; }

std::optional<nlohmann::json> QVAssetsRecordsRequest::requestParameters() const {
    nlohmann::json parameters = nlohmann::json::object();
    // An unset value has no key, but a set, empty text is sent as "". The index and count have no
    // unset state and go out even when 0.
    if (categoryId_) parameters["categoryId"] = *categoryId_;
    if (startDate_) parameters["startDate"] = *startDate_;
    if (endDate_) parameters["endDate"] = *endDate_;
    parameters["startIndex"] = startIndex_;
    parameters["count"] = count_;
    return parameters;
}

std::shared_ptr<QVCurrentDayAssetsChooseResultParser>
QVCurrentDayAssetsChooseResultParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVCurrentDayAssetsChooseResultParser>();
}

void QVCurrentDayAssetsChooseResultParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    auto model = std::make_shared<QVCurrentDayAssetsChooseResultModel>();
    model->totalBalance = chooseText(*data, "totalBalance");
    model->loadAllDataTip = chooseText(*data, "loadAllDataTip");
    auto list = data->find("assetsList");
    // Also true for an empty array, so a reply with no records can be told from one without a
    // usable list.
    model->hasAssetsList = list != data->end() && list->is_array();
    if (model->hasAssetsList) {
        for (const auto& element : *list) {
            // Skipped entries make assetsList shorter than the server's array, so a position in it
            // need not match the record's own startIndex.
            if (!element.is_object()) continue;
            auto item = std::make_shared<QVCurrentDayAssetsChooseResultListItem>();
            // A record without a readable cursor gets 0, which looks the same as a real cursor of
            // 0.
            item->startIndex = chooseCursor(element, "startIndex");
            item->currentAssetsTitle = chooseText(element, "currentAssetsTitle");
            item->currentAssetsDate = chooseText(element, "currentAssetsDate");
            item->currentAssetsAmount = chooseText(element, "currentAssetsAmount");
            item->balance = chooseText(element, "balance");
            model->assetsList.push_back(std::move(item));
        }
    }
    chooseResultModel_ = std::move(model);
}
