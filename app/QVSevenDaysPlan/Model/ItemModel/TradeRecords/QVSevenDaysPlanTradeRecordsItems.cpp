/*
 * Builds the rows of the seven-days record lists, the description lines and the progress row from
 * JSON objects. Each factory tests the value first and answers nullptr when it is not an object,
 * so a caller must check the pointer before it adds a row. Amounts, dates and the progress are
 * copied as texts without parsing; only the type and status codes are read as numbers.
 */
#include "QVSevenDaysPlan/Model/ItemModel/TradeRecords/QVSevenDaysPlanTradeRecordsItems.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

std::shared_ptr<QVSevenDaysPlanTradeInfoItem> QVSevenDaysPlanTradeInfoItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVSevenDaysPlanTradeInfoItem>();
    item->indexId = stringValueForKey(data, "indexId");
    item->tradeDate = stringValueForKey(data, "tradeDate");
    item->tradeAmount = stringValueForKey(data, "tradeAmount");
    // The type and status codes fall back to 0, which is neither KQVSevenDaysTradeTypeJoin (1) nor
    // KQVSevenDaysTradeTypeExit (2).
    item->tradeType = integerValueForKey(data, "tradeType", 0);
    item->tradeTitle = stringValueForKey(data, "tradeTitle");
    item->tradeStatusDescription = stringValueForKey(data, "tradeStatusDescription");
    item->tradeRecordId = stringValueForKey(data, "tradeRecordId");
    item->tradeStatus = unsignedIntegerValueForKey(data, "tradeStatus", 0);
    item->pageTitle = stringValueForKey(data, "pageTitle");
    item->dataType = integerValueForKey(data, "dataType", 0);
    return item;
}

std::shared_ptr<QVAddSevenDaysPlanTradeDescItem> QVAddSevenDaysPlanTradeDescItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVAddSevenDaysPlanTradeDescItem>();
    item->title = stringValueForKey(data, "title");
    item->content = stringValueForKey(data, "content");
    // The fallback 0 makes a line without a type a plain one, since only 1 to 3 have a special
    // form.
    item->articleType = unsignedIntegerValueForKey(data, "articleType", 0);
    return item;
}

std::shared_ptr<QVAddSevenDaysPlanProgressInfoItem> QVAddSevenDaysPlanProgressInfoItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVAddSevenDaysPlanProgressInfoItem>();
    item->startDateDesc = stringValueForKey(data, "startDateDesc");
    item->currentDateDesc = stringValueForKey(data, "currentDateDesc");
    item->endDateDesc = stringValueForKey(data, "endDateDesc");
    item->progress = stringValueForKey(data, "progress");
    return item;
}
